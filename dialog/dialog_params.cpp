#include "dialog/dialog_params.h"

#include "dialog/dialog_walk.h"
#include "platform/process.h"

namespace {

// Room for the program's own file name.
constexpr std::uint32_t module_file_name_capacity = 261;

}  // namespace

std::size_t next_param(RawCommandLine line, std::size_t position, Text& parameter) {
    const char* start = skip_to_param<ArgboxObserver>(line + position);
    const ParamWalk measured = walk_param<false, ArgboxObserver>(start, nullptr);
    size_text(parameter, measured.length);
    walk_param<true, ArgboxObserver>(start, parameter.bytes);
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
