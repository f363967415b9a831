#include "platform/posix/controlling_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>


namespace platform_posix {

namespace {

enum class HoldState {
    not_held,
    taken,       // in the foreground: raw input on, shown written
    given_back,  // held, but the terminal is as it was found: the process is stopped, or in the background
};

// Everything the process keeps of its terminal. The signal handlers read it, and write only bytes
// and attributes; the fields they read are set before they are installed.
struct ControllingTerminal {
    bool opened = false;  // the one attempt to open /dev/tty was made
    int descriptor = -1;  // non-blocking: the process waits for the terminal only in a poll
    termios found{};
    termios raw{};
    bool swaps_line_ends = false;  // raw input turns CR into LF and LF into CR, as reading undoes
    char shown[held_text_capacity];
    std::size_t shown_length = 0;
    char hidden[held_text_capacity];
    std::size_t hidden_length = 0;
    unsigned char unread[unread_capacity];
    std::size_t unread_count = 0;
    struct sigaction replaced[NSIG];
    bool handled[NSIG] = {};
    sigset_t handled_set;
};

ControllingTerminal terminal;
volatile sig_atomic_t hold_state = static_cast<sig_atomic_t>(HoldState::not_held);
volatile sig_atomic_t redraw_asked = 0;  // resized, or taken up again after a stop, since the last wait said so
volatile sig_atomic_t continues = 0;     // how many continues the handler has seen

HoldState state() { return static_cast<HoldState>(hold_state); }
void set_state(HoldState now) { hold_state = static_cast<sig_atomic_t>(now); }

// The longest a write waits for room while the handled signals are held off (in the handlers, and
// while the hold begins or ends): the terminal may read nothing at all, and the process must still
// stop or end by its signal at once.
constexpr int bounded_write_ms = 500;

// Every signal whose default action ends the process, but for SIGKILL and the real-time ones, which
// are numbered from SIGRTMIN to SIGRTMAX. The two real-time signals below SIGRTMIN are the C
// library's own, for its threads: it lets no program handle them, and they are not taken over.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// A point on the monotonic clock that a wait may not pass, or none.
struct Deadline {
    bool none;
    timespec at;
};

Deadline deadline_in(int ms) {
    if (ms < 0) return {true, {}};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += ms / 1000;
    now.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    if (now.tv_nsec >= 1000000000L) {
        now.tv_sec += 1;
        now.tv_nsec -= 1000000000L;
    }
    return {false, now};
}

// The time left until deadline for ppoll, in left: null without a deadline, zero once it has passed.
const timespec* time_left(const Deadline& deadline, timespec& left) {
    if (deadline.none) return nullptr;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    left = {deadline.at.tv_sec - now.tv_sec, deadline.at.tv_nsec - now.tv_nsec};
    if (left.tv_nsec < 0) {
        left.tv_sec -= 1;
        left.tv_nsec += 1000000000L;
    }
    if (left.tv_sec < 0) left = {0, 0};
    return &left;
}

// Writes bytes to the terminal while it stays taken, waiting for room at most wait_ms in all (without
// limit when negative). The handled signals are held off only around each write, which never waits,
// and come in while the poll waits: a stop or an end is never kept waiting by the terminal, and once
// one has given the terminal back, nothing more is written. True when every byte was written.
// It calls only async-signal-safe functions, so the handlers use it too.
bool write_while_taken(const char* bytes, std::size_t count, int wait_ms) {
    const Deadline deadline = deadline_in(wait_ms);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &terminal.handled_set, &mask_before);
    std::size_t done = 0;
    while (done < count && state() == HoldState::taken) {
        const ssize_t written = write(terminal.descriptor, bytes + done, count - done);
        if (written > 0) {
            done += static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) break;
        pollfd watched{terminal.descriptor, POLLOUT, 0};
        timespec left;
        const int ready = ppoll(&watched, 1, time_left(deadline, left), &mask_before);
        if (ready == 0 || (ready < 0 && errno != EINTR)) break;
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return done == count;
}

bool in_foreground() { return tcgetpgrp(terminal.descriptor) == getpgrp(); }

void give_back() {
    if (state() != HoldState::taken) return;
    write_while_taken(terminal.hidden, terminal.hidden_length, bounded_write_ms);
    tcsetattr(terminal.descriptor, TCSANOW, &terminal.found);
    set_state(HoldState::given_back);
}

// Raw input again (a shell may have put its own attributes in place while the process was stopped)
// and, when the terminal was given back, what the holder shows, with a redraw asked for. Only in the
// foreground: a job continued in the background leaves the terminal to the shell, and takes it once
// it is brought back to the foreground, which continues it once more.
void take_up_again() {
    if (state() == HoldState::not_held || !in_foreground()) return;
    if (tcsetattr(terminal.descriptor, TCSANOW, &terminal.raw) != 0) return;
    if (state() == HoldState::given_back) {
        set_state(HoldState::taken);
        write_while_taken(terminal.shown, terminal.shown_length, bounded_write_ms);
        redraw_asked = 1;
    }
}

sigset_t just(int number) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, number);
    return set;
}

