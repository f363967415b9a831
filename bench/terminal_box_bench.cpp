// The POSIX stand-in's box on a terminal of 200 by 60: laid out and drawn from texts of 32 KiB and
// 1 MiB of words, under the C locale (every byte from 0x80 drawn visibly) and under C.UTF-8 (each
// character read by mbrtowc and measured by wcwidth). Only what fits the screen is drawn,
// but the whole text is measured for its lines, so the time grows with the text's length, and the
// drawing takes no memory of its own.
#include <benchmark/benchmark.h>

#include <clocale>
#include <cstdint>
#include <string>

#include "platform/posix/terminal_box.h"

namespace {

void count_bytes(void* context, const char*, std::size_t count) { *static_cast<std::size_t*>(context) += count; }

void draw_box_of_words(benchmark::State& state, const char* locale_name, const std::string& word) {
    const locale_t locale = newlocale(LC_CTYPE_MASK, locale_name, nullptr);
    if (locale == nullptr) {
        state.SkipWithError("the locale is not installed");
        return;
    }
    const locale_t previous = uselocale(locale);
    std::string text;
    while (text.size() < static_cast<std::size_t>(state.range(0))) text += word + std::to_string(text.size() % 997) + " ";
    std::size_t drawn = 0;
    for (auto _ : state) {
        platform_posix::draw_box({text.c_str(), "Orvanel.", true, 200, 60}, {&drawn, count_bytes});
        benchmark::DoNotOptimize(drawn);
    }
    uselocale(previous);
    freelocale(locale);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}

void draw_box_single_byte(benchmark::State& state) { draw_box_of_words(state, "C", "w\xE9rd"); }
BENCHMARK(draw_box_single_byte)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMicrosecond);

void draw_box_utf8(benchmark::State& state) { draw_box_of_words(state, "C.UTF-8", "w\xC3\xA9rd\xE6\x97\xA5"); }
BENCHMARK(draw_box_utf8)->Arg(32768)->Arg(1048576)->Unit(benchmark::kMicrosecond);

}  // namespace
