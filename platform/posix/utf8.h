// Well-formed UTF-8, as the terminal box draws it and as keys typed on a UTF-8 terminal are read.
#pragma once

#include <cstddef>

namespace platform_posix {

struct Utf8Start {
    std::size_t length;  // bytes of the well-formed character the bytes begin with; 0 when none
    bool incomplete;     // the bytes end inside a character that is well-formed so far (length is 0)
};

// How bytes[0, count) begin as UTF-8. Well-formed means the shortest form of a code point that is
// not a surrogate and not above U+10FFFF: the first byte is 0x00-0x7F, 0xC2-0xDF, 0xE0-0xEF or
// 0xF0-0xF4 (never 0x80-0xC1 or 0xF5-0xFF), the second byte is 0xA0-0xBF after 0xE0, 0x80-0x9F after
// 0xED, 0x90-0xBF after 0xF0, 0x80-0x8F after 0xF4, and every other following byte is 0x80-0xBF.
constexpr Utf8Start utf8_start(const unsigned char* bytes, std::size_t count) {
    if (count == 0) return {0, true};
    const unsigned char first = bytes[0];
    if (first < 0x80) return {1, false};
    const std::size_t length = first >= 0xC2 && first <= 0xDF ? 2 : first >= 0xE0 && first <= 0xEF ? 3
                               : first >= 0xF0 && first <= 0xF4 ? 4 : 0;
    if (length == 0) return {0, false};
    const unsigned char low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
    for (std::size_t i = 1; i < length; ++i) {
        if (i == count) return {0, true};
        const unsigned char byte = bytes[i];
        if (i == 1 ? byte < low || byte > high : byte < 0x80 || byte > 0xBF) return {0, false};
    }
    return {length, false};
}

}  // namespace platform_posix