// Lets the signal act as it does by default, at once: the process ends, or stops and goes on here.
void act_by_default(int number) {
    struct sigaction default_action {};
    default_action.sa_handler = SIG_DFL;
    sigaction(number, &default_action, nullptr);
    raise(number);
    const sigset_t only = just(number);
    sigset_t before;
    sigprocmask(SIG_UNBLOCK, &only, &before);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

void on_ending_signal(int number) {
    give_back();
    set_state(HoldState::not_held);
    act_by_default(number);
}

void install(int number);

// SIGTSTP, and SIGTTIN and SIGTTOU as well: a job stopped with the terminal raw would leave the
// shell a terminal it cannot use. The stop comes with the continue held off, and the stop signal is
// blocked again before the terminal is taken up, so that no second stop can catch the terminal raw:
// one that comes before is merged with this one, one that comes after waits for the handler to end.
void on_stop(int number) {
    const int saved_errno = errno;
    give_back();
    act_by_default(number);
    install(number);
    take_up_again();
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    continues = continues + 1;
    take_up_again();
    errno = saved_errno;
}

void on_resize(int) { redraw_asked = 1; }

bool is_stop(int number) { return number == SIGTSTP || number == SIGTTIN || number == SIGTTOU; }

// Each handler runs with every handled signal held off, and SIGTTOU too, so that putting the
// attributes back is never itself stopped.
void install(int number) {
    struct sigaction action {};
    action.sa_mask = terminal.handled_set;
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_handler = is_stop(number) ? on_stop : number == SIGCONT ? on_continue
                        : number == SIGWINCH ? on_resize : on_ending_signal;
    sigaction(number, &action, nullptr);
}

// Handles number unless the process ignores it; the continue and the resize always.
void take_over(int number, bool always) {
    if (sigaction(number, nullptr, &terminal.replaced[number]) != 0) return;  // one the C library keeps
    if (!always && terminal.replaced[number].sa_handler == SIG_IGN) return;
    terminal.handled[number] = true;
    sigaddset(&terminal.handled_set, number);
}

template <typename Each>
void for_each_signal(const Each& each) {
    for (const int number : ending_signals) each(number, false);
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) each(number, false);
    each(SIGTSTP, false);
    each(SIGTTIN, false);
    each(SIGTTOU, false);
    each(SIGCONT, true);
    each(SIGWINCH, true);
}

void install_handlers() {
    sigemptyset(&terminal.handled_set);
    for (bool& handled : terminal.handled) handled = false;
    for_each_signal(take_over);
    for (int number = 1; number < NSIG; ++number)
        if (terminal.handled[number]) install(number);
}

void restore_handlers() {
    for (int number = 1; number < NSIG; ++number)
        if (terminal.handled[number]) sigaction(number, &terminal.replaced[number], nullptr);
}

sigset_t every_signal() {
    sigset_t all;
    sigfillset(&all);
    return all;
}

// Held, with the terminal given back: stops the process group with SIGTTOU, as changing the terminal
// from the background would, until it is continued in the foreground and takes the terminal up again
// there (a continue in the background stops it once more). False when it cannot: the process ignores
// SIGTTOU, the kernel discards the stop (an orphaned process group), or the terminal takes no raw
// input.
bool await_foreground() {
    while (state() == HoldState::given_back) {
        if (in_foreground()) {
            const sigset_t all = every_signal();
            sigset_t mask_before;
            sigprocmask(SIG_BLOCK, &all, &mask_before);
            take_up_again();
            sigprocmask(SIG_SETMASK, &mask_before, nullptr);
            if (state() != HoldState::taken) return false;
        } else {
            const sig_atomic_t seen = continues;
            if (!terminal.handled[SIGTTOU] || kill(0, SIGTTOU) != 0 || continues == seen) return false;
        }
    }
    return state() == HoldState::taken;
}

// Raw input, keeping the translation of CR into LF where the attributes found make it (and LF into CR
// then, so that reading can tell the two apart): bytes still queued at the release are then what the
// next reader would have got.
termios raw_input(const termios& found, bool swap) {
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    if (swap) raw.c_iflag |= ICRNL | INLCR;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

unsigned char as_typed(unsigned char byte) {
    if (!terminal.swaps_line_ends) return byte;
    return byte == '\n' ? '\r' : byte == '\r' ? '\n' : byte;
}

// A shell without job control starts an asynchronous list (`argcon x &` in a script, or in a subshell
// of an interactive shell) with SIGINT and SIGQUIT ignored, in the process group of the job it runs
// in. That group may lose the terminal's foreground at any moment, without a signal, when the job
// ends; the shell then takes the attributes of that moment for its own, before any watch of ours
// could put them back. So such a process never takes the terminal: it has none. A hold gives back
// every action it replaces, so the two are still those the process started with.
bool started_as_asynchronous_list() {
    struct sigaction interrupt {};
    struct sigaction quit {};
    return sigaction(SIGINT, nullptr, &interrupt) == 0 && sigaction(SIGQUIT, nullptr, &quit) == 0 &&
           interrupt.sa_handler == SIG_IGN && quit.sa_handler == SIG_IGN;
}

}  // namespace

