#include "platform/posix/terminal_key_reader.h"

#include "platform/posix/controlling_terminal.h"
#include "platform/posix/terminal_keys.h"

namespace platform_posix {

namespace {

// How long the rest of a key's sequence may take to follow an ESC before the ESC counts on its own.
constexpr int escape_wait_ms = 50;
// How long each further byte of a sequence that has begun may take; a slow link or a loaded machine
// splits sequences, a person does not type the rest of one.
constexpr int sequence_gap_ms = 500;

}  // namespace

KeyRead read_terminal_key(platform::InputRecord& record, bool utf8_terminal) {
    for (;;) {
        UnreadBytes unread = unread_terminal_bytes();
        TerminalInput input =
            decode_terminal_input(unread.bytes, unread.count, unread.count < unread_capacity, utf8_terminal);
        if (input.used == 0) {
            const int timeout_ms = unread.count == 0                              ? -1
                                   : sequence_begun(unread.bytes, unread.count) ? sequence_gap_ms
                                                                                : escape_wait_ms;
            const TerminalWait outcome = wait_for_terminal_byte(timeout_ms);
            if (outcome == TerminalWait::failed) return KeyRead::failed;
            if (outcome == TerminalWait::redraw) return KeyRead::redraw;
            if (outcome == TerminalWait::byte_read) continue;
            unread = unread_terminal_bytes();
            input = decode_terminal_input(unread.bytes, unread.count, false, utf8_terminal);
        }
        record = input.record;
        give_out_terminal_bytes(input.used);
        return KeyRead::record;
    }
}

}  // namespace platform_posix
