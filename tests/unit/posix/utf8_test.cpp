// The bounds of well-formed UTF-8, each on both sides: the last one-byte character, the first and
// last of each length, the characters on each side of the surrogates, the last code point, and the
// first byte sequences past each of them.
#include "platform/posix/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Utf8Case {
    const char* name;
    std::string bytes;
    std::size_t length;  // of the character the bytes begin with; 0: none
    bool incomplete;
};

const Utf8Case cases[] = {
    {"U+0000", std::string(1, '\0'), 1, false},
    {"U+007F", "\x7F", 1, false},
    {"a lone continuation byte 0x80", "\x80", 0, false},
    {"a lone continuation byte 0xBF", "\xBF", 0, false},
    {"U+0000 in two bytes", "\xC0\x80", 0, false},
    {"U+007F in two bytes", "\xC1\xBF", 0, false},
    {"U+0080", "\xC2\x80", 2, false},
    {"U+07FF", "\xDF\xBF", 2, false},
    {"U+07FF in three bytes", "\xE0\x9F\xBF", 0, false},
    {"U+0800", "\xE0\xA0\x80", 3, false},
    {"U+D7FF, the last before the surrogates", "\xED\x9F\xBF", 3, false},
    {"U+D800, the first surrogate", "\xED\xA0\x80", 0, false},
    {"U+DFFF, the last surrogate", "\xED\xBF\xBF", 0, false},
    {"U+E000, the first after the surrogates", "\xEE\x80\x80", 3, false},
    {"U+FFFF", "\xEF\xBF\xBF", 3, false},
    {"U+FFFF in four bytes", "\xF0\x8F\xBF\xBF", 0, false},
    {"U+10000", "\xF0\x90\x80\x80", 4, false},
    {"U+10FFFF, the last code point", "\xF4\x8F\xBF\xBF", 4, false},
    {"U+110000, past the last", "\xF4\x90\x80\x80", 0, false},
    {"0xF5, a first byte past the last", "\xF5\x80\x80\x80", 0, false},
    {"0xFF", "\xFF", 0, false},
    {"a second byte below the continuation bytes", "\xC2\x7F", 0, false},
    {"a second byte above them", "\xC2\xC0", 0, false},
    {"a third byte that is no continuation byte", "\xE2\x82\x41", 0, false},
    {"a fourth byte that is no continuation byte", "\xF0\x9F\x98\xC0", 0, false},
    {"nothing", "", 0, true},
    {"the first of two bytes", "\xC3", 0, true},
    {"the first two of three", "\xE2\x82", 0, true},
    {"the first three of four", "\xF0\x9F\x98", 0, true},
    {"the start of a surrogate, already wrong", "\xED\xA0", 0, false},
    {"the start of an overlong form, already wrong", "\xE0\x80", 0, false},
    {"the start of a code point past the last, already wrong", "\xF4\x90", 0, false},
    {"a character followed by more", "\xC3\xA9x", 2, false},
};

TEST(Utf8Start, BoundsOfWellFormedCharacters) {
    for (const Utf8Case& row : cases) {
        SCOPED_TRACE(row.name);
        const platform_posix::Utf8Start start =
            platform_posix::utf8_start(reinterpret_cast<const unsigned char*>(row.bytes.data()), row.bytes.size());
        EXPECT_EQ(start.length, row.length);
        EXPECT_EQ(start.incomplete, row.incomplete);
    }
}

}  // namespace
