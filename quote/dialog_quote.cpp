// Quoting by the dialog rules, for argbox's parameters.
//
// Every control byte and the space separate, double quotes group and vanish, and nothing escapes: so a
// parameter can hold neither a double quote nor nothing at all (the empty parameter ends the list).
// A parameter without a separator byte is written as it is; one with a separator byte is written
// between double quotes, the closing one left out when the parameter ends in a lone lead byte (that
// byte would take the quote into its character; nothing may follow it anyway).
//
// The program path at the head of the line is never shown: argbox shows its own file name for it.
// What the line needs is a first element that the rules consume whole as the program name, so the
// path is written with its own bytes and as few double quotes added as that takes: one opening a
// quoted stretch at the head of each run between its own quotes that holds a separator byte and that
// those quotes leave outside a stretch, and one closing the stretch that is open at its end. A path ending in a lone lead byte before arguments gets a
// space after that byte, which the byte takes as its second one, so that the next space separates.
// The name the rules make of it is the path with its quotes taken out. Only a path that the rules
// skip as a whole before the program name cannot stand before arguments: the empty one and one of
// double quotes only (pairs of quotes are skipped, and a lone one opens a stretch to the end).
#include "quote/quote.h"
#include "quote/quote_line.h"

namespace {

bool is_separator(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x01 && value <= 0x20;
}

const char* write_parameter(LineWriter& line, const ByteString& parameter, const bool* lead_bytes, bool last) {
    if (parameter.length == 0) return "it is empty, and the dialog rules end the list at an empty parameter";
    bool separator = false;
    for (std::uint32_t i = 0; i < parameter.length;) {
        const std::uint32_t length = character_length(parameter, i, lead_bytes);
        if (length == 1 && parameter.bytes[i] == '"')
            return "it holds a double quote, which the dialog rules always remove";
        separator = separator || (length == 1 && is_separator(parameter.bytes[i]));
        i += length;
    }
    if (separator) put_byte(line, '"');
    put_bytes(line, parameter.bytes, parameter.length);
    if (separator && !(last && ends_in_lone_lead_byte(parameter, lead_bytes))) put_byte(line, '"');
    return nullptr;
}

// True when the characters of text from index up to its next double quote, or its end, hold a
// separator byte.
bool separator_before_quote(const ByteString& text, std::uint32_t index, const bool* lead_bytes) {
    for (std::uint32_t i = index; i < text.length;) {
        const std::uint32_t length = character_length(text, i, lead_bytes);
        if (length == 1 && text.bytes[i] == '"') return false;
        if (length == 1 && is_separator(text.bytes[i])) return true;
        i += length;
    }
    return false;
}

const char* write_program_path(LineWriter& line, const ByteString& path, const bool* lead_bytes, bool last) {
    bool only_quotes = true;
    for (std::uint32_t i = 0; i < path.length; ++i) only_quotes = only_quotes && path.bytes[i] == '"';
    if (only_quotes && !last)
        return path.length == 0
                   ? "it is empty, so the dialog rules would take the first argument for the program name"
                   : "it is nothing but double quotes, which the dialog rules pass over before the program name, "
                     "so they would take the first argument for it";
    bool quoted = false;
    bool run_begins = true;   // at the head of the path or right after one of its quotes
    for (std::uint32_t i = 0; i < path.length;) {
        if (run_begins && !quoted && separator_before_quote(path, i, lead_bytes)) {
            put_byte(line, '"');
            quoted = true;
        }
        const std::uint32_t length = character_length(path, i, lead_bytes);
        run_begins = length == 1 && path.bytes[i] == '"';
        if (run_begins) quoted = !quoted;
        put_bytes(line, path.bytes + i, length);
        i += length;
    }
    const bool lone_lead_byte = ends_in_lone_lead_byte(path, lead_bytes);
    if (lone_lead_byte && last) return nullptr;
    if (lone_lead_byte) put_byte(line, ' ');
    if (quoted) put_byte(line, '"');
    return nullptr;
}

}  // namespace

QuoteResult quote_dialog(const QuoteList& list, char* destination, std::uint32_t capacity) {
    return quote_line(write_program_path, write_parameter, list, destination, capacity);
}
