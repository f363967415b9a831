#include "platform/posix/terminal_hold.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/terminal_keys.h"

namespace platform_posix {

namespace {

// The terminal while it is held, prepared before the signal handlers can see it; the handlers only
// write bytes and set attributes.
struct HeldTerminal {
    int descriptor;
    termios found;
    termios raw;
    std::string_view shown;
    std::string_view hidden;
};

HeldTerminal held_terminal;

enum HoldState {
    kind_not_held,
    kind_taken,       // raw input on, what the holder shows shown
    kind_given_back,  // held, but the terminal is as it was found: the process stops or stopped
};

volatile sig_atomic_t hold_state = kind_not_held;

constexpr int handled_signals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGALRM, SIGTSTP, SIGCONT};
constexpr std::size_t handled_count = sizeof handled_signals / sizeof handled_signals[0];

struct sigaction actions_before[handled_count];

sigset_t set_of(const int* numbers, std::size_t count) {
    sigset_t set;
    sigemptyset(&set);
    for (std::size_t i = 0; i < count; ++i) sigaddset(&set, numbers[i]);
    return set;
}

void write_to_terminal(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t count = write(held_terminal.descriptor, bytes.data(), bytes.size());
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(count));
    }
}

void give_back() {
    if (hold_state != kind_taken) return;
    write_to_terminal(held_terminal.hidden);
    tcsetattr(held_terminal.descriptor, TCSANOW, &held_terminal.found);
    hold_state = kind_given_back;
}

// Raw input again, and after a stop what the holder shows shown again; only in the foreground, since
// a job continued in the background must leave the terminal to the shell (it is taken up once the
// job is brought back to the foreground, which continues it once more).
void take_up_again() {
    if (hold_state == kind_not_held || tcgetpgrp(held_terminal.descriptor) != getpgrp()) return;
    tcsetattr(held_terminal.descriptor, TCSANOW, &held_terminal.raw);
    if (hold_state == kind_given_back) write_to_terminal(held_terminal.shown);
    hold_state = kind_taken;
}

void set_default_and_raise(int number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(number, &default_action, nullptr);
    raise(number);
    const sigset_t just_this = set_of(&number, 1);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

void on_ending_signal(int number) {
    give_back();
    hold_state = kind_not_held;
    set_default_and_raise(number);
}

void handle(int number);

void on_stop(int number) {
    const int saved_errno = errno;
    give_back();
    // The process stops here and goes on once continued, the continue handler taking the terminal up
    // again. In an orphaned process group (a session leader's own, say) the stop is discarded, and
    // the terminal is taken up again at once.
    set_default_and_raise(number);
    take_up_again();
    handle(SIGTSTP);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    take_up_again();
    errno = saved_errno;
}

// Each handler runs with the other handled signals held off, except that the stop handler lets the
// continue through, which comes while it waits stopped.
void handle(int number) {
    struct sigaction action {};
    action.sa_mask = set_of(handled_signals, handled_count);
    if (number == SIGTSTP) {
        action.sa_handler = on_stop;
        sigdelset(&action.sa_mask, SIGCONT);
    } else if (number == SIGCONT) {
        action.sa_handler = on_continue;
    } else {
        action.sa_handler = on_ending_signal;
    }
    sigaction(number, &action, nullptr);
}

// Handles the signals a held terminal must hear of, blocked meanwhile by the caller.
void install_handlers() {
    for (std::size_t i = 0; i < handled_count; ++i) {
        sigaction(handled_signals[i], nullptr, &actions_before[i]);
        if (actions_before[i].sa_handler != SIG_IGN || handled_signals[i] == SIGCONT) handle(handled_signals[i]);
    }
}

void restore_handlers() {
    for (std::size_t i = 0; i < handled_count; ++i) sigaction(handled_signals[i], &actions_before[i], nullptr);
}

// How long the rest of a key's sequence may take to follow an ESC before the ESC counts on its own.
constexpr int escape_wait_ms = 50;
// How long each further byte of a sequence that has begun may take; a slow link or a loaded machine
// splits sequences, a person does not type the rest of one.
constexpr int sequence_gap_ms = 500;

enum ByteOutcome {
    kind_byte_read,
    kind_nothing_in_time,
    kind_read_failed,  // the end of input, or an error
};

// Reads one byte into held; waits at most timeout_ms for it, or without limit when it is negative.
ByteOutcome read_byte(int descriptor, HeldKeyBytes& held, int timeout_ms) {
    if (timeout_ms >= 0) {
        pollfd watched{descriptor, POLLIN, 0};
        int ready;
        do {
            ready = poll(&watched, 1, timeout_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return kind_nothing_in_time;
    }
    ssize_t count;
    do {
        count = read(descriptor, held.bytes + held.count, 1);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return kind_read_failed;
    ++held.count;
    return kind_byte_read;
}

}  // namespace

termios raw_input(termios attributes) {
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    return attributes;
}

bool hold_terminal(int descriptor, const termios& found, std::string_view shown, std::string_view hidden) {
    const sigset_t handled = set_of(handled_signals, handled_count);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &handled, &mask_before);
    held_terminal = {descriptor, found, raw_input(found), shown, hidden};
    const bool raw = tcsetattr(descriptor, TCSANOW, &held_terminal.raw) == 0;
    if (raw) {
        install_handlers();
        hold_state = kind_taken;
        write_to_terminal(shown);
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return raw;
}

bool release_terminal() {
    const sigset_t handled = set_of(handled_signals, handled_count);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &handled, &mask_before);
    if (hold_state == kind_taken) write_to_terminal(held_terminal.hidden);
    hold_state = kind_not_held;
    const bool restored = tcsetattr(held_terminal.descriptor, TCSANOW, &held_terminal.found) == 0;
    restore_handlers();
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return restored;
}

bool read_key_record(int descriptor, HeldKeyBytes& held, platform::InputRecord& record) {
    constexpr std::size_t capacity = sizeof held.bytes;
    for (;;) {
        TerminalInput input = decode_terminal_input(held.bytes, held.count, held.count < capacity);
        if (input.used == 0) {
            const int timeout_ms = held.count == 0                              ? -1
                                   : sequence_begun(held.bytes, held.count) ? sequence_gap_ms
                                                                            : escape_wait_ms;
            const ByteOutcome outcome = read_byte(descriptor, held, timeout_ms);
            if (outcome == kind_read_failed) return false;
            if (outcome == kind_byte_read) continue;
            input = decode_terminal_input(held.bytes, held.count, false);
        }
        record = input.record;
        held.count -= input.used;
        std::memmove(held.bytes, held.bytes + input.used, held.count);
        return true;
    }
}

}  // namespace platform_posix
