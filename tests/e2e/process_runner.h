// Runs a built program as a user would: exact argv bytes, standard output to a chosen place, with no
// controlling terminal or on a pseudo-terminal of its own, and collects what it left behind.
// Fill a Run with designated initializers: {.program = ARGCON_PATH, .argv = {"argcon", "a b"}}.
#pragma once

#include <termios.h>
#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "tests/pty_reading.h"

namespace e2e {

// The sanitized programs load their runtimes as shared libraries, and the loader needs descriptors of
// its own for that: under a tight limit on open files they do not start at all.
inline constexpr bool programs_need_descriptors_to_start =
#if defined(ORVANEL_SANITIZED_PROGRAMS)
    true;
#else
    false;
#endif

enum class StandardOutput {
    file,         // a fresh temporary file, read back after the exit
    pipe,         // a pipe drained while the program runs
    closed,       // descriptor 1 closed
    dev_full,     // /dev/full: every write fails with ENOSPC
    broken_pipe,  // a pipe whose reader has gone before the start: every write fails with EPIPE
    dev_null,     // /dev/null
    terminal,     // the pseudo-terminal itself (Terminal only)
    pseudo_terminal,  // run_detached: a pseudo-terminal that is not the controlling one, its output
                      // processing off, so that the bytes arrive as written
};

struct Run {
    std::string program{};                   // path of the executable
    std::vector<std::string> argv{};         // exact bytes, argv[0] included; empty: no argv at all
    StandardOutput output = StandardOutput::file;
    std::vector<std::string> environment{};  // NAME=value entries set over the inherited environment
    bool input_from_null = false;            // Terminal: standard input from /dev/null, not the terminal
    bool input_closed = false;               // Terminal: descriptor 0 closed, so that the program's own
                                             // open of the terminal gets it
    bool ignore_hangup = false;              // Terminal: started with SIGHUP ignored, as under nohup
    bool as_session_leader = false;          // Terminal: the program leads the session itself, its own
                                             // process group orphaned, as a terminal emulator starts it
    bool in_background = false;              // Terminal: started as a shell starts a job with &, the
                                             // terminal left to the leader's own group
    int columns = 0;                         // Terminal: the terminal's size at the start; 0: the
    int rows = 0;                            // pseudo-terminal's own
    std::size_t address_space_limit = 0;     // RLIMIT_AS of the program in bytes, core files off; 0: none
    int open_files_limit = 0;                // RLIMIT_NOFILE of the program; 0: as inherited
    bool slow_nonblocking_output = false;    // run_detached with a pipe or pseudo_terminal, or Terminal with
                                             // terminal: standard output non-blocking (O_NONBLOCK on the
                                             // open file that the program shares, as a parent may leave it),
                                             // a pipe as small as it can be, nothing read until the program
                                             // sleeps or ends, and run_detached reads a little at a time
};

struct Outcome {
    std::string standard_output;  // bytes on standard output (for StandardOutput::terminal: the screen)
    std::string standard_error;   // bytes on standard error, always collected through a pipe
    bool exited = false;          // false when a signal ended the program or it had to be killed
    int exit_status = -1;         // the exit code when exited, else the number of the signal
};

using Milliseconds = pty_reading::Milliseconds;
// How long the runner waits, unless a test says otherwise, for what must come.
inline constexpr Milliseconds generous = pty_reading::generous;

// Runs the program in a new session, so that it has no controlling terminal; standard input is
// /dev/null. Kills it when it has not ended within timeout.
Outcome run_detached(const Run& run, Milliseconds timeout = generous);

// The program started on a fresh pseudo-terminal that is its controlling terminal, as a shell starts
// a foreground job: in a process group of its own under a session leader that waits for it, that group
// the terminal's foreground group. Core dumps are off, so that SIGQUIT leaves no file behind.
class Terminal {
public:
    explicit Terminal(const Run& run);
    ~Terminal();
    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // What the program has put on the terminal, as far as it has arrived.
    const std::string& screen();
    // Everything the program has put on the terminal until now, all of it arrived: for a program that
    // writes nothing more for the moment (it waits for a key, is stopped or has ended). While the
    // screen is stalled, only what has been read.
    const std::string& settled_screen();
    // True once text is on the screen, at or after byte from of it; false when it is not there within
    // timeout.
    bool wait_for_text(std::string_view text, Milliseconds timeout = generous, std::size_t from = 0);
    // True once the terminal has left canonical input (the program is in its raw key wait); false when
    // it has not within timeout, or the program has ended.
    bool wait_for_raw_input(Milliseconds timeout = generous);
    // The terminal's current attributes, and those it had before the program started.
    termios attributes() const;
    const termios& attributes_at_start() const { return attributes_at_start_; }
    // Types bytes on the terminal's keyboard.
    void send(std::string_view keys);
    // Gives the terminal a new size, as a terminal window resized does (SIGWINCH to the program).
    void resize(int columns, int rows);
    // Sends a signal to the program, as kill(1) from another terminal would.
    void signal(int number);
    // As a shell's fg: the terminal's foreground becomes the program's group, which is continued.
    void to_foreground();
    // As a shell's bg after a stop: the leader's own group takes the terminal's foreground, and the
    // program's group is continued.
    void to_background();
    // While stalled, the screen is not read, as a pane that has stopped reading: once the terminal's
    // buffer is full, the program's writes find no room.
    void stall(bool stalled) { stalled_ = stalled; }
    // True once the program is stopped; false when it is not within timeout.
    bool wait_until_stopped(Milliseconds timeout = generous);
    // True once no signal waits to be delivered to the program; false when one still does after timeout.
    bool wait_until_no_signal_pending(Milliseconds timeout = generous);
    // After the program has ended: what it left unread in the terminal's input queue, all that was
    // typed having arrived.
    std::string queued_input();
    // After the program has ended: what a program that reads lines gets from the terminal's input
    // queue with one read, in the attributes the terminal has now; empty when no line has come within
    // the generous deadline.
    std::string queued_line();
    // Hangs the terminal up: its master side closes, so the screen reads no more.
    void hang_up();
    // Waits for the program to end (killing it after timeout) and collects what it left.
    Outcome finish(Milliseconds timeout = generous);

private:
    void pump(int wait_ms);
    void order(char what);

    StandardOutput output_;
    int master_ = -1;
    int slave_ = -1;
    int marker_slave_ = -1;  // the slave side once more, for the end marker of settled_screen
    int output_read_ = -1;  // parent side of a file or pipe standard output
    int error_read_ = -1;
    pid_t child_ = -1;      // the session leader
    pid_t job_ = -1;        // the program
    int status_read_ = -1;  // the leader reports the program's pid, then its wait status
    int control_ = -1;      // orders to the leader (to_foreground, to_background), and its replies
    bool stalled_ = false;
    bool reaped_ = false;
    int wait_status_ = 0;
    termios attributes_at_start_{};
    std::string screen_;
    std::string output_bytes_;
    std::string error_bytes_;
};

}  // namespace e2e
