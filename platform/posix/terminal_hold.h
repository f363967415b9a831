// Holding the controlling terminal in raw input, as the key wait and the box do, so that the process
// gives it back as it found it on every way out; and reading what is typed there one key at a time.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

#include "platform/console_input.h"

namespace platform_posix {

// Every byte as typed, one at a time, not echoed, Ctrl+C and Ctrl+S among them; output untouched.
termios raw_input(termios attributes);

// Switches the terminal at descriptor to raw input and writes shown there. Until release_terminal,
// a signal that ends the process (SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM) first writes hidden and
// puts found back, then ends the process as that signal does; SIGTSTP does the same and stops it, and
// SIGCONT switches raw input on again and writes shown once more. A signal the process ignored stays
// ignored. shown and hidden must stay as they are until release_terminal. False when the terminal
// did not take raw input; then nothing is held.
bool hold_terminal(int descriptor, const termios& found, std::string_view shown, std::string_view hidden);

// Writes hidden, puts the attributes found back and lets the signals act as before; false when the
// terminal did not take them.
bool release_terminal();

// Bytes read from the terminal and not yet given out as a record. Longer than any key's sequence.
struct HeldKeyBytes {
    unsigned char bytes[64];
    std::size_t count = 0;
};

// Gives the next record of what is typed on the terminal at descriptor, reading one byte at a time
// and never beyond what the record needs: after an ESC it waits about 50 ms for more, and once a
// sequence has begun it allows each further byte a generous gap. False when the terminal can no
// longer be read (an error, or the end of input after a hang-up).
bool read_key_record(int descriptor, HeldKeyBytes& held, platform::InputRecord& record);

}  // namespace platform_posix
