// The message box as the POSIX stand-in draws it on a terminal, line by line.
#pragma once

#include <string>
#include <vector>

namespace platform_posix {

// The lines of the box, without line ends, for a terminal of the given width in columns:
//   +- caption ----------+
//   |                    |
//   |  (i)  text         |
//   |                    |
//   |       [ OK ]       |
//   +--------------------+
// No wider than columns unless the caption and the button alone need more. The text goes on in the
// next line at a line feed and where it would pass the right margin; every control byte of the
// ANSI code page (C0, DEL, and C1 where the code page has no character there) is drawn visibly, as
// ^X or M-^X, so that no byte of the text acts on the terminal.
std::vector<std::string> draw_box(const char* text, const char* caption, bool information, int columns);

}  // namespace platform_posix
