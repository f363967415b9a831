#include "platform/posix/terminal_box.h"

#include <algorithm>
#include <cstddef>
#include <cwchar>
#include <string_view>

#include "platform/code_page.h"
#include "platform/posix/code_page_rules.h"

namespace platform_posix {

namespace {

constexpr std::string_view information_mark = "(i)  ";
constexpr std::string_view ok_button = "[ OK ]";

// What one character of the text puts on the screen, and how many columns it takes.
struct Glyph {
    std::string bytes;
    int width;
};

// A control byte as the terminal would take it (C0, DEL, C1), drawn so that it cannot act on the
// terminal: ^X for C0 and DEL, M-^X for C1.
Glyph visible_control(unsigned char byte) {
    std::string shown = byte >= 0x80 ? "M-^" : "^";
    shown += static_cast<char>((byte & 0x7F) ^ 0x40);
    return {shown, static_cast<int>(shown.size())};
}

// Columns a multi-byte character takes in the locale's character set; 1 when it cannot be told.
int character_width(std::string_view character) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    const std::size_t used = std::mbrtowc(&wide, character.data(), character.size(), &state);
    if (used != character.size()) return 1;
    const int width = wcwidth(wide);
    return width < 0 ? 1 : width;
}

// Length of the UTF-8 sequence at text[at], or 0 when it is no whole, well-formed sequence.
std::size_t utf8_length(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (lead > 0xF4 || length == 0 || at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return 0;
    return length;
}

// The text cut into the lines of the box: a line feed starts a new line, a line longer than width
// columns goes on in the next one. Control characters are shown by visible_control.
std::vector<std::vector<Glyph>> layout_lines(const char* text, int width) {
    const std::string_view bytes(text);
    // The locale itself, taken here if GetACP went by its name alone: the widths need it.
    const bool utf8 = platform_posix::locale_code_page() == 65001;
    std::vector<std::vector<Glyph>> lines(1);
    int used = 0;
    std::size_t at = 0;
    while (at < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        Glyph glyph;
        std::size_t length = 1;
        if (byte == '\n') {
            lines.emplace_back();
            used = 0;
            ++at;
            continue;
        }
        if (byte < 0x20 || byte == 0x7F) {
            glyph = visible_control(byte);
        } else if (utf8 && byte >= 0x80) {
            length = utf8_length(bytes, at);
            if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA0) {
                glyph = visible_control(static_cast<unsigned char>(bytes[at + 1]));
            } else if (length == 0) {  // not UTF-8: one byte, which a terminal may take for C1 below 0xA0
                length = 1;
                glyph = byte < 0xA0 ? visible_control(byte) : Glyph{std::string(1, static_cast<char>(byte)), 1};
            } else {
                glyph = {std::string(bytes.substr(at, length)), character_width(bytes.substr(at, length))};
            }
        } else if (byte >= 0x80) {
            length = static_cast<std::size_t>(platform::CharNextA(text + at) - (text + at));
            if (length == 1 && byte < 0xA0)
                glyph = visible_control(byte);
            else
                glyph = {std::string(bytes.substr(at, length)), length == 1 ? 1 : character_width(bytes.substr(at, length))};
        } else {
            glyph = {std::string(1, static_cast<char>(byte)), 1};
        }
        if (used > 0 && used + glyph.width > width) {
            lines.emplace_back();
            used = 0;
        }
        used += glyph.width;
        lines.back().push_back(std::move(glyph));
        at += length;
    }
    return lines;
}

int line_width(const std::vector<Glyph>& line) {
    int width = 0;
    for (const Glyph& glyph : line) width += glyph.width;
    return width;
}

}  // namespace

std::vector<std::string> draw_box(const char* text, const char* caption, bool information, int columns) {
    const std::string_view mark = information ? information_mark : std::string_view{};
    const int frame = 6;  // the two borders and two blanks on either side
    const std::string_view title(caption);
    const int narrowest = std::max(static_cast<int>(title.size()) + 2, static_cast<int>(ok_button.size())) + frame;
    const int text_room = std::max(columns, narrowest) - frame - static_cast<int>(mark.size());
    const auto lines = layout_lines(text, text_room);
    int text_width = 0;
    for (const auto& line : lines) text_width = std::max(text_width, line_width(line));
    const int inner = std::max({static_cast<int>(mark.size()) + text_width, static_cast<int>(title.size()) + 2,
                                static_cast<int>(ok_button.size())}) + 4;

    std::vector<std::string> box;
    const auto row = [&](std::string_view content, int width) {
        std::string line = "|";
        line.append(content).append(static_cast<std::size_t>(inner - width), ' ').append("|");
        box.push_back(std::move(line));
    };
    std::string top = "+- ";
    top.append(title).append(" ").append(static_cast<std::size_t>(inner - 3 - static_cast<int>(title.size())), '-');
    box.push_back(top.append("+"));
    row("", 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string content(2, ' ');
        if (i == 0) content.append(mark); else content.append(mark.size(), ' ');
        for (const Glyph& glyph : lines[i]) content += glyph.bytes;
        row(content, 2 + static_cast<int>(mark.size()) + line_width(lines[i]));
    }
    row("", 0);
    const int button_at = (inner - static_cast<int>(ok_button.size())) / 2;
    std::string button(static_cast<std::size_t>(button_at), ' ');
    row(button.append(ok_button), button_at + static_cast<int>(ok_button.size()));
    std::string bottom = "+";
    box.push_back(bottom.append(static_cast<std::size_t>(inner), '-').append("+"));
    return box;
}

}  // namespace platform_posix
