// The message box as the POSIX stand-in draws it on a terminal screen, and its text as it is written
// to a terminal without the box. Pure: each reads its request and the character type of the calling
// thread's locale, hands bytes to its sink, allocates nothing and changes nothing else in the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform_posix {

struct BoxRequest {
    const char* text;
    const char* caption;
    bool information;  // the information mark before the text
    int columns;       // the screen's size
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
// of the text, and the button row and the bottom border, for which the last text lines make room;
// below six rows, the blank row above the text goes next, then the one below it, then the button row,
// so that three rows keep the caption, one text line and the bottom border.
// Each character of the text and the caption is either one that the C library's multibyte functions
// of the locale (mbrtowc) read as a printable character (iswprint), written as it is in the columns
// wcwidth gives it, or written byte by byte visibly: a C0 byte and DEL as ^X, any other byte from 0x80
// as M- and the notation of its low seven bits. Drawn visibly so are the bytes of what the locale
// reads as no character (a byte that begins none, a character cut short), a character that is not
// printable (the C1 controls among them) or has no width there, and every format character: those
// of no width that are neither letters nor combining (the bidi controls, the zero-width ones, the
// tags, ...) and the few of one column that the C library cannot tell from punctuation. So no
// control byte of the text ever reaches the terminal, and only characters of its own character set.
void draw_box(const BoxRequest& request, const BoxSink& sink);

// Writes text to sink as the box writes its characters, each line feed as a line feed.
void write_visibly(const char* text, const BoxSink& sink);

}  // namespace platform_posix
