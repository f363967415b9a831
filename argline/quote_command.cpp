// argline quote: the raw line for a program path and a list of arguments, made by the same quoting
// as the playground's arguments mode.
#include <cstdio>

#include "argline/argline.h"
#include "quote/quote.h"

namespace {

// The element a problem names, shown visibly, and cut short when long.
std::string shown_element(const std::string& bytes) {
    constexpr std::size_t longest_shown = 64;
    if (bytes.size() <= longest_shown) return visible(bytes);
    return visible(std::string_view(bytes).substr(0, longest_shown)) + "... (" + std::to_string(bytes.size()) + " bytes)";
}

}  // namespace

int run_quote(const Options& options) {
    const bool console = options.console;
    const std::string path = options.program.value_or(console ? argcon_program_path : argbox_program_path);
    std::vector<ByteString> arguments;
    for (const std::string& argument : options.operands)
        arguments.push_back({argument.data(), static_cast<std::uint32_t>(argument.size())});
    const QuoteList list{{path.data(), static_cast<std::uint32_t>(path.size())}, arguments.data(),
                         static_cast<std::uint32_t>(arguments.size()), options.lead_bytes.flags};
    const auto quote_by = console ? quote_console : quote_dialog;
    const QuoteResult measured = quote_by(list, nullptr, 0);
    if (measured.reason != nullptr) {
        const bool of_path = measured.element == program_path_index;
        const std::string element = of_path ? "the program path" : "argument " + std::to_string(measured.element + 1);
        const std::string& bytes = of_path ? path : options.operands[static_cast<std::size_t>(measured.element)];
        std::fprintf(stderr, "argline: %s (%s) cannot be written by the %s rules: %s\n", element.c_str(),
                     shown_element(bytes).c_str(), console ? "console" : "dialog", measured.reason);
        return status_failed;
    }
    std::string line(measured.length, '\0');
    quote_by(list, line.data(), measured.length);
    line += '\n';
    return write_output(line) ? 0 : status_failed;
}
