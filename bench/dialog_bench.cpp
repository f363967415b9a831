// argbox's counting and joining over the POSIX stand-in, on a line of one-byte parameters. At 16383
// parameters after a one-byte program name the line is 32767 bytes, the longest Windows allows;
// param_at rescans the line from its start for every parameter, so the work grows with the square.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialog/argbox.h"
#include "dialog/dialog_params.h"
#include "platform/posix/posix_start.h"

namespace {

// Sets the stand-in's command line to "b" and count one-byte parameters.
void start_with_parameters(int count) {
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    words.assign(1, "b");
    for (int i = 0; i < count; ++i) words.emplace_back(1, static_cast<char>('a' + i % 26));
    argv.clear();
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    platform_posix::start_process(static_cast<int>(words.size()), argv.data());
}

void join_one_byte_parameters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    start_with_parameters(count);
    for (auto _ : state) {
        join_params();
        benchmark::DoNotOptimize(message_text.bytes);
        if (message_text.length != 2 * static_cast<std::size_t>(count)) state.SkipWithError("wrong text length");
        release_text(message_text);
    }
    release_text(parameter_text);
}
BENCHMARK(join_one_byte_parameters)->Arg(100)->Arg(16383)->Unit(benchmark::kMillisecond);

void count_one_byte_parameters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    start_with_parameters(count);
    for (auto _ : state) {
        if (param_count() != count) state.SkipWithError("wrong count");
    }
}
BENCHMARK(count_one_byte_parameters)->Arg(100)->Arg(16383)->Unit(benchmark::kMicrosecond);

}  // namespace
