#include "platform/posix/terminal_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace std::string_view_literals;
using platform_posix::decode_terminal_input;
using platform_posix::TerminalInput;

namespace {

constexpr std::uint32_t shift = platform::SHIFT_PRESSED;
constexpr std::uint32_t ctrl = platform::LEFT_CTRL_PRESSED;
constexpr std::uint32_t alt = platform::LEFT_ALT_PRESSED;
constexpr std::uint32_t enhanced = platform::ENHANCED_KEY;

// Decodes from a heap block of exactly the given size, so that a sanitizer build catches a read past it.
TerminalInput decode(std::string_view bytes, bool more_may_follow) {
    const std::vector<unsigned char> exact(bytes.begin(), bytes.end());
    return decode_terminal_input(exact.data(), exact.size(), more_may_follow);
}

std::string printable(std::string_view bytes) {
    std::string shown;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x21 && value < 0x7f) {
            shown += byte;
        } else {
            static constexpr char digits[] = "0123456789abcdef";
            shown += "{";
            shown += digits[value >> 4];
            shown += digits[value & 15];
            shown += "}";
        }
    }
    return shown;
}

struct KeyCase {
    std::string_view bytes;
    std::size_t used;
    unsigned char character;
    std::uint16_t scan_code;
    std::uint32_t flags;
};

