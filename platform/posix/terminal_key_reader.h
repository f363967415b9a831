// Reading what is typed on the controlling terminal one key at a time: the timing of escape
// sequences over the terminal's unread bytes, turned into records by the key decoder.
#pragma once

#include "platform/console_input.h"

namespace platform_posix {

enum class KeyRead {
    record,  // the next record of what was typed
    redraw,  // the terminal was resized or continued: what the holder shows wants drawing again
    failed,  // the terminal can no longer be read (an error, or the end of input after a hang-up)
};

// Gives the next record typed on the terminal, reading one byte at a time and never beyond what the
// record needs, so that what is typed after it stays queued for the next reader: after an ESC it waits
// about 50 ms for more, and once a sequence (or a UTF-8 character, on a UTF-8 terminal) has begun it
// allows each further byte a generous gap.
KeyRead read_terminal_key(platform::InputRecord& record, bool utf8_terminal);

}  // namespace platform_posix