int terminal_descriptor() {
    if (!terminal.opened) {
        terminal.opened = true;
        terminal.descriptor = started_as_asynchronous_list()
                                  ? -1
                                  : open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    }
    return terminal.descriptor;
}

int terminal_descriptor_if_open() { return terminal.descriptor; }

void close_terminal() {
    if (state() != HoldState::not_held) release_terminal();
    if (terminal.descriptor >= 0) close(terminal.descriptor);
    terminal.descriptor = -1;
    terminal.opened = false;
    terminal.unread_count = 0;
}

bool hold_terminal(std::string_view shown, std::string_view hidden) {
    if (state() != HoldState::not_held || shown.size() > held_text_capacity || hidden.size() > held_text_capacity)
        return false;
    const int descriptor = terminal_descriptor();
    termios found;
    if (descriptor < 0 || tcgetattr(descriptor, &found) != 0) return false;

    const sigset_t all = every_signal();
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &all, &mask_before);
    terminal.found = found;
    terminal.swaps_line_ends = (found.c_iflag & ICRNL) != 0 && (found.c_iflag & IGNCR) == 0;
    terminal.raw = raw_input(found, terminal.swaps_line_ends);
    terminal.shown_length = shown.copy(terminal.shown, held_text_capacity);
    terminal.hidden_length = hidden.copy(terminal.hidden, held_text_capacity);
    install_handlers();
    set_state(HoldState::given_back);
    take_up_again();
    const bool background = state() == HoldState::given_back && !in_foreground();
    if (state() == HoldState::given_back && !background) {  // the terminal takes no raw input
        restore_handlers();
        set_state(HoldState::not_held);
    }
    redraw_asked = 0;
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    if (background && !await_foreground()) {
        release_terminal();
        return false;
    }
    return state() != HoldState::not_held;
}

bool release_terminal() {
    if (state() == HoldState::not_held) return false;
    const sigset_t all = every_signal();
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &all, &mask_before);
    // Given back, the terminal is as it was found, and may be the shell's again: it is left alone.
    const bool taken = state() == HoldState::taken;
    write_while_taken(terminal.hidden, terminal.hidden_length, bounded_write_ms);
    set_state(HoldState::not_held);
    const bool restored = !taken || tcsetattr(terminal.descriptor, TCSANOW, &terminal.found) == 0;
    restore_handlers();
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return restored;
}

const termios* attributes_found() { return state() == HoldState::not_held ? nullptr : &terminal.found; }

UnreadBytes unread_terminal_bytes() { return {terminal.unread, terminal.unread_count}; }

void give_out_terminal_bytes(std::size_t count) {
    if (count > terminal.unread_count) count = terminal.unread_count;
    terminal.unread_count -= count;
    std::memmove(terminal.unread, terminal.unread + count, terminal.unread_count);
}

TerminalWait wait_for_terminal_byte(int timeout_ms) {
    if (terminal.descriptor < 0 || terminal.unread_count == unread_capacity) return TerminalWait::failed;
    const Deadline deadline = deadline_in(timeout_ms);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &terminal.handled_set, &mask_before);
    TerminalWait outcome = TerminalWait::failed;
    for (;;) {
        if (state() == HoldState::given_back) {
            sigprocmask(SIG_SETMASK, &mask_before, nullptr);
            const bool taken = await_foreground();
            sigprocmask(SIG_BLOCK, &terminal.handled_set, nullptr);
            if (!taken) break;
        }
        if (state() != HoldState::taken) break;  // nothing held: the terminal is not in raw input
        // A byte that has come is taken before a redraw, so that no storm of resizes keeps a key out;
        // a wait with a limit, for the rest of a key, runs to its end.
        const bool redraw = timeout_ms < 0 && redraw_asked;
        pollfd watched{terminal.descriptor, POLLIN, 0};
        timespec left;
        const timespec now_only{0, 0};
        const int ready = ppoll(&watched, 1, redraw ? &now_only : time_left(deadline, left), &mask_before);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) break;
        if (ready == 0) {
            if (redraw) redraw_asked = 0;
            outcome = redraw ? TerminalWait::redraw : TerminalWait::nothing_in_time;
            break;
        }
        unsigned char byte;
        const ssize_t count = read(terminal.descriptor, &byte, 1);
        if (count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;  // another reader took it
        if (count <= 0) break;
        terminal.unread[terminal.unread_count++] = as_typed(byte);
        outcome = TerminalWait::byte_read;
        break;
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return outcome;
}

bool write_to_terminal(const char* bytes, std::size_t count) { return write_while_taken(bytes, count, -1); }

TerminalSize terminal_size() {
    winsize size{};
    if (terminal.descriptor < 0 || ioctl(terminal.descriptor, TIOCGWINSZ, &size) != 0) size = {};
    return {size.ws_col == 0 ? 80 : size.ws_col, size.ws_row == 0 ? 24 : size.ws_row};
}

}  // namespace platform_posix
