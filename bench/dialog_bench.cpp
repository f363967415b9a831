// argbox's counting and joining over the POSIX stand-in, on the longest line Windows allows, 32767
// bytes: 16383 one-byte parameters after a one-byte program name, and 13106 parameters of one and two
// bytes in turn after a two-byte name, whose rescans size the parameter text to another length at
// every parameter. param_at rescans the line from its start for every parameter, so the work grows
// with the square of the count.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "dialog/argbox.h"
#include "dialog/dialog_params.h"
#include "platform/posix/posix_start.h"

namespace {

// Sets the stand-in's command line to the program name and count parameters, the i-th of them
// lengths[i % 2] bytes long; returns the length of the joined text, a space after each parameter.
std::size_t start_with_parameters(const std::string& name, int count, const std::size_t (&lengths)[2]) {
    static std::vector<std::string> words;
    static std::vector<char*> argv;
    words.assign(1, name);
    std::size_t joined = 0;
    for (int i = 0; i < count; ++i) {
        words.emplace_back(lengths[i % 2], static_cast<char>('a' + i % 26));
        joined += words.back().size() + 1;
    }
    argv.clear();
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    platform_posix::start_process("argbox", static_cast<int>(words.size()), argv.data());
    return joined;
}

void join_parameters(benchmark::State& state, const std::string& name, const std::size_t (&lengths)[2]) {
    const int count = static_cast<int>(state.range(0));
    const std::size_t joined = start_with_parameters(name, count, lengths);
    for (auto _ : state) {
        join_params();
        benchmark::DoNotOptimize(message_text.bytes);
        if (message_text.length != joined) state.SkipWithError("wrong text length");
        release_text(message_text);
    }
    release_text(parameter_text);
}

void join_one_byte_parameters(benchmark::State& state) { join_parameters(state, "b", {1, 1}); }
BENCHMARK(join_one_byte_parameters)->Arg(100)->Arg(16383)->Unit(benchmark::kMillisecond);

void join_one_and_two_byte_parameters(benchmark::State& state) { join_parameters(state, "pr", {1, 2}); }
BENCHMARK(join_one_and_two_byte_parameters)->Arg(13106)->Unit(benchmark::kMillisecond);

void count_one_byte_parameters(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    start_with_parameters("b", count, {1, 1});
    for (auto _ : state) {
        if (param_count() != count) state.SkipWithError("wrong count");
    }
}
BENCHMARK(count_one_byte_parameters)->Arg(100)->Arg(16383)->Unit(benchmark::kMicrosecond);

}  // namespace
