// The stand-in's decoding of what a terminal sends into console input records, on any bytes: decoded
// record by record with all bytes there, and once more as a terminal sends them, a byte at a time.
// Every decode is given bytes that end where a heap block ends, so that a read past them is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/posix/terminal_keys.h"

namespace {

using platform_posix::TerminalInput;

constexpr std::uint32_t known_flags = platform::RIGHT_ALT_PRESSED | platform::LEFT_ALT_PRESSED |
                                      platform::RIGHT_CTRL_PRESSED | platform::LEFT_CTRL_PRESSED |
                                      platform::SHIFT_PRESSED | platform::ENHANCED_KEY;

bool same_record(const platform::InputRecord& a, const platform::InputRecord& b) {
    return a.EventType == b.EventType && a.KeyEvent.bKeyDown == b.KeyEvent.bKeyDown &&
           a.KeyEvent.wRepeatCount == b.KeyEvent.wRepeatCount &&
           a.KeyEvent.wVirtualKeyCode == b.KeyEvent.wVirtualKeyCode &&
           a.KeyEvent.wVirtualScanCode == b.KeyEvent.wVirtualScanCode &&
           a.KeyEvent.AsciiChar == b.KeyEvent.AsciiChar &&
           a.KeyEvent.dwControlKeyState == b.KeyEvent.dwControlKeyState;
}

// Decodes bytes[0, length), where bytes + length is the end of a heap block: the input itself, whose
// block libFuzzer sizes exactly, or a copy of a part cut from its head.
TerminalInput decode_to_end(const std::uint8_t* bytes, std::size_t length, bool more_may_follow, bool utf8) {
    const TerminalInput input = platform_posix::decode_terminal_input(bytes, length, more_may_follow, utf8);
    check(input.used <= length, "never more bytes used than given");
    return input;
}

TerminalInput decode_head(const std::uint8_t* bytes, std::size_t length, bool more_may_follow, bool utf8) {
    const std::vector<std::uint8_t> head(bytes, bytes + length);
    return decode_to_end(head.data(), length, more_may_follow, utf8);
}

void check_record(const TerminalInput& input, const std::uint8_t* bytes, bool utf8) {
    const platform::InputRecord& record = input.record;
    if (record.EventType != platform::KEY_EVENT) {
        check(record.EventType == platform::MENU_EVENT, "a sequence that names no key is a menu record");
        return;
    }
    const platform::KeyEventRecord& key = record.KeyEvent;
    check(key.bKeyDown == 1 && key.wRepeatCount == 1, "a key goes down once");
    check((key.dwControlKeyState & ~known_flags) == 0, "only modifier and enhanced flags");
    check(key.AsciiChar != 0 || key.wVirtualScanCode != 0, "a key without a character has a scan code");
    if (bytes[0] != 0x1b) {
        check(static_cast<std::uint8_t>(key.AsciiChar) == bytes[0], "a key not begun by ESC is its first byte");
        check(input.used == 1 || (utf8 && bytes[0] >= 0xC2 && bytes[0] <= 0xF4 && input.used <= 4),
              "a plain byte is its own key, a UTF-8 character on a UTF-8 terminal one key");
    }
}

// Decodes data as one terminal would send it, UTF-8 or not.
void check_terminal(const std::uint8_t* data, std::size_t size, bool utf8) {
    // All bytes there at once, as when the terminal's buffer is full or nothing more came in time.
    std::vector<TerminalInput> whole;
    for (std::size_t at = 0; at < size;) {
        const TerminalInput input = decode_to_end(data + at, size - at, false, utf8);
        check(input.used >= 1, "with nothing more to come every input gives a record");
        check_record(input, data + at, utf8);
        // What a record stands for is settled by the bytes it used alone.
        const TerminalInput alone = decode_head(data + at, input.used, false, utf8);
        check(alone.used == input.used && same_record(alone.record, input.record), "a record depends only on its bytes");
        whole.push_back(input);
        at += input.used;
    }

    // The same bytes as a terminal sends them, one at a time: the decoder waits while a sequence may
    // go on, and gives the same records once it has seen enough.
    std::size_t record = 0;
    std::size_t begin = 0;
    for (std::size_t seen = 1; begin < size; ++seen) {
        const bool last = seen >= size;
        const TerminalInput input =
            last ? decode_to_end(data + begin, size - begin, false, utf8)
                 : decode_head(data + begin, seen - begin, true, utf8);
        if (input.used == 0) {
            check(!last, "the end of input always gives a record");
            continue;
        }
        check(record < whole.size(), "no more records than from the whole");
        check(input.used == whole[record].used && same_record(input.record, whole[record].record),
              "byte by byte gives the same records as all at once");
        ++record;
        begin += input.used;
        seen = begin;
    }
    check(record == whole.size(), "byte by byte gives every record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    check_terminal(data, size, false);
    check_terminal(data, size, true);
    return 0;
}
