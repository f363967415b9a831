// Quoting by the console rules, for argcon's splitting.
//
// The program path is written as it is, unless it is empty, holds a space or a tab, or begins with a
// double quote; then it is written between double quotes. Backslashes mean nothing in it, and a quoted
// path ends at its first double quote, so a path that needs quotes cannot hold one.
//
// An argument with no space or tab is written as it is, except that a double quote becomes \" and the
// run of backslashes directly before it is doubled (n backslashes and a quote: 2n + 1 backslashes and
// the quote); the empty argument is "". An argument with a space or a tab is opened with a double quote,
// its bytes escaped the same way, and the quoted stretch closed where it costs least:
//   - at the first double quote after the last space or tab: written "" (the backslashes before it
//     doubled), which gives one quote and closes the stretch at once;
//   - otherwise just before the run of backslashes that ends the argument, which then needs no
//     doubling ("a b"\\ for a b\\);
//   - not at all when the argument ends in a lone lead byte: nothing may follow it, so the line ends
//     inside the stretch.
// Backslashes that precede no double quote are written as they are, inside and outside the stretch.
#include "quote/quote.h"
#include "quote/quote_line.h"

namespace {

bool is_separator(char byte) { return byte == ' ' || byte == '\t'; }

// Writes the bytes of text from begin to end so that the rules give them back: a double quote as \",
// every run of backslashes before it doubled; with double_last_run, the run that ends the stretch too,
// for a quote that the caller puts after it.
void put_escaped(LineWriter& line, const ByteString& text, std::uint32_t begin, std::uint32_t end,
                 const bool* lead_bytes, bool double_last_run) {
    std::uint32_t backslashes = 0;
    for (std::uint32_t i = begin; i < end;) {
        const std::uint32_t length = character_length(text, i, lead_bytes);
        const char byte = text.bytes[i];
        if (length == 1 && byte == '"') {
            for (std::uint32_t k = 0; k <= backslashes; ++k) put_byte(line, '\\');
        }
        backslashes = length == 1 && byte == '\\' ? backslashes + 1 : 0;
        put_bytes(line, text.bytes + i, length);
        i += length;
    }
    if (double_last_run)
        for (; backslashes > 0; --backslashes) put_byte(line, '\\');
}

const char* write_program_path(LineWriter& line, const ByteString& path, const bool* lead_bytes, bool last) {
    if (!last && ends_in_lone_lead_byte(path, lead_bytes)) return quote_reasons::lone_lead_byte;
    bool separator = false;
    bool quote = false;
    for (std::uint32_t i = 0; i < path.length;) {
        const std::uint32_t length = character_length(path, i, lead_bytes);
        separator = separator || (length == 1 && is_separator(path.bytes[i]));
        quote = quote || (length == 1 && path.bytes[i] == '"');
        i += length;
    }
    const bool opens_quoted = path.length > 0 && path.bytes[0] == '"';
    if (opens_quoted) return "it begins with a double quote, which would be read as the opening quote of the path";
    if (!separator && path.length > 0) {
        put_bytes(line, path.bytes, path.length);
        return nullptr;
    }
    if (quote)
        return "it holds a space or a tab, so it must be quoted, and a quoted program path ends at its first "
               "double quote";
    put_byte(line, '"');
    put_bytes(line, path.bytes, path.length);
    if (!(last && ends_in_lone_lead_byte(path, lead_bytes))) put_byte(line, '"');
    return nullptr;
}

const char* write_argument(LineWriter& line, const ByteString& argument, const bool* lead_bytes, bool) {
    // One pass over the characters: whether a separator is there, the first double quote after the last
    // one, and where the run of backslashes that ends the argument begins.
    constexpr std::uint32_t none = ~std::uint32_t{0};
    bool separator = false;
    std::uint32_t closing_quote = none;
    std::uint32_t last_run = 0;
    for (std::uint32_t i = 0; i < argument.length;) {
        const std::uint32_t length = character_length(argument, i, lead_bytes);
        const char byte = argument.bytes[i];
        if (length == 1 && is_separator(byte)) {
            separator = true;
            closing_quote = none;
        } else if (length == 1 && byte == '"' && separator && closing_quote == none) {
            closing_quote = i;
        }
        i += length;
        if (length != 1 || byte != '\\') last_run = i;
    }
    if (argument.length == 0) {
        put_bytes(line, "\"\"", 2);
    } else if (!separator) {
        put_escaped(line, argument, 0, argument.length, lead_bytes, false);
    } else if (ends_in_lone_lead_byte(argument, lead_bytes)) {
        put_byte(line, '"');
        put_escaped(line, argument, 0, argument.length, lead_bytes, false);
    } else if (closing_quote != none) {
        put_byte(line, '"');
        put_escaped(line, argument, 0, closing_quote, lead_bytes, true);
        put_bytes(line, "\"\"", 2);
        put_escaped(line, argument, closing_quote + 1, argument.length, lead_bytes, false);
    } else {
        put_byte(line, '"');
        put_escaped(line, argument, 0, last_run, lead_bytes, false);
        put_byte(line, '"');
        put_bytes(line, argument.bytes + last_run, argument.length - last_run);
    }
    return nullptr;
}

}  // namespace

QuoteResult quote_console(const QuoteList& list, char* destination, std::uint32_t capacity) {
    return quote_line(write_program_path, write_argument, list, destination, capacity);
}
