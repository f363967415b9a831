#include "platform/posix/terminal_box.h"

#include <cstring>

#include "platform/known_code_pages.h"
#include "platform/posix/utf8.h"

namespace platform_posix {

namespace {

constexpr char information_mark[] = "(i)  ";
constexpr int mark_width = sizeof information_mark - 1;
constexpr char ok_button[] = "[ OK ]";
constexpr int button_width = sizeof ok_button - 1;
constexpr int frame_width = 6;  // the two borders and the two blanks on either side
constexpr int least_width = button_width + frame_width;

struct ByteRange {
    unsigned char low;
    unsigned char high;
};

// The second bytes each double-byte code page has after its lead bytes.
struct SecondBytes {
    std::uint32_t code_page;
    ByteRange ranges[3];
};

constexpr SecondBytes second_bytes[] = {
    {932, {{0x40, 0x7E}, {0x80, 0xFC}}},
    {936, {{0x40, 0x7E}, {0x80, 0xFE}}},
    {949, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}},
    {950, {{0x40, 0x7E}, {0xA1, 0xFE}}},
    {1361, {{0x31, 0x7E}, {0x81, 0xFE}}},
};

// Code points that take no column or two, and the invisible format characters, which are drawn by
// their bytes so that no terminal can take them for anything.
struct CodePointRange {
    std::uint32_t first;
    std::uint32_t last;
};

constexpr CodePointRange combining[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
    {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x20D0, 0x20FF}, {0xFE20, 0xFE2F},
};

constexpr CodePointRange format[] = {
    {0x00AD, 0x00AD}, {0x061C, 0x061C}, {0x180E, 0x180E}, {0x200B, 0x200F}, {0x2028, 0x202E},
    {0x2060, 0x206F}, {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFF9, 0xFFFB}, {0xE0000, 0xE0FFF},
};

constexpr CodePointRange wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},   {0xA960, 0xA97F},
    {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},
    {0xFFE0, 0xFFE6},   {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t count>
bool among(const CodePointRange (&ranges)[count], std::uint32_t code_point) {
    for (const CodePointRange& range : ranges)
        if (code_point >= range.first && code_point <= range.last) return true;
    return false;
}

// The code page's rules for telling characters apart.
struct CharacterRules {
    std::uint32_t code_page;
    platform::LeadByteFlags lead;
    const SecondBytes* second;  // null for a code page without lead bytes
};

CharacterRules rules_of(std::uint32_t code_page) {
    CharacterRules rules{code_page, platform::lead_bytes_of(code_page), nullptr};
    for (const SecondBytes& pairs : second_bytes)
        if (pairs.code_page == code_page) rules.second = &pairs;
    return rules;
}

bool is_second_byte(const SecondBytes& pairs, unsigned char byte) {
    for (const ByteRange& range : pairs.ranges)
        if (range.high != 0 && byte >= range.low && byte <= range.high) return true;
    return false;
}

// One character of a text as the box draws it, or one byte of it drawn visibly; so no glyph takes
// more than four columns.
struct Glyph {
    std::size_t length;  // bytes of the text it takes
    int width;           // columns on the screen
    int shown_byte;      // the byte drawn visibly (for a UTF-8 C1 character the control it is); -1
                         // for a character written as it is
};

// Columns of the visible notation of a byte: ^X, M-x or M-^X.
int visible_width(unsigned char byte) {
    const int meta = byte >= 0x80 ? 2 : 0;
    const unsigned char low = byte & 0x7F;
    return meta + (low < 0x20 || low == 0x7F ? 2 : 1);
}

Glyph visible_byte(const unsigned char* bytes) { return {1, visible_width(bytes[0]), bytes[0]}; }

std::uint32_t code_point_of(const unsigned char* bytes, std::size_t length) {
    std::uint32_t code_point = bytes[0] & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) code_point = code_point << 6 | (bytes[i] & 0x3F);
    return code_point;
}

Glyph utf8_glyph(const unsigned char* bytes, std::size_t count) {
    const std::size_t length = utf8_start(bytes, count).length;
    if (length < 2) return visible_byte(bytes);
    const std::uint32_t code_point = code_point_of(bytes, length);
    if (code_point < 0xA0)
        return {length, visible_width(static_cast<unsigned char>(code_point)), static_cast<int>(code_point)};
    if (among(format, code_point)) return visible_byte(bytes);  // its other bytes then each on their own
    return {length, among(combining, code_point) ? 0 : among(wide, code_point) ? 2 : 1, -1};
}

// The character at bytes[0], count bytes being left; bytes[0] is not a line feed.
Glyph glyph_at(const CharacterRules& rules, const unsigned char* bytes, std::size_t count) {
    const unsigned char byte = bytes[0];
    if (byte < 0x20 || byte == 0x7F) return visible_byte(bytes);
    if (byte < 0x80) return {1, 1, -1};
    if (rules.code_page == 65001) return utf8_glyph(bytes, count);
    if (rules.second == nullptr) return byte < 0xA0 ? visible_byte(bytes) : Glyph{1, 1, -1};
    if (rules.lead.flags[byte] && count >= 2 && is_second_byte(*rules.second, bytes[1])) return {2, 2, -1};
    if (rules.code_page == 932 && byte >= 0xA1 && byte <= 0xDF) return {1, 1, -1};  // katakana
    return visible_byte(bytes);
}

// A text with the rules of its code page.
struct Text {
    const unsigned char* bytes;
    std::size_t length;
    const CharacterRules& rules;

    Glyph glyph(std::size_t at) const { return glyph_at(rules, bytes + at, length - at); }
};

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
    void put_visible(unsigned char byte) {
        char shown[4];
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
        put(shown, length, static_cast<int>(length));
    }
    void put_glyph(const unsigned char* bytes, const Glyph& glyph) {
        if (glyph.shown_byte < 0) put(reinterpret_cast<const char*>(bytes), glyph.length, glyph.width);
        else put_visible(static_cast<unsigned char>(glyph.shown_byte));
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
    const CharacterRules rules = rules_of(request.code_page);
    const Text text{reinterpret_cast<const unsigned char*>(request.text), std::strlen(request.text), rules};
    const Text caption{reinterpret_cast<const unsigned char*>(request.caption), std::strlen(request.caption), rules};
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
    const int shown_lines = lines + 5 <= request.rows ? lines : larger(request.rows - 5, 0);
    const int height = shown_lines + 5;
    const int top = larger((request.rows - height) / 2, 0);
    const int left = larger((request.columns - box_width) / 2, 0);

    Output output{sink, {}, 0};
    output.put("\x1b[H\x1b[2J", 7);
    int row_number = 0;
    const auto begin_row = [&]() {
        output.put("\x1b[", 2);
        output.put_number(top + ++row_number);
        output.put(";", 1);
        output.put_number(left + 1);
        output.put("H", 1);
        Row row{output, request.columns - left};
        row.cut = top + row_number > request.rows;  // below the screen: left out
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
    blank_row();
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
    blank_row();
    Row button_row = begin_row();
    const int button_at = (inner - button_width) / 2;
    button_row.frame("|");
    button_row.repeat(' ', button_at);
    button_row.frame(ok_button);
    button_row.repeat(' ', inner - button_at - button_width);
    button_row.frame("|");
    Row bottom_row = begin_row();
    bottom_row.frame("+");
    bottom_row.repeat('-', inner);
    bottom_row.frame("+");
    output.flush();
}

}  // namespace platform_posix
