// The C++ package's split and quote on a 100-byte line, beside the floor of any splitter that hands
// back new strings: a loop that reads each byte once, cuts at spaces and returns std::string elements.
#include <benchmark/benchmark.h>
#include <orvanel/rules.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

// 100 bytes of what a launcher writes: a program path, options, a quoted path, an escaped quote and
// backslashes before a quote.
constexpr std::string_view line =
    "C:\\Tools\\tool.exe --mode=fast \"C:\\my files\\in put.txt\" out.txt x\\\"y -v \"a \\\\\\\" b\" and the last words";
static_assert(line.size() == 100);

std::vector<std::string> trivial_split(std::string_view text) {
    std::vector<std::string> elements(1);
    for (const char byte : text) {
        if (byte == ' ') {
            elements.emplace_back();
        } else {
            elements.back() += byte;
        }
    }
    return elements;
}

orvanel::Options options_of(orvanel::Rules rules) {
    orvanel::Options options;
    options.rules = rules;
    return options;
}

void trivial_split_100_bytes(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(trivial_split(line));
}

void library_split_100_bytes(benchmark::State& state) {
    const orvanel::Options options = options_of(state.range(0) == 0 ? orvanel::Rules::console : orvanel::Rules::dialog);
    for (auto _ : state) benchmark::DoNotOptimize(orvanel::split(line, options));
}

// The arguments of the line as the console rules cut it, quoted back with its program path: a line of
// about 100 bytes again.
void library_quote_100_bytes(benchmark::State& state) {
    const std::vector<std::string> elements = orvanel::split(line);
    orvanel::Options options = options_of(state.range(0) == 0 ? orvanel::Rules::console : orvanel::Rules::dialog);
    options.module_name = elements[0];
    std::vector<std::string> arguments(elements.begin() + 1, elements.end());
    // The dialog rules cannot write a double quote: there the arguments keep the rest of their bytes.
    if (options.rules == orvanel::Rules::dialog)
        for (std::string& argument : arguments) std::erase(argument, '"');
    const orvanel::Quoted quoted = orvanel::quote(arguments, options);
    if (!quoted.ok) state.SkipWithError(quoted.reason.c_str());
    state.SetLabel(std::to_string(quoted.line.size()) + "-byte line");
    for (auto _ : state) benchmark::DoNotOptimize(orvanel::quote(arguments, options));
}

}  // namespace

BENCHMARK(trivial_split_100_bytes);
BENCHMARK(library_split_100_bytes)->ArgName("dialog")->Arg(0)->Arg(1);
BENCHMARK(library_quote_100_bytes)->ArgName("dialog")->Arg(0)->Arg(1);
