// Console input over the controlling terminal.
#include "platform/console_input.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>

#include "platform/posix/posix_handle.h"
#include "platform/posix/terminal_keys.h"

namespace {

// How long the rest of a key's sequence may take to follow an ESC before the ESC counts on its own.
constexpr int sequence_wait_ms = 50;

// Longer than any key's sequence; a sequence that fills it is decoded as far as it goes.
constexpr std::size_t input_capacity = 64;

struct Terminal {
    std::optional<termios> saved;  // the attributes from before raw input, while raw input is on
    unsigned char input[input_capacity];
    std::size_t held = 0;          // bytes read from the terminal and not yet decoded
};

std::map<platform::Handle, Terminal> terminals;

Terminal* terminal_of(platform::Handle handle) {
    const auto found = terminals.find(handle);
    return found == terminals.end() ? nullptr : &found->second;
}

std::uint32_t mode_of(const termios& attributes) {
    std::uint32_t mode = 0;
    if (attributes.c_lflag & ICANON) mode |= platform::ENABLE_LINE_INPUT;
    if (attributes.c_lflag & ECHO) mode |= platform::ENABLE_ECHO_INPUT;
    if (attributes.c_lflag & ISIG) mode |= platform::ENABLE_PROCESSED_INPUT;
    return mode;
}

// Every byte as typed, one at a time, not echoed, Ctrl+C and Ctrl+S among them; output untouched.
termios raw_input(termios attributes) {
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
    attributes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
    attributes.c_cc[VMIN] = 1;
    attributes.c_cc[VTIME] = 0;
    return attributes;
}

enum ReadOutcome {
    kind_more_bytes,
    kind_nothing_in_time,  // bytes were held and nothing followed them within sequence_wait_ms
    kind_read_failed,      // the end of input, or an error
};

// Adds what the terminal sends to the held bytes: blocks while none are held, else waits at most
// sequence_wait_ms for the rest of a sequence.
ReadOutcome read_more(int descriptor, Terminal& terminal) {
    if (terminal.held > 0) {
        pollfd watched{descriptor, POLLIN, 0};
        int ready;
        do {
            ready = poll(&watched, 1, sequence_wait_ms);
        } while (ready < 0 && errno == EINTR);
        if (ready == 0) return kind_nothing_in_time;
    }
    ssize_t count;
    do {
        count = read(descriptor, terminal.input + terminal.held, input_capacity - terminal.held);
    } while (count < 0 && errno == EINTR);
    if (count <= 0) return kind_read_failed;
    terminal.held += static_cast<std::size_t>(count);
    return kind_more_bytes;
}

}  // namespace

namespace platform {

Handle CreateFileA(const char* name, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    if (std::strcmp(name, "CONIN$") != 0) return INVALID_HANDLE_VALUE;
    const int descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) return INVALID_HANDLE_VALUE;
    const Handle handle = platform_posix::handle_of(descriptor);
    terminals[handle] = Terminal{};
    return handle;
}

bool GetConsoleMode(Handle console, std::uint32_t* mode) {
    termios attributes;
    if (terminal_of(console) == nullptr || tcgetattr(platform_posix::descriptor_of(console), &attributes) != 0)
        return false;
    *mode = mode_of(attributes);
    return true;
}

// Mode 0 saves the terminal's attributes and switches to raw input. While raw input is on, a nonzero
// mode, or the mode the saved attributes stand for, puts the saved attributes back exactly, so that a
// terminal that already read as mode 0 is restored all the same.
bool SetConsoleMode(Handle console, std::uint32_t mode) {
    Terminal* terminal = terminal_of(console);
    if (terminal == nullptr) return false;
    const int descriptor = platform_posix::descriptor_of(console);
    if (terminal->saved && (mode != 0 || mode_of(*terminal->saved) == 0)) {
        if (tcsetattr(descriptor, TCSANOW, &*terminal->saved) != 0) return false;
        terminal->saved.reset();
        return true;
    }
    if (mode != 0) return false;  // no raw input to end, and no other mode is offered
    termios attributes;
    if (tcgetattr(descriptor, &attributes) != 0) return false;
    const termios raw = raw_input(attributes);
    if (tcsetattr(descriptor, TCSANOW, &raw) != 0) return false;
    if (!terminal->saved) terminal->saved = attributes;
    return true;
}

bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    Terminal* terminal = terminal_of(console);
    if (terminal == nullptr) return false;
    if (length == 0) return true;
    const int descriptor = platform_posix::descriptor_of(console);
    for (;;) {
        const bool full = terminal->held == input_capacity;
        platform_posix::TerminalInput input =
            platform_posix::decode_terminal_input(terminal->input, terminal->held, !full);
        if (input.used == 0) {  // nothing held, or the start of a longer sequence
            const ReadOutcome outcome = read_more(descriptor, *terminal);
            if (outcome == kind_read_failed) return false;
            if (outcome == kind_more_bytes) continue;
            input = platform_posix::decode_terminal_input(terminal->input, terminal->held, false);
        }
        records[0] = input.record;
        terminal->held -= input.used;
        std::memmove(terminal->input, terminal->input + input.used, terminal->held);
        *read = 1;
        return true;
    }
}

bool CloseHandle(Handle object) {
    if (!platform_posix::is_descriptor(object)) return false;
    terminals.erase(object);
    return close(platform_posix::descriptor_of(object)) == 0;
}

}  // namespace platform
