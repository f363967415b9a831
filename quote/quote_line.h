// What both rule sets' quoting shares: the line measured or written, the stepping by characters, and
// the order of the elements on the line with the problems that no rule set can write around.
#pragma once

#include <cstdint>

#include "quote/quote.h"

// The line being made: every byte is counted, and written too while it fits in capacity.
struct LineWriter {
    char* destination;
    std::uint32_t capacity;
    std::uint32_t length;
};

inline void put_byte(LineWriter& line, char byte) {
    if (line.length < line.capacity) line.destination[line.length] = byte;
    ++line.length;
}

inline void put_bytes(LineWriter& line, const char* bytes, std::uint32_t count) {
    const std::uint32_t room = line.length < line.capacity ? line.capacity - line.length : 0;
    const std::uint32_t fitting = count < room ? count : room;
    // Through copies of its own: a store through line.destination could change line itself.
    char* const destination = line.destination;
    const std::uint32_t at = line.length;
    for (std::uint32_t i = 0; i < fitting; ++i) destination[at + i] = bytes[i];
    line.length += count;
}

// The length of the character at index of text: two bytes for a lead byte with a byte after it in
// text, one otherwise. The splitters step the same way, so a second byte is never a quote, a backslash
// or a separator to them, nor to the quoting.
inline std::uint32_t character_length(const ByteString& text, std::uint32_t index, const bool* lead_bytes) {
    const bool lead = lead_bytes[static_cast<unsigned char>(text.bytes[index])];
    return lead && index + 1 < text.length ? 2 : 1;
}

// Writes one element, the last on the line or not, and gives null; or gives the reason it cannot be
// written, having written nothing.
using ElementWriter = const char* (*)(LineWriter& line, const ByteString& element, const bool* lead_bytes, bool last);

namespace quote_reasons {
inline constexpr char zero_byte[] = "it holds a zero byte, which would end the command line";
inline constexpr char lone_lead_byte[] =
    "it ends in the first byte of a two-byte character, which would take the next byte of the line along";
inline constexpr char too_long[] = "the command line would be longer than 32767 bytes";
}  // namespace quote_reasons

// True when text ends in a lead byte with no byte after it: on the line, that byte takes whatever comes
// next into its character, so nothing may follow the element. Stepping by characters from the start
// comes to the same as counting the run of lead bytes that ends the text: the byte before the run is
// no lead byte, so a character ends with it whatever it is, and from there the run steps in pairs;
// its last byte is a character of its own when the run is odd.
inline bool ends_in_lone_lead_byte(const ByteString& text, const bool* lead_bytes) {
    std::uint32_t run = 0;
    while (run < text.length && lead_bytes[static_cast<unsigned char>(text.bytes[text.length - 1 - run])]) ++run;
    return run % 2 == 1;
}

// True when text is an element that every rule set writes as it is: it is not empty and holds no
// double quote and no byte 0x00-0x20 (no zero byte, no separator of either rule set). Its characters
// do not matter then, since no byte of it means anything to the rules wherever a character begins.
inline bool is_plain(const ByteString& text) {
    for (std::uint32_t i = 0; i < text.length; ++i) {
        const auto byte = static_cast<unsigned char>(text.bytes[i]);
        if (byte <= 0x20 || byte == '"') return false;
    }
    return text.length > 0;
}

inline bool holds_zero_byte(const ByteString& text) {
    for (std::uint32_t i = 0; i < text.length; ++i)
        if (text.bytes[i] == '\0') return true;
    return false;
}

// The program path, then each argument after one space; the first element that cannot be written, or
// that makes the line too long, ends the walk with its reason. No element can hold a zero byte, and no
// argument but the last can end in a lone lead byte; a plain argument is written as it is, and the rule
// set's writer decides the rest, for the program path that one too.
inline QuoteResult quote_line(ElementWriter write_path, ElementWriter write_argument, const QuoteList& list,
                              char* destination, std::uint32_t capacity) {
    LineWriter line{destination, capacity, 0};
    const char* reason = holds_zero_byte(list.program_path)
                             ? quote_reasons::zero_byte
                             : write_path(line, list.program_path, list.lead_bytes, list.count == 0);
    if (reason == nullptr && line.length > longest_command_line) reason = quote_reasons::too_long;
    if (reason != nullptr) return {0, program_path_index, reason};
    for (std::uint32_t i = 0; i < list.count; ++i) {
        put_byte(line, ' ');
        const ByteString& argument = list.arguments[i];
        const bool last = i + 1 == list.count;
        const bool plain = is_plain(argument);
        if (!plain && holds_zero_byte(argument))
            reason = quote_reasons::zero_byte;
        else if (!last && ends_in_lone_lead_byte(argument, list.lead_bytes))
            reason = quote_reasons::lone_lead_byte;
        else if (plain)
            put_bytes(line, argument.bytes, argument.length);
        else
            reason = write_argument(line, argument, list.lead_bytes, last);
        if (reason == nullptr && line.length > longest_command_line) reason = quote_reasons::too_long;
        if (reason != nullptr) return {0, static_cast<std::int32_t>(i), reason};
    }
    return {line.length, 0, nullptr};
}
