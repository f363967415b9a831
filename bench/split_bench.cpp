// split_command_line on long lines of mixed content at two sizes, so that its time per byte shows
// whether it stays linear in the line's length, beside the least a byte scanner does: a loop that
// classifies each byte through a table of 256 entries and copies it.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "console/argcon.h"
#include "console/console_args.h"
#include "platform/process.h"

namespace {

// A line of size bytes after the program name: words, quoted stretches, backslash runs before quotes
// and before other bytes, doubled quotes, tabs, picked in a fixed pseudo-random order.
std::string mixed_line(std::size_t size) {
    static const char* const pieces[] = {
        "word ",
        "\"a quoted stretch with spaces\" ",
        "back\\\\slash\\\\\\\"run ",
        "tab\tseparated\t",
        "C:\\path\\to\\file.txt ",
        "\"in \\\"escaped\\\" quotes\" ",
        "x\"\"y \"a\"\"b\" ",
        "--option=value ",
    };
    std::string line = "prog ";
    std::uint32_t state = 1;
    while (line.size() < size) {
        state = state * 1103515245u + 12345u;
        line += pieces[(state >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    line.resize(size);
    return line;
}

void split_mixed_line(benchmark::State& state) {
    const std::string line = mixed_line(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        const ArgumentList list = split_command_line(line.c_str());
        benchmark::DoNotOptimize(list.elements);
        platform::HeapFree(process_heap, list.elements);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

// The class of each byte value as the console rules see it: 1 for the space, the tab, the double
// quote and the backslash, 0 for every other byte.
constexpr auto byte_classes = [] {
    std::array<unsigned char, 256> classes{};
    for (const unsigned char special : {' ', '\t', '"', '\\'}) classes[special] = 1;
    return classes;
}();

void classify_and_copy_mixed_line(benchmark::State& state) {
    const std::string line = mixed_line(static_cast<std::size_t>(state.range(0)));
    std::vector<char> copy(line.size() + 1);
    for (auto _ : state) {
        std::size_t special = 0;
        for (std::size_t i = 0; i <= line.size(); ++i) {
            const auto byte = static_cast<unsigned char>(line[i]);
            special += byte_classes[byte];
            copy[i] = static_cast<char>(byte);
        }
        benchmark::DoNotOptimize(special);
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(line.size()));
}

}  // namespace

BENCHMARK(split_mixed_line)->Arg(32 << 10)->Arg(1 << 20);
BENCHMARK(classify_and_copy_mixed_line)->Arg(32 << 10)->Arg(1 << 20);
