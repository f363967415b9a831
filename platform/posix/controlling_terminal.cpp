#include "platform/posix/controlling_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/posix/full_write.h"

namespace platform_posix {

namespace {

enum class HoldState {
    not_held,
    taken,       // raw input on, shown written
    given_back,  // held, but the terminal is as it was found: the process stops or is stopped
};

// Everything the process keeps of its terminal. The signal handlers read it, and write only bytes
// and attributes; the fields they read are set before they are installed.
struct ControllingTerminal {
    bool opened = false;  // the one attempt to open /dev/tty was made
    int descriptor = -1;
    termios found{};
    termios raw{};
    bool swaps_line_ends = false;  // raw input turns CR into LF and LF into CR, as reading undoes
    char shown[held_text_capacity];
    std::size_t shown_length = 0;
    char hidden[held_text_capacity];
    std::size_t hidden_length = 0;
    unsigned char unread[unread_capacity];
    std::size_t unread_count = 0;
    int wake_read = -1;  // a byte here asks for a redraw; the handlers write into wake_write
    int wake_write = -1;
    struct sigaction replaced[NSIG];
    bool handled[NSIG] = {};
    sigset_t handled_set;
};

ControllingTerminal terminal;
volatile sig_atomic_t hold_state = static_cast<sig_atomic_t>(HoldState::not_held);

HoldState state() { return static_cast<HoldState>(hold_state); }
void set_state(HoldState now) { hold_state = static_cast<sig_atomic_t>(now); }

// Every signal whose default action ends the process, but for SIGKILL and the real-time ones, which
// are numbered from SIGRTMIN to SIGRTMAX.
constexpr int ending_signals[] = {
    SIGHUP,  SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT,   SIGBUS,  SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
    SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,  SIGPWR,  SIGSYS,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Every byte, or false; write_fully calls only write and poll, so the handlers may use it too.
bool write_all(int descriptor, const char* bytes, std::size_t count) {
    std::size_t written = 0;
    write_fully(descriptor, bytes, count, &written);
    return written == count;
}

void ask_for_redraw() {
    const char byte = 1;
    if (write(terminal.wake_write, &byte, 1) < 0) {
        // The pipe is full: a redraw is asked for already.
    }
}

void give_back() {
    if (state() != HoldState::taken) return;
    write_all(terminal.descriptor, terminal.hidden, terminal.hidden_length);
    tcsetattr(terminal.descriptor, TCSANOW, &terminal.found);
    set_state(HoldState::given_back);
}

// Raw input again and, after a stop, what the holder shows; only in the foreground, since a job
// continued in the background must leave the terminal to the shell (it is taken up once the job is
// brought back to the foreground, which continues it once more).
void take_up_again() {
    if (state() == HoldState::not_held || tcgetpgrp(terminal.descriptor) != getpgrp()) return;
    tcsetattr(terminal.descriptor, TCSANOW, &terminal.raw);
    if (state() == HoldState::given_back) {
        write_all(terminal.descriptor, terminal.shown, terminal.shown_length);
        set_state(HoldState::taken);
        ask_for_redraw();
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

// The stop comes with the continue held off, and the stop signal is blocked again before the
// terminal is taken up, so that no second stop can catch the terminal raw: one that comes before is
// merged with this one, one that comes after waits for the handler to end.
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
    take_up_again();
    errno = saved_errno;
}

void on_resize(int) {
    const int saved_errno = errno;
    ask_for_redraw();
    errno = saved_errno;
}

// Each handler runs with every handled signal held off, and SIGTTOU too, so that putting the
// attributes back is never itself stopped.
void install(int number) {
    struct sigaction action {};
    action.sa_mask = terminal.handled_set;
    sigaddset(&action.sa_mask, SIGTTOU);
    action.sa_handler = number == SIGTSTP ? on_stop : number == SIGCONT ? on_continue
                        : number == SIGWINCH ? on_resize : on_ending_signal;
    sigaction(number, &action, nullptr);
}

// Handles number unless the process ignores it; the stop, the continue and the resize always.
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

void close_wake_pipe() {
    for (int* end : {&terminal.wake_read, &terminal.wake_write}) {
        if (*end >= 0) close(*end);
        *end = -1;
    }
}

}  // namespace

int terminal_descriptor() {
    if (!terminal.opened) {
        terminal.opened = true;
        terminal.descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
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
    int wake[2];
    if (pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) return false;

    const sigset_t all = every_signal();
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &all, &mask_before);
    terminal.found = found;
    terminal.swaps_line_ends = (found.c_iflag & ICRNL) != 0 && (found.c_iflag & IGNCR) == 0;
    terminal.raw = raw_input(found, terminal.swaps_line_ends);
    terminal.shown_length = shown.copy(terminal.shown, held_text_capacity);
    terminal.hidden_length = hidden.copy(terminal.hidden, held_text_capacity);
    terminal.wake_read = wake[0];
    terminal.wake_write = wake[1];
    const bool raw = tcsetattr(descriptor, TCSANOW, &terminal.raw) == 0;
    if (raw) {
        install_handlers();
        set_state(HoldState::taken);
        write_all(descriptor, terminal.shown, terminal.shown_length);
    } else {
        close_wake_pipe();
    }
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
    return raw;
}

bool release_terminal() {
    if (state() == HoldState::not_held) return false;
    const sigset_t all = every_signal();
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &all, &mask_before);
    if (state() == HoldState::taken) write_all(terminal.descriptor, terminal.hidden, terminal.hidden_length);
    set_state(HoldState::not_held);
    const bool restored = tcsetattr(terminal.descriptor, TCSANOW, &terminal.found) == 0;
    restore_handlers();
    close_wake_pipe();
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
    pollfd watched[2] = {{terminal.descriptor, POLLIN, 0}, {terminal.wake_read, POLLIN, 0}};
    int ready;
    do {
        ready = poll(watched, 2, timeout_ms);
    } while (ready < 0 && errno == EINTR);
    if (ready < 0) return TerminalWait::failed;
    if (ready == 0) return TerminalWait::nothing_in_time;
    if (watched[1].revents & POLLIN) {
        char drained[64];
        while (read(terminal.wake_read, drained, sizeof drained) > 0) {
        }
        return TerminalWait::redraw;
    }
    unsigned char byte;
    ssize_t count;
    do {
        count = read(terminal.descriptor, &byte, 1);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return TerminalWait::failed;
    terminal.unread[terminal.unread_count++] = as_typed(byte);
    return TerminalWait::byte_read;
}

bool write_to_terminal(const char* bytes, std::size_t count) { return write_all(terminal.descriptor, bytes, count); }

TerminalSize terminal_size() {
    winsize size{};
    if (terminal.descriptor < 0 || ioctl(terminal.descriptor, TIOCGWINSZ, &size) != 0) size = {};
    return {size.ws_col == 0 ? 80 : size.ws_col, size.ws_row == 0 ? 24 : size.ws_row};
}

}  // namespace platform_posix
