#include "platform/posix/terminal_keys.h"

#include <array>
#include <cstdint>

#include "platform/posix/utf8.h"

namespace platform_posix {

namespace {

using platform::InputRecord;

constexpr unsigned char escape = 0x1b;

struct KeyPosition {
    std::uint16_t scan_code;  // scan code set 1; 0 where the PC layout has no key for the byte
    std::uint32_t flags;      // the modifiers held to type the byte
};

struct LayoutRow {
    std::uint16_t first_scan_code;
    const char* plain;
    const char* shifted;
};

// The printable keys of the US PC layout, row by row, each row on consecutive scan codes.
constexpr LayoutRow us_layout_rows[] = {
    {0x02, "1234567890-=", "!@#$%^&*()_+"},
    {0x10, "qwertyuiop[]", "QWERTYUIOP{}"},
    {0x1e, "asdfghjkl;'`", "ASDFGHJKL:\"~"},
    {0x2b, "\\", "|"},
    {0x2c, "zxcvbnm,./", "ZXCVBNM<>?"},
    {0x39, " ", ""},
};

constexpr unsigned char lower_case(unsigned char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<unsigned char>(byte + ('a' - 'A')) : byte;
}

// Where each 7-bit byte is on the keyboard. A control byte is Ctrl with the key of the byte 0x40
// above it (Ctrl+A is 0x01), except for the keys that send a control byte of their own.
constexpr std::array<KeyPosition, 128> make_us_layout() {
    std::array<KeyPosition, 128> keys{};
    for (const LayoutRow& row : us_layout_rows) {
        for (int i = 0; row.plain[i] != '\0'; ++i)
            keys[static_cast<unsigned char>(row.plain[i])] = {static_cast<std::uint16_t>(row.first_scan_code + i), 0};
        for (int i = 0; row.shifted[i] != '\0'; ++i)
            keys[static_cast<unsigned char>(row.shifted[i])] = {static_cast<std::uint16_t>(row.first_scan_code + i),
                                                                platform::SHIFT_PRESSED};
    }
    for (unsigned char control = 0; control < 0x20; ++control) {
        const KeyPosition base = keys[lower_case(control | 0x40)];
        keys[control] = {base.scan_code, base.flags | platform::LEFT_CTRL_PRESSED};
    }
    keys[0x08] = {0x0e, 0};    // Backspace
    keys[0x09] = {0x0f, 0};    // Tab
    keys[0x0d] = {0x1c, 0};    // Enter
    keys[escape] = {0x01, 0};  // Esc
    keys[0x7f] = {0x0e, 0};    // Backspace as most terminals send it
    return keys;
}

constexpr std::array<KeyPosition, 128> us_layout = make_us_layout();

// A key without a character, named by the final byte of its sequence.
struct FinalByteKey {
    unsigned char final_byte;
    std::uint16_t scan_code;
    bool enhanced;
};

constexpr FinalByteKey keys_by_final_byte[] = {
    {'A', 0x48, true},   // Up
    {'B', 0x50, true},   // Down
    {'C', 0x4d, true},   // Right
    {'D', 0x4b, true},   // Left
    {'H', 0x47, true},   // Home
    {'F', 0x4f, true},   // End
    {'E', 0x4c, false},  // keypad 5 without Num Lock, as xterm sends it
    {'G', 0x4c, false},  // and as the Linux console does
    {'P', 0x3b, false},  // F1
    {'Q', 0x3c, false},  // F2
    {'R', 0x3d, false},  // F3
    {'S', 0x3e, false},  // F4
};
// rxvt's modified arrows end in a to d: the arrows come first here, in the order of A to D.
static_assert(keys_by_final_byte[0].final_byte == 'A' && keys_by_final_byte[1].final_byte == 'B' &&
              keys_by_final_byte[2].final_byte == 'C' && keys_by_final_byte[3].final_byte == 'D');

// A key without a character, named by the number of its "CSI number ~" sequence.
struct NumberedKey {
    int number;
    std::uint16_t scan_code;
    std::uint32_t flags;  // ENHANCED_KEY, and Shift for the numbers that stand for Shift with a key
};

constexpr std::uint32_t enhanced_key = platform::ENHANCED_KEY;
constexpr std::uint32_t shifted = platform::SHIFT_PRESSED;

// 1 and 7 are Home (VT220 Find, rxvt Home), 4 and 8 End (VT220 Select, rxvt End), 2 Insert, 3 Delete,
// 5 Page Up, 6 Page Down, 11 to 24 F1 to F12 (11 to 15 as rxvt and old xterms send F1 to F5). 25 to
// 34 are F13 to F20 of VT220 keyboards, which rxvt and the Linux console send for Shift with F3 to F10.
constexpr NumberedKey keys_by_number[] = {
    {1, 0x47, enhanced_key}, {2, 0x52, enhanced_key}, {3, 0x53, enhanced_key}, {4, 0x4f, enhanced_key},
    {5, 0x49, enhanced_key}, {6, 0x51, enhanced_key}, {7, 0x47, enhanced_key}, {8, 0x4f, enhanced_key},
    {11, 0x3b, 0},           {12, 0x3c, 0},           {13, 0x3d, 0},           {14, 0x3e, 0},
    {15, 0x3f, 0},           {17, 0x40, 0},           {18, 0x41, 0},           {19, 0x42, 0},
    {20, 0x43, 0},           {21, 0x44, 0},           {23, 0x57, 0},           {24, 0x58, 0},
    {25, 0x3d, shifted},     {26, 0x3e, shifted},     {28, 0x3f, shifted},     {29, 0x40, shifted},
    {31, 0x41, shifted},     {32, 0x42, shifted},     {33, 0x43, shifted},     {34, 0x44, shifted},
};

TerminalInput key_down(unsigned char character, std::uint16_t scan_code, std::uint32_t flags, std::size_t used) {
    TerminalInput input{};
    input.record.EventType = platform::KEY_EVENT;
    input.record.KeyEvent.bKeyDown = 1;
    input.record.KeyEvent.wRepeatCount = 1;
    input.record.KeyEvent.wVirtualScanCode = scan_code;
    input.record.KeyEvent.AsciiChar = static_cast<char>(character);
    input.record.KeyEvent.dwControlKeyState = flags;
    input.used = used;
    return input;
}

TerminalInput plain_key(unsigned char byte, std::uint32_t extra_flags, std::size_t used) {
    const KeyPosition position = byte < us_layout.size() ? us_layout[byte] : KeyPosition{0, 0};
    return key_down(byte, position.scan_code, position.flags | extra_flags, used);
}

// A sequence that names no key: a record the key wait passes over.
TerminalInput other_input(std::size_t used) {
    TerminalInput input{};
    input.record.EventType = platform::MENU_EVENT;
    input.used = used;
    return input;
}

constexpr TerminalInput need_more{};

// The xterm modifier parameter: 1 plus the sum of Shift 1, Alt 2, Ctrl 4.
std::uint32_t modifier_flags(int parameter) {
    const int held = parameter > 1 ? parameter - 1 : 0;
    std::uint32_t flags = 0;
    if (held & 1) flags |= platform::SHIFT_PRESSED;
    if (held & 2) flags |= platform::LEFT_ALT_PRESSED;
    if (held & 4) flags |= platform::LEFT_CTRL_PRESSED;
    return flags;
}

TerminalInput named_key(std::uint16_t scan_code, bool enhanced, int modifier, std::size_t used, std::uint32_t held) {
    return key_down(0, scan_code, modifier_flags(modifier) | held | (enhanced ? platform::ENHANCED_KEY : 0), used);
}

// The parameters of a sequence: up to two decimal numbers split by ';', each 0 when left out.
struct Parameters {
    int values[2];
    int count;
    bool plain;  // only digits and ';', at most two numbers, no intermediate bytes
};

Parameters read_parameters(const unsigned char* bytes, std::size_t begin, std::size_t end) {
    Parameters parameters{{0, 0}, 1, true};
    for (std::size_t i = begin; i < end; ++i) {
        const unsigned char byte = bytes[i];
        if (byte >= '0' && byte <= '9') {
            int& value = parameters.values[parameters.count - 1];
            if (value < 1000) value = value * 10 + (byte - '0');
        } else if (byte == ';' && parameters.count < 2) {
            ++parameters.count;
        } else {
            parameters.plain = false;
        }
    }
    if (begin == end) parameters.count = 0;
    return parameters;
}

// The numbered keys of the CSI forms; rxvt-style terminals send the Shift, Ctrl and Ctrl+Shift forms
// with another final byte instead of a parameter.
std::uint32_t numbered_key_flags(unsigned char final_byte, int modifier) {
    std::uint32_t flags = modifier_flags(modifier);
    if (final_byte == '$' || final_byte == '@') flags |= platform::SHIFT_PRESSED;
    if (final_byte == '^' || final_byte == '@') flags |= platform::LEFT_CTRL_PRESSED;
    return flags;
}

TerminalInput complete_sequence(const unsigned char* bytes, std::size_t final_at) {
    const unsigned char final_byte = bytes[final_at];
    const std::size_t used = final_at + 1;
    const Parameters parameters = read_parameters(bytes, 2, final_at);
    if (!parameters.plain) return other_input(used);
    const bool csi = bytes[1] == '[';
    if (final_byte == '~' || final_byte == '$' || final_byte == '^' || final_byte == '@') {
        if (!csi || parameters.count == 0) return other_input(used);
        for (const NumberedKey& key : keys_by_number)
            if (key.number == parameters.values[0])
                return key_down(0, key.scan_code,
                                numbered_key_flags(final_byte, parameters.values[1]) | key.flags, used);
        return other_input(used);
    }
    // After a letter the modifier is the last parameter: "CSI 1;5A", or "SS3 5A" as some terminals send.
    const int modifier = parameters.count == 0 ? 0 : parameters.values[parameters.count - 1];
    if (final_byte == 'Z' && csi)
        return key_down(0x09, 0x0f, modifier_flags(modifier) | platform::SHIFT_PRESSED, used);  // Shift+Tab
    // rxvt's arrows with Shift (CSI a to d) and with Ctrl (SS3 a to d).
    if (final_byte >= 'a' && final_byte <= 'd' && parameters.count == 0) {
        const std::uint32_t held = csi ? platform::SHIFT_PRESSED : platform::LEFT_CTRL_PRESSED;
        return named_key(keys_by_final_byte[final_byte - 'a'].scan_code, true, 0, used, held);
    }
    for (const FinalByteKey& key : keys_by_final_byte)
        if (key.final_byte == final_byte) return named_key(key.scan_code, key.enhanced, modifier, used, 0);
    return other_input(used);
}

// bytes begin with ESC and an introducer, '[' (CSI) or 'O' (SS3): parameter bytes 0x30-0x3F and
// intermediate bytes 0x20-0x2F up to a final byte 0x40-0x7E. rxvt ends its Shift forms with '$',
// which counts as the final byte straight after the parameters.
TerminalInput control_sequence(const unsigned char* bytes, std::size_t length, bool more_may_follow) {
    // The Linux console's F1 to F5: ESC [ [ A to ESC [ [ E.
    if (bytes[1] == '[' && length > 2 && bytes[2] == '[') {
        if (length < 4) return more_may_follow ? need_more : other_input(length);
        if (bytes[3] >= 'A' && bytes[3] <= 'E')
            return named_key(static_cast<std::uint16_t>(0x3b + bytes[3] - 'A'), false, 0, 4, 0);
        return other_input(4);
    }
    std::size_t at = 2;
    while (at < length && bytes[at] >= 0x30 && bytes[at] <= 0x3f) ++at;
    if (at < length && at > 2 && bytes[1] == '[' && bytes[at] == '$') return complete_sequence(bytes, at);
    while (at < length && bytes[at] >= 0x20 && bytes[at] <= 0x2f) ++at;
    if (at == length) {
        if (more_may_follow) return need_more;
        return length == 2 ? plain_key(bytes[1], platform::LEFT_ALT_PRESSED, 2) : other_input(length);
    }
    if (bytes[at] >= 0x40 && bytes[at] <= 0x7e) return complete_sequence(bytes, at);
    // A byte that cannot be part of a sequence ends it unfinished; it is read on its own next.
    return at == 2 ? plain_key(bytes[1], platform::LEFT_ALT_PRESSED, 2) : other_input(at);
}

bool is_introducer(unsigned char byte) { return byte == '[' || byte == 'O'; }

// ESC before a whole sequence is that sequence's key with Alt (ESC ESC [ A is Alt+Up); ESC before
// anything else is Alt+Esc, and what follows it is read on its own.
TerminalInput escaped_escape(const unsigned char* bytes, std::size_t length, bool more_may_follow) {
    if (length == 2) return more_may_follow ? need_more : plain_key(escape, platform::LEFT_ALT_PRESSED, 2);
    if (is_introducer(bytes[2])) {
        TerminalInput inner = control_sequence(bytes + 1, length - 1, more_may_follow);
        if (inner.used == 0) return need_more;
        if (inner.used > 2) {  // a whole sequence: a cut-short one uses only ESC and the introducer
            ++inner.used;
            if (inner.record.EventType == platform::KEY_EVENT)
                inner.record.KeyEvent.dwControlKeyState |= platform::LEFT_ALT_PRESSED;
            return inner;
        }
    }
    return plain_key(escape, platform::LEFT_ALT_PRESSED, 2);
}

// The key of the byte at bytes[at], after at ESCs that give it Alt: on a UTF-8 terminal a whole
// well-formed character from there, its first byte the key's character.
TerminalInput character_key(const unsigned char* bytes, std::size_t length, std::size_t at, bool more_may_follow,
                            bool utf8_terminal) {
    const std::uint32_t flags = at > 0 ? platform::LEFT_ALT_PRESSED : 0;
    if (utf8_terminal && bytes[at] >= 0x80) {
        const Utf8Start character = utf8_start(bytes + at, length - at);
        if (character.incomplete && more_may_follow) return need_more;
        if (character.length > 1) return plain_key(bytes[at], flags, at + character.length);
    }
    return plain_key(bytes[at], flags, at + 1);
}

}  // namespace

TerminalInput decode_terminal_input(const unsigned char* bytes, std::size_t length, bool more_may_follow,
                                    bool utf8_terminal) {
    if (length == 0) return need_more;
    if (bytes[0] != escape) return character_key(bytes, length, 0, more_may_follow, utf8_terminal);
    if (length == 1) return more_may_follow ? need_more : plain_key(escape, 0, 1);
    if (is_introducer(bytes[1])) return control_sequence(bytes, length, more_may_follow);
    if (bytes[1] == escape) return escaped_escape(bytes, length, more_may_follow);
    return character_key(bytes, length, 1, more_may_follow, utf8_terminal);
}

bool sequence_begun(const unsigned char* bytes, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i)
        if (bytes[i] != escape) return true;
    return false;
}

}  // namespace platform_posix