// Each row is decoded as all that will come (more_may_follow false) and, where the row's record is not
// a cut-short sequence, as the start of a stream too; both must give the same record.
const KeyCase key_cases[] = {
    // plain bytes on the US layout
    {"a"sv, 1, 'a', 0x1e, 0},
    {"A"sv, 1, 'A', 0x1e, shift},
    {"z"sv, 1, 'z', 0x2c, 0},
    {"1"sv, 1, '1', 0x02, 0},
    {"!"sv, 1, '!', 0x02, shift},
    {"0"sv, 1, '0', 0x0b, 0},
    {"="sv, 1, '=', 0x0d, 0},
    {"\""sv, 1, '"', 0x28, shift},
    {"\\"sv, 1, '\\', 0x2b, 0},
    {"|"sv, 1, '|', 0x2b, shift},
    {"`"sv, 1, '`', 0x29, 0},
    {"/"sv, 1, '/', 0x35, 0},
    {"?"sv, 1, '?', 0x35, shift},
    {" "sv, 1, ' ', 0x39, 0},
    {"\r"sv, 1, '\r', 0x1c, 0},
    {"\t"sv, 1, '\t', 0x0f, 0},
    {"\x7f"sv, 1, 0x7f, 0x0e, 0},
    {"\x08"sv, 1, 0x08, 0x0e, 0},
    // control bytes are Ctrl with the key 0x40 above
    {"\x03"sv, 1, 3, 0x2e, ctrl},
    {"\x01"sv, 1, 1, 0x1e, ctrl},
    {"\x1a"sv, 1, 0x1a, 0x2c, ctrl},
    {"\x1c"sv, 1, 0x1c, 0x2b, ctrl},
    {"\x00"sv, 1, 0, 0x03, ctrl | shift},
    // bytes the layout has no key for
    {"\xe9"sv, 1, 0xe9, 0, 0},
    {"\xff"sv, 1, 0xff, 0, 0},
    // only the first record is taken
    {"ab"sv, 1, 'a', 0x1e, 0},
    {"\x1b[Ab"sv, 3, 0, 0x48, enhanced},
    // ESC before a byte is Alt
    {"\x1bx"sv, 2, 'x', 0x2d, alt},
    {"\x1b\x03"sv, 2, 3, 0x2e, ctrl | alt},
    {"\x1b\x1bx"sv, 2, 0x1b, 0x01, alt},  // ESC ESC before no sequence: Alt+Esc, the x read on its own
    // ESC before a whole sequence: that key with Alt
    {"\x1b\x1b[A"sv, 4, 0, 0x48, enhanced | alt},
    {"\x1b\x1bOP"sv, 4, 0, 0x3b, alt},
    {"\x1b\x1b[1;5D"sv, 7, 0, 0x4b, enhanced | ctrl | alt},
    {"\x1b\x1b[6~"sv, 5, 0, 0x51, enhanced | alt},
    // cursor and navigation keys, CSI and SS3 forms
    {"\x1b[A"sv, 3, 0, 0x48, enhanced},
    {"\x1b[B"sv, 3, 0, 0x50, enhanced},
    {"\x1b[C"sv, 3, 0, 0x4d, enhanced},
    {"\x1b[D"sv, 3, 0, 0x4b, enhanced},
    {"\x1b[H"sv, 3, 0, 0x47, enhanced},
    {"\x1b[F"sv, 3, 0, 0x4f, enhanced},
    {"\x1bOA"sv, 3, 0, 0x48, enhanced},
    {"\x1bOH"sv, 3, 0, 0x47, enhanced},
    {"\x1b[1~"sv, 4, 0, 0x47, enhanced},
    {"\x1b[2~"sv, 4, 0, 0x52, enhanced},
    {"\x1b[3~"sv, 4, 0, 0x53, enhanced},
    {"\x1b[4~"sv, 4, 0, 0x4f, enhanced},
    {"\x1b[5~"sv, 4, 0, 0x49, enhanced},
    {"\x1b[6~"sv, 4, 0, 0x51, enhanced},
    {"\x1b[7~"sv, 4, 0, 0x47, enhanced},
    {"\x1b[8~"sv, 4, 0, 0x4f, enhanced},
    {"\x1b[E"sv, 3, 0, 0x4c, 0},
    {"\x1b[G"sv, 3, 0, 0x4c, 0},
    // modifier forms
    {"\x1b[1;2A"sv, 6, 0, 0x48, enhanced | shift},
    {"\x1b[1;3A"sv, 6, 0, 0x48, enhanced | alt},
    {"\x1b[1;5A"sv, 6, 0, 0x48, enhanced | ctrl},
    {"\x1b[1;8D"sv, 6, 0, 0x4b, enhanced | shift | alt | ctrl},
    {"\x1b[3;5~"sv, 6, 0, 0x53, enhanced | ctrl},
    {"\x1b[6;2~"sv, 6, 0, 0x51, enhanced | shift},
    {"\x1bO5A"sv, 4, 0, 0x48, enhanced | ctrl},
    // function keys carry no ENHANCED_KEY
    {"\x1bOP"sv, 3, 0, 0x3b, 0},
    {"\x1bOS"sv, 3, 0, 0x3e, 0},
    {"\x1b[1;2P"sv, 6, 0, 0x3b, shift},
    {"\x1bO2Q"sv, 4, 0, 0x3c, shift},
    {"\x1b[11~"sv, 5, 0, 0x3b, 0},
    {"\x1b[15~"sv, 5, 0, 0x3f, 0},
    {"\x1b[17~"sv, 5, 0, 0x40, 0},
    {"\x1b[21~"sv, 5, 0, 0x44, 0},
    {"\x1b[23~"sv, 5, 0, 0x57, 0},
    {"\x1b[24;5~"sv, 7, 0, 0x58, ctrl},
    {"\x1b[23;3~"sv, 7, 0, 0x57, alt},
    {"\x1b[[A"sv, 4, 0, 0x3b, 0},
    {"\x1b[[E"sv, 4, 0, 0x3f, 0},
    // rxvt and old xterms: F1 to F5 as CSI 11 ~ to CSI 15 ~
    {"\x1b[12~"sv, 5, 0, 0x3c, 0},
    {"\x1b[13~"sv, 5, 0, 0x3d, 0},
    {"\x1b[14~"sv, 5, 0, 0x3e, 0},
    // rxvt: Shift, Ctrl and Ctrl+Shift as the final byte of numbered keys
    {"\x1b[2$"sv, 4, 0, 0x52, enhanced | shift},
    {"\x1b[5^"sv, 4, 0, 0x49, enhanced | ctrl},
    {"\x1b[3@"sv, 4, 0, 0x53, enhanced | ctrl | shift},
    {"\x1b[11^"sv, 5, 0, 0x3b, ctrl},
    {"\x1b[24$"sv, 5, 0, 0x58, shift},
    // rxvt and the Linux console: Shift with F3 to F10 as F13 to F20 (VT220 numbers 25 to 34)
    {"\x1b[25~"sv, 5, 0, 0x3d, shift},
    {"\x1b[28~"sv, 5, 0, 0x3f, shift},
    {"\x1b[34~"sv, 5, 0, 0x44, shift},
    // rxvt: arrows with Shift (CSI a to d) and with Ctrl (SS3 a to d)
    {"\x1b[a"sv, 3, 0, 0x48, enhanced | shift},
    {"\x1b[d"sv, 3, 0, 0x4b, enhanced | shift},
    {"\x1bOb"sv, 3, 0, 0x50, enhanced | ctrl},
    {"\x1bOc"sv, 3, 0, 0x4d, enhanced | ctrl},
    // Shift+Tab
    {"\x1b[Z"sv, 3, '\t', 0x0f, shift},
};

