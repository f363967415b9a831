// What a terminal sends for key presses, turned into console input records.
#pragma once

#include <cstddef>

#include "platform/console_input.h"

namespace platform_posix {

struct TerminalInput {
    platform::InputRecord record;
    std::size_t used;  // bytes the record took; 0 when the bytes so far may begin a longer sequence
};

// Decodes the first record of bytes[0, length). A plain byte is a key-down record with that character
// and its scan code on the US PC layout; the sequences that xterm, rxvt, the Linux console and VT220
// terminals send for the arrow, navigation and function keys, with their modifier forms, are keys
// without a character; ESC before a byte is that byte with Alt, and ESC before a whole sequence is
// that sequence's key with Alt; a sequence not known here is a MENU_EVENT record that uses the whole
// sequence.
// On a UTF-8 terminal a well-formed UTF-8 character is one key, its character the character's first
// byte (as the exit status of the key wait shows it), ESC before it that key with Alt; bytes that
// begin no well-formed character are keys of a byte each.
// While more_may_follow, bytes that may be the start of a longer sequence or character give used 0;
// once nothing more can come, every non-empty input gives a record. Never reads past
// bytes[length - 1].
TerminalInput decode_terminal_input(const unsigned char* bytes, std::size_t length, bool more_may_follow,
                                    bool utf8_terminal = false);

// Whether bytes that may begin a longer sequence hold more than ESCs: then a sequence has begun, and
// its rest is worth a longer wait than a lone ESC is.
bool sequence_begun(const unsigned char* bytes, std::size_t length);

}  // namespace platform_posix
