#include "dialog/dialog_params.h"

#include "platform/code_page.h"
#include "platform/process.h"

namespace {

// Room for the program's own file name.
constexpr std::uint32_t module_file_name_capacity = 261;

// Every control byte and the space separate parameters; the NUL ends the line.
bool is_separator(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x01 && value <= 0x20;
}

struct ParamWalk {
    const char* end;     // where the walk stopped: a separator or the NUL
    std::size_t length;  // bytes that belong to the parameter
};

// Walks the parameter that starts at start, stepping by characters so that the second byte of a
// two-byte character is never looked at. Every byte that belongs is counted and, when copying, copied
// to destination in order.
template <bool copying>
ParamWalk walk_param(const char* start, char* destination) {
    const char* p = start;
    std::size_t length = 0;
    const auto take_character = [&] {
        for (const char* next = platform::CharNextA(p); p < next; ++p, ++length)
            if constexpr (copying) destination[length] = *p;
    };
    while (*p != '\0' && !is_separator(*p)) {
        if (*p != '"') {
            take_character();
            continue;
        }
        // A quoted stretch: everything up to the next quote or the NUL belongs; the quotes do not.
        ++p;
        while (*p != '"' && *p != '\0') take_character();
        if (*p == '"') ++p;
    }
    return {p, length};
}

// The position where the next parameter starts: separators and pairs of quotes, in any mix, skipped.
const char* skip_to_param(const char* p) {
    for (;;) {
        while (is_separator(*p)) ++p;
        if (p[0] != '"' || p[1] != '"') return p;
        p += 2;
    }
}

}  // namespace

std::size_t next_param(RawCommandLine line, std::size_t position, Text& parameter) {
    const char* start = skip_to_param(line + position);
    const ParamWalk measured = walk_param<false>(start, nullptr);
    size_text(parameter, measured.length);
    walk_param<true>(start, parameter.bytes);
    return static_cast<std::size_t>(measured.end - line);
}

std::int32_t param_count() {
    const RawCommandLine line = platform::GetCommandLineA();
    Text parameter{};
    std::size_t p = next_param(line, 0, parameter);
    std::int32_t count = 0;
    for (;;) {
        p = next_param(line, p, parameter);
        if (parameter.length == 0) break;
        ++count;
    }
    release_text(parameter);
    return count;
}

// Joining n parameters calls this n times, each rescanning the line from its start: everything its
// loop calls is inlined into it, so that a scan costs no calls per parameter.
__attribute__((flatten)) void param_at(std::int32_t index, Text& result) {
    if (index == 0) {
        char name[module_file_name_capacity];
        std::uint32_t count = platform::GetModuleFileNameA(name, module_file_name_capacity);
        if (count > module_file_name_capacity) count = module_file_name_capacity;
        size_text(result, count);
        for (std::uint32_t i = 0; i < count; ++i) result.bytes[i] = name[i];
        return;
    }
    const RawCommandLine line = platform::GetCommandLineA();
    std::size_t p = 0;
    for (;;) {
        p = next_param(line, p, result);
        if (index == 0 || result.length == 0) return;
        // A negative index never comes down to 0, so it runs on to the end of the line.
        if (index > 0) --index;
    }
}
