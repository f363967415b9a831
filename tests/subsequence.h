// Whether one byte string is taken from another in order, for checks that output bytes come from
// their input and nothing is made up or repeated.
#pragma once

#include <cstddef>
#include <string>

// True when every byte of part is found in whole, in order.
inline bool is_subsequence(const std::string& part, const std::string& whole) {
    std::size_t at = 0;
    for (const char byte : part) {
        at = whole.find(byte, at);
        if (at == std::string::npos) return false;
        ++at;
    }
    return true;
}
