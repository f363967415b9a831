// Quoting by the dialog rules, for argbox's parameters.
//
// Every control byte and the space separate, double quotes group and vanish, and nothing escapes: so a
// parameter can hold neither a double quote nor nothing at all (the empty parameter ends the list).
// A parameter without a separator byte is written as it is; one with a separator byte is written
// between double quotes, the closing one left out when the parameter ends in a lone lead byte (that
// byte would take the quote into its character; nothing may follow it anyway). The program path at the
// head of the line is written by the same rules, so that it is read as one name; it may be empty only
// when no argument follows, as an empty line.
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

const char* write_program_path(LineWriter& line, const ByteString& path, const bool* lead_bytes, bool last) {
    if (path.length == 0 && last) return nullptr;
    if (path.length == 0) return "it is empty, so the dialog rules would take the first argument for the program name";
    return write_parameter(line, path, lead_bytes, last);
}

}  // namespace

QuoteResult quote_dialog(const QuoteList& list, char* destination) {
    return quote_line(write_program_path, write_parameter, list, destination);
}
