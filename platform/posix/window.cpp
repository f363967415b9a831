// Window services over the controlling terminal: the message box is drawn on /dev/tty below what is
// on the screen and closed with Enter, Space or Esc. Without a controlling terminal it is written to
// standard output instead.
#include "platform/window.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/posix/full_write.h"
#include "platform/posix/terminal_box.h"
#include "platform/posix/terminal_hold.h"

namespace {

constexpr int IDOK = 1;

// Without a terminal: the caption and the text on standard output, each followed by a line feed,
// written from where they are, so that no memory is needed.
void write_box_as_text(const char* text, const char* caption) {
    for (const char* piece : {caption, "\n", text, "\n"}) {
        std::size_t written = 0;
        platform_posix::write_fully(1, piece, std::strlen(piece), &written);
    }
}

winsize terminal_size(int descriptor) {
    winsize size{};
    if (ioctl(descriptor, TIOCGWINSZ, &size) != 0) size = {};
    if (size.ws_col == 0) size.ws_col = 80;
    if (size.ws_row == 0) size.ws_row = 24;
    return size;
}

// What puts the box on the terminal and what takes it away again, kept for as long as the box is up
// so that a signal can take it away and a continue put it back.
std::string box_shown;
std::string box_hidden;

// A box that fits below the cursor's line goes there: the cursor goes down as many lines as the box
// has, which scrolls the screen where it must, and back up, so that the place of the text before the
// box can be saved and the box drawn in the room made for it. Taking it away clears from the line
// after that place down and puts the cursor back where it was. A box taller than the screen goes on
// the alternate screen, below the cursor as well for a terminal that has none.
void prepare_box(const std::vector<std::string>& box, int rows) {
    const std::string lines = std::to_string(box.size());
    if (box.size() < static_cast<std::size_t>(rows)) {
        box_shown = "\x1b[?25l";
        for (std::size_t i = 0; i < box.size(); ++i) box_shown += "\x1b" "D";
        box_shown += "\x1b[" + lines + "A\x1b" "7";
        box_hidden = "\x1b" "8\r\n\x1b[J\x1b" "8\x1b[?25h";
    } else {
        box_shown = "\x1b[?25l\x1b[?1049h";
        box_hidden = "\x1b[?1049l\x1b[?25h";
    }
    for (const std::string& line : box) box_shown += "\r\n" + line;
}

bool closes_box(const platform::InputRecord& record) {
    if (record.EventType != platform::KEY_EVENT) return false;
    if (record.KeyEvent.dwControlKeyState & (platform::LEFT_ALT_PRESSED | platform::RIGHT_ALT_PRESSED)) return false;
    const char key = record.KeyEvent.AsciiChar;
    return key == '\r' || key == '\n' || key == ' ' || key == '\x1b';
}

// Reads keys until one closes the box, or the terminal can no longer be read; the box is closed
// then too.
void wait_for_close(int descriptor) {
    platform_posix::HeldKeyBytes held;
    platform::InputRecord record{};
    while (platform_posix::read_key_record(descriptor, held, record))
        if (closes_box(record)) return;
}

}  // namespace

namespace platform {

Handle GetActiveWindow() { return 0; }

int MessageBoxA(Handle, const char* text, const char* caption, std::uint32_t style) {
    const int descriptor = open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios found{};
    bool shown = false;
    if (descriptor >= 0 && tcgetattr(descriptor, &found) == 0) {
        const winsize size = terminal_size(descriptor);
        prepare_box(platform_posix::draw_box(text, caption, (style & MB_ICONINFORMATION) != 0, size.ws_col),
                    size.ws_row);
        shown = platform_posix::hold_terminal(descriptor, found, box_shown, box_hidden);
    }
    if (shown) {
        wait_for_close(descriptor);
        platform_posix::release_terminal();
    } else {
        write_box_as_text(text, caption);
    }
    if (descriptor >= 0) close(descriptor);
    return IDOK;
}

}  // namespace platform
