#include "platform/posix/terminal_box.h"

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace platform_posix {

namespace {

constexpr char information_mark[] = "(i)  ";
constexpr int mark_width = sizeof information_mark - 1;
constexpr char ok_button[] = "[ OK ]";
constexpr int button_width = sizeof ok_button - 1;
constexpr int frame_width = 6;  // the two borders and the two blanks on either side
constexpr int least_width = button_width + frame_width;

// The format characters to which the C library gives a column (the prepended concatenation marks
// and the soft hyphen): it tells them from the punctuation they look like by no property. Every other
// format character it gives no column and counts neither as combining nor as a letter.
struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

constexpr CodePointRange format_with_a_column[] = {
    {0x00AD, 0x00AD}, {0x0600, 0x0605}, {0x06DD, 0x06DD}, {0x070F, 0x070F},
    {0x0890, 0x0891}, {0x08E2, 0x08E2}, {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
};

bool is_format_character(wchar_t character, int width) {
    if (width == 0) {
        static const wctype_t combining = wctype("combining");  // 0 where the C library has no such class
        return !iswalpha(static_cast<wint_t>(character)) &&
               (combining == 0 || !iswctype(static_cast<wint_t>(character), combining));
    }
    const auto code_point = static_cast<std::uint32_t>(character);
    for (const CodePointRange& range : format_with_a_column)
        if (code_point >= range.first && code_point <= range.last) return true;
    return false;
}

// One character of a text as the box draws it, or one byte of it drawn visibly; so no glyph takes
// more than four columns.
struct Glyph {
    std::size_t length;  // bytes of the text it takes
    int width;           // columns on the screen
    bool visible;        // its one byte drawn visibly; else the character written as it is
};

// Columns of the visible notation of a byte: ^X, M-x or M-^X.
int visible_width(unsigned char byte) {
    const int meta = byte >= 0x80 ? 2 : 0;
    const unsigned char low = byte & 0x7F;
    return meta + (low < 0x20 || low == 0x7F ? 2 : 1);
}

Glyph visible_byte(unsigned char byte) { return {1, visible_width(byte), true}; }

// The visible notation of a byte, written to shown: its length.
std::size_t visible_notation(unsigned char byte, char (&shown)[4]) {
    std::size_t length = 0;
    if (byte >= 0x80) {
        shown[length++] = 'M';
        shown[length++] = '-';
    }
    const unsigned char low = byte & 0x7F;
    if (low < 0x20 || low == 0x7F) {
        shown[length++] = '^';
        shown[length++] = static_cast<char>(low ^ 0x40);
    } else {
        shown[length++] = static_cast<char>(low);
    }
    return length;
}

// The character at bytes[0], count bytes being left; bytes[0] is not a line feed.
Glyph glyph_at(const unsigned char* bytes, std::size_t count) {
    const unsigned char byte = bytes[0];
    if (byte < 0x20 || byte == 0x7F) return visible_byte(byte);
    if (byte < 0x80) return {1, 1, false};
    std::mbstate_t state{};
    wchar_t character = 0;
    const std::size_t length = std::mbrtowc(&character, reinterpret_cast<const char*>(bytes), count, &state);
    if (length == 0 || length > count) return visible_byte(byte);  // no character, or one cut short
    const int width = iswprint(static_cast<wint_t>(character)) ? wcwidth(character) : -1;
    if (width < 0 || is_format_character(character, width)) return visible_byte(byte);
    return {length, width, false};
}

// A text of the box.
struct Text {
    const unsigned char* bytes;
    std::size_t length;

    Glyph glyph(std::size_t at) const { return glyph_at(bytes + at, length - at); }
};

Text text_of(const char* bytes) { return {reinterpret_cast<const unsigned char*>(bytes), std::strlen(bytes)}; }

// One line of the box's text: bytes [begin, end) of it, the next line beginning at next.
struct Line {
    std::size_t end;
    std::size_t next;
    int width;
};

std::size_t after_spaces(const Text& text, std::size_t at) {
    while (at < text.length && text.bytes[at] == ' ') ++at;
    return at;
}

// The line that begins at at, for room columns: up to a line feed, or to the last space before the
// word that would pass the margin, the spaces there dropped; a word longer than the room is cut
// where the room ends, and a line holds at least one character.
Line line_from(const Text& text, std::size_t at, int room) {
    int width = 0;
    std::size_t break_at = 0;  // a space after some of the line: the line may end before it
    int width_at_break = 0;
    for (std::size_t position = at; position < text.length;) {
        const unsigned char byte = text.bytes[position];
        if (byte == '\n') return {position, position + 1, width};
        const Glyph glyph = text.glyph(position);
        if (width > 0 && width + glyph.width > room) {
            if (byte == ' ') return {position, after_spaces(text, position), width};
            if (break_at != 0) return {break_at, after_spaces(text, break_at), width_at_break};
            return {position, position, width};
        }
        if (byte == ' ' && width > 0) {
            break_at = position;
            width_at_break = width;
        }
        width += glyph.width;
        position += glyph.length;
    }
    return {text.length, text.length, width};
}

// Collects the bytes of the drawing and hands them to the sink in pieces.
struct Output {
    const BoxSink& sink;
    char buffer[2048];
    std::size_t count = 0;

    void flush() {
        if (count > 0) sink.take(sink.context, buffer, count);
        count = 0;
    }
    void put(const char* bytes, std::size_t length) {
        if (count + length > sizeof buffer) flush();
        if (length > sizeof buffer) {
            sink.take(sink.context, bytes, length);
            return;
        }
        std::memcpy(buffer + count, bytes, length);
        count += length;
    }
    void put_number(int value) {
        char digits[12];
        int at = sizeof digits;
        do {
            digits[--at] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        put(digits + at, sizeof digits - static_cast<std::size_t>(at));
    }
};

// One row of the box being written, cut at the screen's right edge.
struct Row {
    Output& output;
    int room;          // columns left before the edge
    bool cut = false;  // the edge has been reached: nothing more of the row is written

    bool fits(int width) const { return !cut && width <= room; }
    void put(const char* bytes, std::size_t length, int width) {
        if (!fits(width)) {
            cut = true;
            return;
        }
        output.put(bytes, length);
        room -= width;
    }
    // Frame bytes, one column each, cut at the edge like the rest.
    void frame(const char* bytes, int count) {
        for (int i = 0; i < count; ++i) put(bytes + i, 1, 1);
    }
    void frame(const char* bytes) { frame(bytes, static_cast<int>(std::strlen(bytes))); }
    void repeat(char byte, int times) {
        for (int i = 0; i < times; ++i) put(&byte, 1, 1);
    }
    void put_glyph(const unsigned char* bytes, const Glyph& glyph) {
        if (!glyph.visible) {
            put(reinterpret_cast<const char*>(bytes), glyph.length, glyph.width);
            return;
        }
        char shown[4];
        put(shown, visible_notation(bytes[0], shown), glyph.width);
    }
    // Bytes [begin, end) of text, which take width columns.
    void put_text(const Text& text, std::size_t begin, std::size_t end) {
        for (std::size_t at = begin; at < end;) {
            const Glyph glyph = text.glyph(at);
            put_glyph(text.bytes + at, glyph);
            at += glyph.length;
        }
    }
};

// The caption cut to at most room columns: where it ends, and its width.
Line caption_within(const Text& caption, int room) {
    int width = 0;
    std::size_t at = 0;
    while (at < caption.length) {
        const Glyph glyph = caption.glyph(at);
        if (width + glyph.width > room) break;
        width += glyph.width;
        at += glyph.length;
    }
    return {at, at, width};
}

int larger(int a, int b) { return a > b ? a : b; }

}  // namespace

void draw_box(const BoxRequest& request, const BoxSink& sink) {
    const Text text = text_of(request.text);
    const Text caption = text_of(request.caption);
    const int content_room = larger(request.columns, least_width) - frame_width;
    // The mark only where the text keeps room for the widest glyph beside it.
    const int mark = request.information && content_room >= mark_width + 4 ? mark_width : 0;
    const int text_room = content_room - mark;

    int text_width = 0;
    int lines = 0;
    for (std::size_t at = 0;;) {
        const Line line = line_from(text, at, text_room);
        ++lines;
        text_width = larger(text_width, line.width);
        const bool line_feed = line.end < text.length && text.bytes[line.end] == '\n';
        if (line.next >= text.length && !line_feed) break;
        at = line.next;
    }
    const Line title = caption_within(caption, content_room - 2);
    const int inner = larger(larger(mark + text_width, title.width + 2), button_width) + 4;
    const int box_width = inner + 2;
    // The rows of the frame kept, the last text lines given up first (see the header).
    const int frame_rows = request.rows >= 6 ? 5 : larger(request.rows - 1, 2);
    const int shown_lines = lines + frame_rows <= request.rows ? lines : larger(request.rows - frame_rows, 1);
    const int height = shown_lines + frame_rows;
    const int top = larger((request.rows - height) / 2, 0);
    const int left = larger((request.columns - box_width) / 2, 0);

    Output output{sink, {}, 0};
    output.put("\x1b[H\x1b[2J", 7);
    int row_number = 0;
    const auto begin_row = [&]() {
        Row row{output, request.columns - left};
        row.cut = top + ++row_number > request.rows;  // below the screen: left out
        if (!row.cut) {
            output.put("\x1b[", 2);
            output.put_number(top + row_number);
            output.put(";", 1);
            output.put_number(left + 1);
            output.put("H", 1);
        }
        return row;
    };
    const auto blank_row = [&]() {
        Row row = begin_row();
        row.frame("|");
        row.repeat(' ', inner);
        row.frame("|");
    };

    Row top_row = begin_row();
    top_row.frame("+- ");
    top_row.put_text(caption, 0, title.end);
    top_row.frame(" ");
    top_row.repeat('-', inner - 3 - title.width);
    top_row.frame("+");
    if (frame_rows >= 5) blank_row();
    std::size_t at = 0;
    for (int i = 0; i < shown_lines; ++i) {
        const Line line = line_from(text, at, text_room);
        Row row = begin_row();
        row.frame("|  ");
        if (i == 0) row.frame(information_mark, mark);
        else row.repeat(' ', mark);
        row.put_text(text, at, line.end);
        row.repeat(' ', inner - 2 - mark - line.width);
        row.frame("|");
        at = line.next;
    }
    if (frame_rows >= 4) blank_row();
    if (frame_rows >= 3) {
        Row button_row = begin_row();
        const int button_at = (inner - button_width) / 2;
        button_row.frame("|");
        button_row.repeat(' ', button_at);
        button_row.frame(ok_button);
        button_row.repeat(' ', inner - button_at - button_width);
        button_row.frame("|");
    }
    Row bottom_row = begin_row();
    bottom_row.frame("+");
    bottom_row.repeat('-', inner);
    bottom_row.frame("+");
    output.flush();
}

void write_visibly(const char* text, const BoxSink& sink) {
    const Text bytes = text_of(text);
    Output output{sink, {}, 0};
    for (std::size_t at = 0; at < bytes.length;) {
        if (bytes.bytes[at] == '\n') {
            output.put("\n", 1);
            ++at;
            continue;
        }
        const Glyph glyph = bytes.glyph(at);
        char shown[4];
        if (glyph.visible) output.put(shown, visible_notation(bytes.bytes[at], shown));
        else output.put(text + at, glyph.length);
        at += glyph.length;
    }
    output.flush();
}

}  // namespace platform_posix
