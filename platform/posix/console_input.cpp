// Console input over the controlling terminal.
#include "platform/console_input.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <map>
#include <optional>

#include "platform/posix/posix_handle.h"
#include "platform/posix/terminal_hold.h"

namespace {

struct Terminal {
    std::optional<termios> saved;  // the attributes from before raw input, while raw input is on
    platform_posix::HeldKeyBytes held;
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
        terminal->saved.reset();
        return platform_posix::release_terminal();
    }
    if (mode != 0) return false;  // no raw input to end, and no other mode is offered
    if (terminal->saved) return true;  // raw input is on already
    termios attributes;
    if (tcgetattr(descriptor, &attributes) != 0) return false;
    if (!platform_posix::hold_terminal(descriptor, attributes, {}, {})) return false;
    terminal->saved = attributes;
    return true;
}

bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    Terminal* terminal = terminal_of(console);
    if (terminal == nullptr) return false;
    if (length == 0) return false;  // as on Windows: a read of no records fails
    if (!platform_posix::read_key_record(platform_posix::descriptor_of(console), terminal->held, records[0]))
        return false;
    *read = 1;
    return true;
}

bool CloseHandle(Handle object) {
    if (!platform_posix::is_descriptor(object)) return false;
    terminals.erase(object);
    return close(platform_posix::descriptor_of(object)) == 0;
}

}  // namespace platform
