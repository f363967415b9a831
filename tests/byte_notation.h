// Byte strings written as in the tests' tables: {hh} stands for the byte of hexadecimal value hh.
#pragma once

#include <string>

inline std::string from_notation(const std::string& notation) {
    std::string bytes;
    for (std::size_t i = 0; i < notation.size(); ++i) {
        if (notation[i] == '{' && i + 3 < notation.size() && notation[i + 3] == '}') {
            bytes += static_cast<char>(std::stoi(notation.substr(i + 1, 2), nullptr, 16));
            i += 3;
        } else {
            bytes += notation[i];
        }
    }
    return bytes;
}
