// The controlling terminal of the process, and everything the process keeps of it, in one owner: the
// descriptor of /dev/tty (opened once), the attributes found when it was taken, raw input, what the
// holder shows there and what takes that away again, the bytes read and not yet given out, and the
// signal actions replaced while it is held. The console input and the message box are its only users;
// nothing else in the process opens the terminal, sets its attributes or handles its signals.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string_view>

namespace platform_posix {

// The terminal's descriptor, /dev/tty opened on the first call; -1 when the process has none, then
// and on every later call. A process started with SIGINT and SIGQUIT both ignored, as a shell without
// job control starts an asynchronous list, has none either: it may lose the foreground to the shell at
// any moment without being told.
int terminal_descriptor();

// The descriptor while /dev/tty is open, without opening it; -1 otherwise.
int terminal_descriptor_if_open();

// Releases a hold and closes the descriptor; a later terminal_descriptor opens /dev/tty again.
void close_terminal();

// Longest shown or hidden text a hold keeps.
inline constexpr std::size_t held_text_capacity = 64;

// Takes the terminal: saves its attributes, switches it to raw input (every byte as typed, one at a
// time, not echoed, Ctrl+C and Ctrl+S among them; output untouched) and writes shown. shown and hidden
// are copied before any handler can see them. The terminal belongs to the foreground process group:
// started in the background, the process changes nothing and writes nothing there, but stops with
// SIGTTOU (as it would on changing the terminal) until it is continued in the foreground, and takes
// the terminal then. Until release_terminal:
// - every signal whose default action ends the process (the real-time ones the C library lets a
//   program handle included) writes hidden, puts the attributes found back exactly and then ends the
//   process by that same signal;
// - SIGTSTP, SIGTTIN and SIGTTOU write hidden, put the attributes back and stop the process; once it
//   is continued in the foreground, raw input is on again, shown is written again and a redraw is
//   asked for; continued in the background, it writes nothing and stops again on its next wait;
// - SIGWINCH asks for a redraw;
// - a signal the process ignored stays ignored.
// What the handlers write waits at most half a second for a terminal that reads nothing, so that the
// process always stops or ends by its signal.
// A typed Enter reaches the process as CR and a typed Ctrl+J as LF, yet whatever is left queued at
// the release reaches the next reader of the terminal as its own attributes would have queued it:
// where they turn CR into LF, raw input does so too (and LF into CR), and reading turns them back.
// False, with nothing held, when the terminal is held already, there is none, a text is longer than
// held_text_capacity, the terminal does not take raw input, or the process is in the background and
// cannot stop (it ignores SIGTTOU, or its process group is orphaned).
bool hold_terminal(std::string_view shown, std::string_view hidden);

// Writes hidden, puts the attributes found back (unless they are back already: the terminal was given
// back for a stop and not taken up again) and lets the signals act as before. False when nothing was
// held or the terminal did not take the attributes back.
bool release_terminal();

// The attributes found by the hold, while the terminal is held; null otherwise.
const termios* attributes_found();

// The bytes read from the terminal and not yet given out, oldest first.
struct UnreadBytes {
    const unsigned char* bytes;
    std::size_t count;
};
UnreadBytes unread_terminal_bytes();

// Drops the first count unread bytes: they have been given out.
void give_out_terminal_bytes(std::size_t count);

// Longest run of unread bytes kept: longer than any key's sequence.
inline constexpr std::size_t unread_capacity = 64;

enum class TerminalWait {
    byte_read,        // one more unread byte
    nothing_in_time,  // timeout_ms passed without one
    redraw,           // resized, or continued after a stop, since the last wait said so
    failed,           // the end of input after a hang-up, an error, no room for another byte, or no hold
};

// Waits at most timeout_ms (without limit when negative), however many signals come, for one more
// byte from the terminal and keeps it as unread. A redraw request ends a wait without limit once no
// byte is there to read; a wait with a limit (for the rest of a key) runs to its end, and the request
// waits for the next wait. Held but in the background, the process stops first until it is in the
// foreground (failed when it cannot); with nothing held, the wait fails: no byte is ever read from a
// terminal that is not in raw input.

TerminalWait wait_for_terminal_byte(int timeout_ms);

// Writes all of bytes to the terminal while it is held in the foreground; false when it fails, or when
// a stop has given the terminal back before the last byte (the rest is not written: a redraw is asked
// for once the terminal is taken up again).
bool write_to_terminal(const char* bytes, std::size_t count);

struct TerminalSize {
    int columns;
    int rows;
};

// The size of the terminal's screen; 80 by 24 when it does not tell.
TerminalSize terminal_size();

}  // namespace platform_posix