TEST(TerminalKeys, DecodesKeys) {
    for (const KeyCase& row : key_cases) {
        SCOPED_TRACE(printable(row.bytes));
        for (const bool more_may_follow : {false, true}) {
            const TerminalInput input = decode(row.bytes, more_may_follow);
            EXPECT_EQ(input.used, row.used);
            EXPECT_EQ(input.record.EventType, platform::KEY_EVENT);
            EXPECT_NE(input.record.KeyEvent.bKeyDown, 0);
            EXPECT_EQ(static_cast<unsigned char>(input.record.KeyEvent.AsciiChar), row.character);
            EXPECT_EQ(input.record.KeyEvent.wVirtualScanCode, row.scan_code);
            EXPECT_EQ(input.record.KeyEvent.dwControlKeyState, row.flags);
        }
    }
}

// rxvt's forms of the numbered function keys: CSI 23 to CSI 34, ended by ~ as sent, $ with Shift, ^
// with Ctrl and @ with Ctrl and Shift. 23 and 24 are F11 and F12; 25 to 34 are F13 to F20, which
// those terminals send for Shift with F3 to F10. 27 and 30 name no key.
TEST(TerminalKeys, RxvtFunctionKeysWithEachEnding) {
    const struct {
        int number;
        std::uint16_t scan_code;  // 0: no key
        std::uint32_t flags;
    } keys[] = {
        {23, 0x57, 0},     {24, 0x58, 0},     {25, 0x3d, shift}, {26, 0x3e, shift},
        {27, 0, 0},        {28, 0x3f, shift}, {29, 0x40, shift}, {30, 0, 0},
        {31, 0x41, shift}, {32, 0x42, shift}, {33, 0x43, shift}, {34, 0x44, shift},
    };
    const std::pair<char, std::uint32_t> endings[] = {{'~', 0}, {'$', shift}, {'^', ctrl}, {'@', ctrl | shift}};
    for (const auto& key : keys) {
        for (const auto& [ending, held] : endings) {
            const std::string bytes = "\x1b[" + std::to_string(key.number) + ending;
            SCOPED_TRACE(printable(bytes));
            for (const bool more_may_follow : {false, true}) {
                const TerminalInput input = decode(bytes, more_may_follow);
                EXPECT_EQ(input.used, bytes.size());
                if (key.scan_code == 0) {
                    EXPECT_NE(input.record.EventType, platform::KEY_EVENT);
                    continue;
                }
                EXPECT_EQ(input.record.EventType, platform::KEY_EVENT);
                EXPECT_EQ(input.record.KeyEvent.AsciiChar, 0);
                EXPECT_EQ(input.record.KeyEvent.wVirtualScanCode, key.scan_code);
                EXPECT_EQ(input.record.KeyEvent.dwControlKeyState, key.flags | held);
            }
        }
    }
}

struct OtherCase {
    std::string_view bytes;
    std::size_t used;
};

