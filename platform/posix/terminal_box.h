// The message box as the POSIX stand-in draws it on a terminal screen. Pure: it reads its request
// and hands bytes to its sink, allocates nothing and changes nothing else in the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform_posix {

struct BoxRequest {
    const char* text;
    const char* caption;
    bool information;        // the information mark before the text
    std::uint32_t code_page; // the ANSI code page the text and caption are in
    int columns;             // the screen's size
    int rows;
};

// Where the drawn bytes go, in pieces, each piece whole escape sequences and whole characters.
struct BoxSink {
    void* context;
    void (*take)(void* context, const char* bytes, std::size_t count);
};

// Clears the screen and draws the box centred on it, each row placed by a cursor position sequence:
//   +- caption ----------+
//   |                    |
//   |  (i)  text         |
//   |                    |
//   |       [ OK ]       |
//   +--------------------+
// The box is as wide as the text needs, at most the screen's width; at 12 columns and more the whole
// box fits across (the caption is cut, the mark left out, where they would not), and on a narrower
// screen each row is cut at its right edge, so that nothing wraps. The text goes on in the next line
// at a line feed and where the next word would pass the right margin (a word longer than a line is
// cut where the line ends). A box taller than the screen keeps its top: the caption, the first lines
// of the text, and the button row and the bottom border, for which the last text lines make room.
// Each character of the text and the caption is either a well-formed character of the code page,
// written as it is in its columns (one for single bytes and the single-byte katakana of 932, two for
// a double-byte character, as the character is wide under UTF-8), or written byte by byte visibly: a
// C0 byte and DEL as ^X, any other byte from 0x80 as M- and the notation of its low seven bits. So no
// control byte (C0, DEL or C1) of the text ever reaches the terminal: under a single-byte code page
// 0x80-0x9F are drawn visibly and 0xA0-0xFF written as they are; under a double-byte one a lead byte
// stands only before one of its code page's second bytes; under UTF-8 (65001) only well-formed
// characters are written (no overlong form, no surrogate, never 0xF5-0xFF), the C1 characters
// U+0080-U+009F and the invisible format characters are drawn visibly.
void draw_box(const BoxRequest& request, const BoxSink& sink);

}  // namespace platform_posix
