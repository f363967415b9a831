// next_param, param_count and param_at on any line. The first input byte chooses the lead bytes that
// CharNextA steps by (none, those of code page 932, or every byte from 0x81 to 0xFE); the rest, up to a
// NUL, is the line that GetCommandLineA hands out, in a heap block of exactly its bytes and the NUL so
// that a read past the NUL is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialog/dialog_params.h"
#include "fuzz/fuzz_check.h"
#include "platform/double/platform_double.h"
#include "tests/subsequence.h"

namespace {

void set_lead_bytes(std::uint8_t choice) {
    bool* lead = platform_double::code_page.lead_bytes;
    switch (choice % 3) {
        case 0: break;
        case 1:
            for (int byte = 0x81; byte <= 0x9F; ++byte) lead[byte] = true;
            for (int byte = 0xE0; byte <= 0xFC; ++byte) lead[byte] = true;
            break;
        default:
            for (int byte = 0x81; byte <= 0xFE; ++byte) lead[byte] = true;
            break;
    }
}

std::string text_of(const Text& text) { return text.bytes == nullptr ? "" : std::string(text.bytes, text.length); }

std::string param(std::int32_t index) {
    Text result{};
    param_at(index, result);
    std::string bytes = text_of(result);
    release_text(result);
    return bytes;
}

// The program name and every parameter after it, by next_param alone, up to the empty one.
std::vector<std::string> walk(const char* line, std::size_t length) {
    std::vector<std::string> parts;
    Text parameter{};
    std::size_t position = 0;
    do {
        const std::size_t next = next_param(line, position, parameter);
        check(next <= length, "a scan never passes the NUL");
        check(next >= position, "a scan never goes back");
        check(parameter.length == 0 || next > position, "a parameter moves the scan on");
        check(parameter.bytes == nullptr || parameter.bytes[parameter.length] == '\0', "the text ends with a NUL");
        parts.push_back(text_of(parameter));
        position = next;
    } while (parts.size() == 1 || !parts.back().empty());
    parts.pop_back();
    release_text(parameter);
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform_double::reset();
    set_lead_bytes(data[0]);
    const auto* bytes = reinterpret_cast<const char*>(data + 1);
    const std::size_t length = strnlen(bytes, size - 1);
    char* line = static_cast<char*>(std::malloc(length + 1));
    std::memcpy(line, bytes, length);
    line[length] = '\0';
    platform_double::process.command_line_bytes = line;
    const std::string text(line, length);

    const std::vector<std::string> parts = walk(line, length);
    const std::int32_t count = param_count();
    check(count >= 0, "the count is never negative");
    check(static_cast<std::size_t>(count) + 1 == parts.size(), "param_count counts what next_param gives");
    // Each parameter takes at least one byte and ends at a separator or the NUL.
    check(static_cast<std::size_t>(count) <= (length + 1) / 2, "the count within bounds");

    std::string output;
    for (const std::string& part : parts) output += part;
    check(is_subsequence(output, text), "parameter bytes come from the line in order");
    if (data[0] % 3 == 0) {
        check(output.find('"') == std::string::npos, "no quote byte outside a two-byte character");
    }

    // param_at rescans the line for every index: the first ten and the last three are enough.
    for (std::int32_t i = 1; i <= count; ++i) {
        if (i > 10 && i <= count - 3) continue;
        const std::string got = param(i);
        check(!got.empty(), "param_at is not empty from 1 to param_count()");
        check(got == parts[static_cast<std::size_t>(i)], "param_at gives the parameter of its index");
    }
    check(param(count + 1).empty(), "param_at past the count is empty");
    check(param(-1).empty(), "param_at(-1) is empty");
    check(param(0) == platform_double::process.module_file_name, "param_at(0) is the module file name");

    std::free(line);
    return 0;
}