// Complete sequences that name no key, and broken ones: they give a record that is not a key record
// and use exactly the sequence.
const OtherCase other_cases[] = {
    {"\x1b[99~"sv, 5},        // no key has that number
    {"\x1b[x"sv, 3},          // unknown final byte
    {"\x1b[?25h"sv, 6},       // a private-mode sequence
    {"\x1b[<0;10;5M"sv, 10},  // a mouse report
    {"\x1b[1;2;3A"sv, 8},     // more parameters than any key has
    {"\x1b[1 q"sv, 5},        // an intermediate byte
    {"\x1bOx"sv, 3},          // unknown SS3 final byte
    {"\x1bO~"sv, 3},          // ~ names keys only after CSI
    {"\x1b[[x"sv, 4},
    {"\x1b[1\x01"sv, 3},      // a control byte cuts the sequence short; it is read on its own next
    {"\x1b[99$"sv, 5},        // rxvt's Shift form of a number no key has
    {"\x1bO2~"sv, 4},         // numbered keys only after CSI
    {"\x1b\x1b[99~"sv, 6},    // ESC before a sequence that names no key: all of it is passed over
};

TEST(TerminalKeys, UnknownSequencesAreNoKeys) {
    for (const OtherCase& row : other_cases) {
        SCOPED_TRACE(printable(row.bytes));
        const TerminalInput input = decode(row.bytes, true);
        EXPECT_EQ(input.used, row.used);
        EXPECT_NE(input.record.EventType, platform::KEY_EVENT);
    }
}

// The known sequences cut short: while more may follow the decoder asks for more; once nothing more
// can come it gives a record from the bytes it has and never claims more of them.
TEST(TerminalKeys, CutShortSequences) {
    for (const KeyCase& row : key_cases) {
        if (row.bytes.size() < 2 || row.bytes[0] != '\x1b' || row.used != row.bytes.size()) continue;
        for (std::size_t length = 1; length < row.bytes.size(); ++length) {
            const std::string_view prefix = row.bytes.substr(0, length);
            SCOPED_TRACE(printable(prefix));
            const TerminalInput waiting = decode(prefix, true);
            EXPECT_EQ(waiting.used, 0u);
            const TerminalInput final = decode(prefix, false);
            EXPECT_GE(final.used, 1u);
            EXPECT_LE(final.used, length);
        }
    }
}

struct LoneCase {
    std::string_view bytes;
    std::size_t used;
    unsigned char character;
    std::uint16_t scan_code;
    std::uint32_t flags;
};

// What is left when nothing follows in time: ESC alone is Esc; ESC and an introducer are Alt with it.
TEST(TerminalKeys, NothingFollowsInTime) {
    const LoneCase cases[] = {
        {"\x1b"sv, 1, 27, 0x01, 0},
        {"\x1b["sv, 2, '[', 0x1a, alt},
        {"\x1bO"sv, 2, 'O', 0x18, alt | shift},
        {"\x1b\x1b"sv, 2, 27, 0x01, alt},
        {"\x1b\x1b["sv, 2, 27, 0x01, alt},
    };
    for (const LoneCase& row : cases) {
        SCOPED_TRACE(printable(row.bytes));
        EXPECT_EQ(decode(row.bytes, true).used, 0u);
        const TerminalInput input = decode(row.bytes, false);
        EXPECT_EQ(input.used, row.used);
        EXPECT_EQ(input.record.EventType, platform::KEY_EVENT);
        EXPECT_EQ(static_cast<unsigned char>(input.record.KeyEvent.AsciiChar), row.character);
        EXPECT_EQ(input.record.KeyEvent.wVirtualScanCode, row.scan_code);
        EXPECT_EQ(input.record.KeyEvent.dwControlKeyState, row.flags);
    }
    const TerminalInput unfinished = decode("\x1b[1;5"sv, false);
    EXPECT_EQ(unfinished.used, 5u);
    EXPECT_NE(unfinished.record.EventType, platform::KEY_EVENT);
}

