// Window services over the controlling terminal: the message box is drawn on the terminal's
// alternate screen, so that what the screen showed before is there again, untouched, once the box
// has closed, and is drawn again for the new size when the terminal is resized. Enter, Space or Esc
// closes it. Without a controlling terminal its caption and text are written to standard output
// instead: exactly as they are, or, where standard output is a terminal too, as the box draws them.
#include "platform/window.h"

#include <unistd.h>

#include <cstring>
#include <string_view>

#include "platform/code_page.h"
#include "platform/standard_output.h"
#include "platform/posix/code_page_rules.h"
#include "platform/posix/controlling_terminal.h"
#include "platform/posix/terminal_box.h"
#include "platform/posix/terminal_key_reader.h"

namespace {

constexpr int IDOK = 1;

// The alternate screen with the cursor hidden, and the screen from before with the cursor shown.
constexpr std::string_view box_shown = "\x1b[?1049h\x1b[?25l";
constexpr std::string_view box_hidden = "\x1b[?1049l\x1b[?25h";

void to_terminal(void*, const char* bytes, std::size_t count) { platform_posix::write_to_terminal(bytes, count); }

void draw(const char* text, const char* caption, bool information) {
    platform_posix::load_character_locale();
    const platform_posix::TerminalSize size = platform_posix::terminal_size();
    platform_posix::draw_box({text, caption, information, size.columns, size.rows}, {nullptr, to_terminal});
}

// Enter and Space close the box as its button's keys; Esc closes it with Alt too, which is how two
// Esc presses in quick succession arrive.
bool closes_box(const platform::InputRecord& record) {
    if (record.EventType != platform::KEY_EVENT) return false;
    const char key = record.KeyEvent.AsciiChar;
    if (key == '\x1b') return true;
    if (record.KeyEvent.dwControlKeyState & (platform::LEFT_ALT_PRESSED | platform::RIGHT_ALT_PRESSED)) return false;
    return key == '\r' || key == '\n' || key == ' ';
}

// Shows the box until a key closes it or the terminal can no longer be read (the box counts as
// closed then too).
void show_until_closed(const char* text, const char* caption, bool information) {
    const bool utf8 = platform::GetACP() == 65001;
    draw(text, caption, information);
    platform::InputRecord record{};
    for (;;) {
        const platform_posix::KeyRead read = platform_posix::read_terminal_key(record, utf8);
        if (read == platform_posix::KeyRead::failed) return;
        if (read == platform_posix::KeyRead::redraw) draw(text, caption, information);
        else if (closes_box(record)) return;
    }
}

void write_out(const char* bytes, std::size_t count) {
    const platform::Handle output = platform::GetStdHandle(platform::STD_OUTPUT_HANDLE);
    while (count > 0) {
        std::uint32_t written = 0;
        const auto piece = static_cast<std::uint32_t>(count < 0x40000000 ? count : 0x40000000);
        if (!platform::WriteFile(output, bytes, piece, &written) || written == 0) return;
        bytes += written;
        count -= written;
    }
}

void to_standard_output(void*, const char* bytes, std::size_t count) { write_out(bytes, count); }

// A line of standard output; on a terminal each character as the box draws it.
void write_line_out(const char* text, bool on_terminal) {
    if (on_terminal) platform_posix::write_visibly(text, {nullptr, to_standard_output});
    else write_out(text, std::strlen(text));
    write_out("\n", 1);
}

}  // namespace

namespace platform {

Handle GetActiveWindow() { return 0; }

int MessageBoxA(Handle, const char* text, const char* caption, std::uint32_t style) {
    if (platform_posix::hold_terminal(box_shown, box_hidden)) {
        show_until_closed(text, caption, (style & MB_ICONINFORMATION) != 0);
        platform_posix::release_terminal();
    } else {
        const bool on_terminal = isatty(STDOUT_FILENO) == 1;
        if (on_terminal) platform_posix::load_character_locale();
        write_line_out(caption, on_terminal);
        write_line_out(text, on_terminal);
    }
    return IDOK;
}

}  // namespace platform
