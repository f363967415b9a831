// Console input over the controlling terminal, which controlling_terminal.h holds: "CONIN$" is its
// descriptor, mode 0 is a hold of it in raw input, and records are the keys read from it.
#include "platform/console_input.h"

#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/code_page.h"
#include "platform/posix/controlling_terminal.h"
#include "platform/posix/posix_handle.h"
#include "platform/posix/terminal_key_reader.h"

namespace {

std::uint32_t mode_of(const termios& attributes) {
    std::uint32_t mode = 0;
    if (attributes.c_lflag & ICANON) mode |= platform::ENABLE_LINE_INPUT;
    if (attributes.c_lflag & ECHO) mode |= platform::ENABLE_ECHO_INPUT;
    if (attributes.c_lflag & ISIG) mode |= platform::ENABLE_PROCESSED_INPUT;
    return mode;
}

bool is_terminal(platform::Handle handle) {
    const int descriptor = platform_posix::terminal_descriptor_if_open();
    return descriptor >= 0 && handle == platform_posix::handle_of(descriptor);
}

}  // namespace

namespace platform {

Handle CreateFileA(const char* name, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) {
    if (std::strcmp(name, "CONIN$") != 0) return INVALID_HANDLE_VALUE;
    const int descriptor = platform_posix::terminal_descriptor();
    return descriptor < 0 ? INVALID_HANDLE_VALUE : platform_posix::handle_of(descriptor);
}

bool GetConsoleMode(Handle console, std::uint32_t* mode) {
    termios attributes;
    if (!is_terminal(console) || tcgetattr(platform_posix::descriptor_of(console), &attributes) != 0) return false;
    *mode = mode_of(attributes);
    return true;
}

// Mode 0 holds the terminal in raw input. While it is held, a nonzero mode, or the mode the
// attributes found stand for, puts those attributes back exactly, so that a terminal that already
// read as mode 0 is restored all the same.
bool SetConsoleMode(Handle console, std::uint32_t mode) {
    if (!is_terminal(console)) return false;
    const termios* found = platform_posix::attributes_found();
    if (found != nullptr && (mode != 0 || mode_of(*found) == 0)) return platform_posix::release_terminal();
    if (mode != 0) return false;  // no raw input to end, and no other mode is offered
    return found != nullptr || platform_posix::hold_terminal({}, {});
}

// A resize or a continue asks for nothing here: a console in mode 0 reports no buffer-size records.
bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    if (!is_terminal(console)) return false;
    if (length == 0) return false;  // as on Windows: a read of no records fails
    const bool utf8 = GetACP() == 65001;
    platform_posix::KeyRead outcome;
    do {
        outcome = platform_posix::read_terminal_key(records[0], utf8);
    } while (outcome == platform_posix::KeyRead::redraw);
    if (outcome == platform_posix::KeyRead::failed) return false;
    *read = 1;
    return true;
}

bool CloseHandle(Handle object) {
    if (!platform_posix::is_descriptor(object)) return false;
    if (is_terminal(object)) {
        platform_posix::close_terminal();
        return true;
    }
    return close(platform_posix::descriptor_of(object)) == 0;
}

}  // namespace platform