// Only ESCs so far may still be a lone Esc or Alt+Esc; anything after them has begun a sequence.
TEST(TerminalKeys, SequenceBegunOnceMoreThanEscapes) {
    const std::pair<std::string_view, bool> cases[] = {
        {"\x1b"sv, false}, {"\x1b\x1b"sv, false}, {"\x1b["sv, true}, {"\x1bO"sv, true},
        {"\x1b\x1b["sv, true}, {"\x1b[1;"sv, true},
    };
    for (const auto& [bytes, begun] : cases) {
        SCOPED_TRACE(printable(bytes));
        EXPECT_EQ(decode(bytes, true).used, 0u);
        EXPECT_EQ(platform_posix::sequence_begun(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()), begun);
    }
}

TEST(TerminalKeys, NoBytesNeedMore) {
    EXPECT_EQ(decode_terminal_input(nullptr, 0, true).used, 0u);
    EXPECT_EQ(decode_terminal_input(nullptr, 0, false).used, 0u);
}

}  // namespace

namespace {

struct Utf8KeyCase {
    std::string_view bytes;
    std::size_t used;
    unsigned char character;
    std::uint32_t flags;
};

// On a UTF-8 terminal a well-formed character is one key, its first byte the character; bytes that
// begin none are a key each (0x80-0xC1 and 0xF5-0xFF never begin a character, nor do overlong forms
// or surrogates). Elsewhere every byte is a key of its own.
TEST(TerminalKeys, Utf8CharactersAreOneKeyOnAUtf8Terminal) {
    const Utf8KeyCase whole[] = {
        {"\xC3\xA9x"sv, 2, 0xC3, 0},
        {"\xE2\x82\xAC"sv, 3, 0xE2, 0},
        {"\xF0\x9F\x98\x80y"sv, 4, 0xF0, 0},
        {"\xF4\x8F\xBF\xBF"sv, 4, 0xF4, 0},
        {"\x1b\xC3\xA9"sv, 3, 0xC3, alt},
        {"\xC3x"sv, 1, 0xC3, 0},
        {"\xC1\xA9"sv, 1, 0xC1, 0},
        {"\xE0\x82\x9B"sv, 1, 0xE0, 0},
        {"\xED\xA0\x80"sv, 1, 0xED, 0},
        {"\xF4\x90\x80\x80"sv, 1, 0xF4, 0},
        {"\x80\x80"sv, 1, 0x80, 0},
    };
    for (const Utf8KeyCase& row : whole) {
        SCOPED_TRACE(printable(row.bytes));
        const std::vector<unsigned char> exact(row.bytes.begin(), row.bytes.end());
        for (const bool more : {false, true}) {
            const TerminalInput input = decode_terminal_input(exact.data(), exact.size(), more, true);
            EXPECT_EQ(input.used, row.used);
            EXPECT_EQ(input.record.EventType, platform::KEY_EVENT);
            EXPECT_EQ(static_cast<unsigned char>(input.record.KeyEvent.AsciiChar), row.character);
            EXPECT_EQ(input.record.KeyEvent.dwControlKeyState, row.flags);
        }
    }
    for (int first = 0xF5; first <= 0xFF; ++first) {
        const unsigned char bytes[] = {static_cast<unsigned char>(first), 0x80, 0x80, 0x80};
        EXPECT_EQ(decode_terminal_input(bytes, sizeof bytes, true, true).used, 1u) << first;
    }
    // A character cut short waits for the rest, and is a key of its first byte when none comes.
    for (const std::string_view start : {"\xC3"sv, "\xE2\x82"sv, "\xF0\x9F\x98"sv, "\x1b\xC3"sv}) {
        SCOPED_TRACE(printable(start));
        const std::vector<unsigned char> exact(start.begin(), start.end());
        EXPECT_EQ(decode_terminal_input(exact.data(), exact.size(), true, true).used, 0u);
        EXPECT_EQ(decode_terminal_input(exact.data(), exact.size(), false, true).used, start[0] == '\x1b' ? 2u : 1u);
        EXPECT_TRUE(platform_posix::sequence_begun(exact.data(), exact.size()));
    }
    const std::vector<unsigned char> not_utf8 = {0xC3, 0xA9};
    EXPECT_EQ(decode_terminal_input(not_utf8.data(), not_utf8.size(), true, false).used, 1u);
}

}  // namespace
