// What argcon writes to standard output for a list of arguments, as it arrives there.
#pragma once

#include <string>
#include <vector>

namespace e2e {

// Each line feed as carriage return and line feed, as argcon's text mode sends it.
inline std::string with_crlf(const std::string& text) {
    std::string translated;
    for (const char byte : text) {
        if (byte == '\n') translated += '\r';
        translated += byte;
    }
    return translated;
}

// The text argcon writes for these arguments (element 0 left out).
inline std::string console_text(const std::vector<std::string>& arguments) {
    std::string text = "ORVANEL by Kestrum\n-----\n";
    if (arguments.empty()) text += "No command line!\n";
    for (const std::string& argument : arguments) text += argument + " \n";
    text += "-----\nPress any key to exit.";
    return with_crlf(text);
}

}  // namespace e2e
