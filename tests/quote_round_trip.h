// The quoting and the real splitting side by side, for the quoting's tests and fuzz target: a list
// quoted by either rule set, and a line cut back by argcon's split_command_line or by argbox's
// param_count and param_at over the test double.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "console/console_args.h"
#include "console/argcon.h"
#include "dialog/dialog_params.h"
#include "platform/double/platform_double.h"
#include "platform/known_code_pages.h"
#include "quote/quote.h"

namespace round_trip {

using Strings = std::vector<std::string>;

enum class Rules { console, dialog };

// Makes code_page the one both programs split by: argcon's lead-byte table and the stepping of the
// double's CharNextA, each filled the way the program fills it.
inline void use_code_page(std::uint32_t code_page) {
    fill_lead_byte_table(code_page);
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    for (int byte = 0; byte < 256; ++byte) platform_double::code_page.lead_bytes[byte] = lead.flags[byte];
}

struct Quoted {
    bool made;
    std::string line;      // when made
    std::int32_t element;  // when not made
    std::string reason;    // when not made
};

// The list quoted by rules, stepping by the lead bytes that program splits by (use_code_page). The
// line is written into a block of exactly its measured length.
inline Quoted quote(Rules rules, const std::string& path, const Strings& arguments) {
    std::vector<ByteString> list_arguments;
    for (const std::string& argument : arguments)
        list_arguments.push_back({argument.data(), static_cast<std::uint32_t>(argument.size())});
    const bool* lead = rules == Rules::console ? lead_byte_table : platform_double::code_page.lead_bytes;
    const QuoteList list{{path.data(), static_cast<std::uint32_t>(path.size())}, list_arguments.data(),
                         static_cast<std::uint32_t>(list_arguments.size()), lead};
    const auto quote_by = rules == Rules::console ? quote_console : quote_dialog;
    const QuoteResult measured = quote_by(list, nullptr, 0);
    if (measured.reason != nullptr) return {false, "", measured.element, measured.reason};
    // A block of exactly the measured length, so that a write past it is caught by the sanitizers.
    const std::unique_ptr<char[]> block(new char[measured.length == 0 ? 1 : measured.length]);
    const QuoteResult written = quote_by(list, block.get(), measured.length);
    if (written.length != measured.length || written.reason != nullptr) return {false, "", -2, "measuring and writing differ"};
    if (written.length > quote_room(list)) return {false, "", -2, "the line is longer than quote_room allows"};
    return {true, std::string(block.get(), written.length), 0, ""};
}

// The elements argcon cuts line into, element 0 first.
inline Strings console_elements(const std::string& line) {
    const ArgumentList list = split_command_line(line.c_str());
    Strings elements(list.elements, list.elements + list.count);
    platform::HeapFree(process_heap, list.elements);
    return elements;
}

// The program name as next_param reads it, then the parameters argbox shows: param_at(1) to
// param_at(param_count()).
inline Strings dialog_parameters(const std::string& line) {
    platform_double::process.command_line = line;
    platform_double::process.command_line_bytes = nullptr;
    Text text{};
    next_param(line.c_str(), 0, text);
    Strings parameters{text.bytes == nullptr ? "" : std::string(text.bytes, text.length)};
    const std::int32_t count = param_count();
    for (std::int32_t i = 1; i <= count; ++i) {
        param_at(i, text);
        parameters.emplace_back(text.bytes, text.length);
    }
    release_text(text);
    return parameters;
}

// What line gives back by rules: the program path first, then the arguments.
inline Strings cut(Rules rules, const std::string& line) {
    Strings elements = rules == Rules::console ? console_elements(line) : dialog_parameters(line);
    // The double logs every call; millions of cuts must not pile the log up.
    platform_double::calls.clear();
    platform_double::process.allocation_sizes.clear();
    return elements;
}

}  // namespace round_trip
