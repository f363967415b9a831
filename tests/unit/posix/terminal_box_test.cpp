// The box as drawn for a terminal screen, read back as a picture: the rows it writes where its cursor
// position sequences put them, their borders and margins, and what each byte of the text becomes
// under the character set of each locale.
#include "platform/posix/terminal_box.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "tests/box_picture.h"
#include "tests/e2e/made_locale.h"

namespace {

// Under LeakSanitizer: each newlocale that searches LOCPATH leaves the C library's own copy of the
// path list behind, which nothing of this code holds or could free.
extern "C" const char* __lsan_default_suppressions() { return "leak:__argz_add_sep\n"; }

// The character set the box is drawn for: that of a locale made for the test, or of the C locale.
struct Characters {
    const char* source;
    const char* charmap;  // null: the C locale
};

constexpr Characters ascii{"C", nullptr};
constexpr Characters utf8{"C", "UTF-8"};
constexpr Characters latin1{"en_US", "ISO-8859-1"};
constexpr Characters shift_jis{"ja_JP", "SHIFT_JIS"};
constexpr Characters gbk{"zh_CN", "GBK"};
constexpr Characters gb2312{"zh_CN", "GB2312"};
constexpr Characters euc_kr{"ko_KR", "EUC-KR"};
constexpr Characters big5{"zh_TW", "BIG5"};
constexpr Characters johab{"ko_KR", "JOHAB"};

std::string name_of(const Characters& characters) {
    return characters.charmap == nullptr ? "C" : e2e::locale_name(characters.source, characters.charmap);
}

// The locale of those characters, made and loaded once, freed at the end; null when it could not be.
locale_t locale_of(const Characters& characters) {
    static struct Loaded : std::map<std::string, locale_t> {
        ~Loaded() {
            for (const auto& [name, locale] : *this)
                if (locale != nullptr) freelocale(locale);
        }
    } loaded;
    const std::string name = name_of(characters);
    if (loaded.count(name) == 0) {
        setenv("LOCPATH", e2e::own_locale_folder().c_str(), 1);
        const bool made = characters.charmap == nullptr ||
                          e2e::make_locale(e2e::own_locale_folder(), characters.source, characters.charmap);
        loaded[name] = made ? newlocale(LC_CTYPE_MASK, name.c_str(), nullptr) : nullptr;
    }
    return loaded[name];
}

// Draws with the calling thread in the locale of the characters, as the program does once it has
// taken the one its environment names.
class TerminalBox : public testing::Test {
protected:
    void SetUp() override {
        for (const Characters& characters : {ascii, utf8, latin1, shift_jis, gbk, gb2312, euc_kr, big5, johab})
            if (locale_of(characters) == nullptr) GTEST_SKIP() << e2e::localedef_missing;
    }
};

struct PictureRow {
    int row;
    int column;
    std::string bytes;
};

struct Drawing {
    std::string bytes;  // as written
    std::vector<PictureRow> rows;

    std::vector<std::string> lines() const {
        std::vector<std::string> lines;
        for (const PictureRow& row : rows) lines.push_back(row.bytes);
        return lines;
    }
};

void collect(void* context, const char* bytes, std::size_t count) {
    static_cast<std::string*>(context)->append(bytes, count);
}

// The drawing cut into its rows: it clears the screen, then each row begins with ESC [ row ; column H.
// Any other escape is a failure, as is a C0 byte or DEL anywhere else.
Drawing draw(const std::string& text, const Characters& characters, int columns, int rows = 100,
             const char* caption = "Orvanel.", bool information = true) {
    Drawing drawing;
    const locale_t previous = uselocale(locale_of(characters));
    platform_posix::draw_box({text.c_str(), caption, information, columns, rows}, {&drawing.bytes, collect});
    uselocale(previous);
    const std::string clear = "\x1b[H\x1b[2J";
    EXPECT_EQ(drawing.bytes.substr(0, clear.size()), clear);
    for (std::size_t at = clear.size(); at < drawing.bytes.size();) {
        if (drawing.bytes.compare(at, 2, "\x1b[") != 0) {
            ADD_FAILURE() << "a row does not begin with its position at " << at;
            break;
        }
        const std::size_t end = drawing.bytes.find('H', at);
        const std::string position = drawing.bytes.substr(at + 2, end - at - 2);
        PictureRow row{std::stoi(position), std::stoi(position.substr(position.find(';') + 1)), ""};
        at = end + 1;
        while (at < drawing.bytes.size() && drawing.bytes[at] != '\x1b') {
            const auto byte = static_cast<unsigned char>(drawing.bytes[at]);
            EXPECT_TRUE(byte >= 0x20 && byte != 0x7F) << "control byte " << int{byte};
            row.bytes += drawing.bytes[at++];
        }
        drawing.rows.push_back(row);
    }
    return drawing;
}

TEST_F(TerminalBox, TheWholePictureCentredOnTheScreen) {
    const Drawing box = draw("x y ", ascii, 80, 24);
    EXPECT_EQ(box.lines(), box_of_x_y);
    for (std::size_t i = 0; i < box.rows.size(); ++i) {
        EXPECT_EQ(box.rows[i].row, 10 + static_cast<int>(i));  // (24 - 6) / 2 rows above it
        EXPECT_EQ(box.rows[i].column, 33);                     // (80 - 16) / 2 columns left of it
    }
    const std::vector<std::string> error_box = {
        "+- Error ---------+",
        "|                 |",
        "|  Runtime error  |",
        "|                 |",
        "|     [ OK ]      |",
        "+-----------------+",
    };
    EXPECT_EQ(draw("Runtime error", ascii, 80, 24, "Error", false).lines(), error_box);
}

// Every line as wide as the top one, framed by borders, with blank margins; the text is what the
// rows hold between the margins, one string per row. Widths are byte counts: the texts here take
// one column per byte, or two for a two-byte character.
std::vector<std::string> check_frame(const std::vector<std::string>& box, std::size_t mark_width) {
    const std::string mark = "(i)  ";
    std::vector<std::string> text;
    EXPECT_GE(box.size(), 6u);
    if (box.size() < 6) return text;
    const std::size_t width = box.front().size();
    EXPECT_EQ(box.front().substr(0, 3), "+- ");
    EXPECT_EQ(box.front().back(), '+');
    EXPECT_EQ(box.back(), "+" + std::string(width - 2, '-') + "+");
    EXPECT_EQ(box[1], "|" + std::string(width - 2, ' ') + "|");
    EXPECT_EQ(box[box.size() - 3], box[1]);
    EXPECT_EQ(box[box.size() - 2].find("[ OK ]"), (width - 6) / 2);
    for (std::size_t i = 1; i + 1 < box.size(); ++i) {
        SCOPED_TRACE(box[i]);
        EXPECT_EQ(box[i].size(), width);
        EXPECT_EQ(box[i].front(), '|');
        EXPECT_EQ(box[i].back(), '|');
        if (i >= 2 && i + 3 < box.size()) {
            EXPECT_EQ(box[i].substr(1, 2), "  ");  // the left margin, then the mark on the first row only
            EXPECT_EQ(box[i].substr(3, mark_width), i == 2 ? mark.substr(0, mark_width) : std::string(mark_width, ' '));
            EXPECT_EQ(box[i].substr(width - 3, 2), "  ");  // the right margin
            std::string row = box[i].substr(3 + mark_width, width - 6 - mark_width);
            row.erase(row.find_last_not_of(' ') + 1);
            text.push_back(row);
        }
    }
    return text;
}

std::string joined(const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& row : rows) text += (text.empty() ? "" : " ") + row;
    return text;
}

// A long text fills the width, and its lines break between words: each row holds whole words, and
// the next word would not have fitted on it.
TEST_F(TerminalBox, WidthFollowsTheTerminalAndLinesBreakBetweenWords) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 == 0 ? "w" : "word") + std::to_string(i * 37) + " ";
    for (const int columns : {80, 40, 24, 19}) {  // room for the longest word, 8
        SCOPED_TRACE(columns);
        const std::vector<std::string> box = draw(text, ascii, columns).lines();
        ASSERT_LE(box.front().size(), static_cast<std::size_t>(columns));
        EXPECT_GT(box.front().size() + 9, static_cast<std::size_t>(columns));  // no word is longer than 8
        const std::vector<std::string> rows = check_frame(box, 5);
        EXPECT_EQ(joined(rows) + " ", text);
        const std::size_t room = static_cast<std::size_t>(columns) - 11;
        for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
            const std::string next_word = rows[i + 1].substr(0, rows[i + 1].find(' '));
            EXPECT_GT(rows[i].size() + 1 + next_word.size(), room) << rows[i];
        }
    }
}

// A word longer than a line is cut where the line ends; a line feed starts a new line.
TEST_F(TerminalBox, LongWordsAreCutAndLineFeedsBreak) {
    const std::vector<std::string> rows = check_frame(draw("ab " + std::string(30, 'x') + " cd\nef\n", ascii, 24).lines(), 5);
    EXPECT_EQ(rows, (std::vector<std::string>{"ab", std::string(13, 'x'), std::string(13, 'x'), "xxxx cd", "ef", ""}));
}

// At 12 columns the box still fits across: the caption is cut and the mark left out. Narrower, every
// row is cut at the screen's edge, so that nothing wraps.
TEST_F(TerminalBox, NarrowScreens) {
    const std::vector<std::string> twelve = draw("x y", ascii, 12).lines();
    EXPECT_EQ(twelve.front(), "+- Orva ---+");
    EXPECT_EQ(check_frame(twelve, 0), std::vector<std::string>{"x y"});
    // Every byte drawn visibly, up to four columns each: still within the width from 12 columns up.
    for (int columns = 12; columns <= 30; ++columns) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> box = draw("\x01\x9b\xff\xe2\x80\xae \x9b\x9b\x9b", utf8, columns).lines();
        EXPECT_LE(box.front().size(), static_cast<std::size_t>(columns));
        check_frame(box, columns >= 15 ? 5 : 0);
    }
    for (const int columns : {1, 5, 11}) {
        SCOPED_TRACE(columns);
        const Drawing narrow = draw("x y", ascii, columns);
        ASSERT_EQ(narrow.rows.size(), 6u);
        for (const PictureRow& row : narrow.rows) {
            EXPECT_EQ(row.column, 1);
            EXPECT_EQ(row.bytes, twelve[&row - narrow.rows.data()].substr(0, static_cast<std::size_t>(columns)));
        }
    }
}

// A box taller than the screen keeps its caption, the start of its text and its button row.
TEST_F(TerminalBox, ATallBoxKeepsItsTop) {
    std::string text;
    for (int i = 1; i <= 2000; ++i) text += std::to_string(i) + " ";
    const Drawing tall = draw(text, ascii, 40, 12);
    ASSERT_EQ(tall.rows.size(), 12u);
    for (std::size_t i = 0; i < tall.rows.size(); ++i) EXPECT_EQ(tall.rows[i].row, static_cast<int>(i) + 1);
    const std::vector<std::string> rows = check_frame(tall.lines(), 5);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].substr(0, 6), "1 2 3 ");
    EXPECT_EQ(joined(rows), text.substr(0, joined(rows).size()));
}

// On a screen of fewer than six rows the blank rows go first, the one above the text first, then the
// button row: three rows still show the caption, a text line and the bottom border.
TEST_F(TerminalBox, ALowScreenKeepsOneTextLine) {
    const std::vector<std::string>& full = box_of_x_y;
    const struct {
        int rows;
        std::vector<std::string> picture;
    } cases[] = {
        {6, full},
        {5, {full[0], full[2], full[3], full[4], full[5]}},
        {4, {full[0], full[2], full[4], full[5]}},
        {3, {full[0], full[2], full[5]}},
        {2, {full[0], full[2]}},
        {1, {full[0]}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rows);
        for (const std::string& text : {std::string("x y "), std::string("x y\nmore\nlines")}) {
            const Drawing drawing = draw(text, ascii, 16, row.rows);
            EXPECT_EQ(drawing.lines(), row.picture);
            for (std::size_t i = 0; i < drawing.rows.size(); ++i)
                EXPECT_EQ(drawing.rows[i].row, static_cast<int>(i) + 1);
        }
    }
}

// Under a single-byte character set: C0, DEL and 0x80-0x9F drawn visibly, 0xA0-0xFF written as they
// are where the character set has them (Latin-1), one column each, drawn visibly where it has not
// (the C locale's ASCII).
TEST_F(TerminalBox, SingleByteCharacterSets) {
    std::string high;
    for (int byte = 0xA1; byte <= 0xFF; ++byte)
        if (byte != 0xAD) high += static_cast<char>(byte);  // the soft hyphen is a format character
    EXPECT_EQ(check_frame(draw(high, latin1, 120).lines(), 5), std::vector<std::string>{high});
    EXPECT_EQ(check_frame(draw("\xE9\xAD\xFF", ascii, 80).lines(), 5), std::vector<std::string>{"M-iM--M-^?"});
    for (const Characters& characters : {ascii, latin1}) {
        SCOPED_TRACE(name_of(characters));
        const std::vector<std::string> controls =
            check_frame(draw("a\x01" "b\x1b[2Jc\x7f" "d\te\r\x80\x9b\x9f\xAD", characters, 80).lines(), 5);
        EXPECT_EQ(controls, std::vector<std::string>{"a^Ab^[[2Jc^?d^Ie^MM-^@M-^[M-^_M--"});
    }
}

struct CharacterCase {
    Characters characters;
    std::string text;
    std::string shown;  // what the row holds
};

// Each character written as it is, or each of its bytes drawn visibly.
TEST_F(TerminalBox, CharactersOfEachCharacterSet) {
    const CharacterCase cases[] = {
        // UTF-8: well-formed characters as they are; C1 characters byte by byte; every byte of an
        // ill-formed sequence on its own: 0x80-0xC1 and 0xF5-0xFF never begin one, overlong forms
        // and surrogates are no characters, nor is a sequence cut short.
        {utf8, "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {utf8, "\xC2\x9B" "1m", "M-BM-^[1m"},
        {utf8, "\xC2\x85\xC2\x9F\xC2\xA0", "M-BM-^EM-BM-^_\xC2\xA0"},
        {utf8, "\xF5\x80\x80\x80", "M-uM-^@M-^@M-^@"},
        {utf8, "\xF8\xFE\xFF", "M-xM-~M-^?"},
        {utf8, "\xC0\xAF\xC1\x9B", "M-@M-/M-AM-^["},
        {utf8, "\xE0\x82\x9B", "M-`M-^BM-^["},
        {utf8, "\xED\xA0\x80", "M-mM- M-^@"},
        {utf8, "\xF4\x90\x80\x80", "M-tM-^PM-^@M-^@"},
        {utf8, "\xE2\x82" "a", "M-bM-^Ba"},
        // the last characters before the surrogates and past them, and the last code point
        {utf8, "\xED\x9F\xBB\xEE\x80\x80", "\xED\x9F\xBB\xEE\x80\x80"},
        {utf8, "\xF4\x8F\xBF\xBF", "M-tM-^OM-?M-?"},  // U+10FFFF is no character
        // U+0378 and U+D7FF are not assigned: the C library knows no width for them
        {utf8, "\xCD\xB8\xED\x9F\xBF", "M-MM-8M-mM-^_M-?"},
        // Format characters, of no width or of one: each byte drawn visibly.
        {utf8, "\xE2\x80\xAE" "x", "M-bM-^@M-.x"},                      // U+202E right-to-left override
        {utf8, "\xE2\x80\x8B\xEF\xBB\xBF", "M-bM-^@M-^KM-oM-;M-?"},     // U+200B, U+FEFF
        {utf8, "\xD8\x80\xD8\x85", "M-XM-^@M-XM-^E"},                   // U+0600, U+0605
        {utf8, "\xDB\x9D\xDC\x8F", "M-[M-^]M-\\M-^O"},                  // U+06DD, U+070F
        {utf8, "\xE0\xA3\xA2", "M-`M-#M-\""},                           // U+08E2
        {utf8, "\xF0\x91\x82\xBD", "M-pM-^QM-^BM-="},                   // U+110BD
        {utf8, "\xF0\x93\x90\xB0", "M-pM-^SM-^PM-0"},                   // U+13430
        {utf8, "\xF0\x9B\xB2\xA0\xF0\x9B\xB2\xA3", "M-pM-^[M-2M- M-pM-^[M-2M-#"},  // U+1BCA0, U+1BCA3
        {utf8, "\xF0\x9D\x85\xB3\xF0\x9D\x85\xBA", "M-pM-^]M-^EM-3M-pM-^]M-^EM-:"},  // U+1D173, U+1D17A
        {utf8, "\xF3\xA0\x80\x81", "M-sM- M-^@M-^A"},                   // U+E0001 language tag
        // Combining marks and conjoining vowels are characters of no width, written as they are.
        {utf8, "e\xCC\x81\xE0\xB8\x81\xE0\xB8\xB1\xE0\xB9\x88\xE1\x84\x80\xE1\x85\xA0",
         "e\xCC\x81\xE0\xB8\x81\xE0\xB8\xB1\xE0\xB9\x88\xE1\x84\x80\xE1\x85\xA0"},
        // Double-byte: a lead byte with a byte that makes a character of the set with it is that
        // character; with any other byte, or at the end, the lead byte is drawn visibly and the next
        // byte read on its own.
        {shift_jis, "\x82\xA0\x81\x80\xA1", "\x82\xA0\x81\x80\xA1"},
        {shift_jis, "\x81\x1b[2J", "M-^A^[[2J"},
        {shift_jis, "\x81\x7f\xFD", "M-^A^?M-}"},
        {gbk, "\x81\x40\xB0\xA1", "\x81\x40\xB0\xA1"},
        {gbk, "\x81\x0a" "b\x80\xFF", "M-^A"},  // the line feed ends the first line
        {gbk, "\x81\x9B\x81\x7F\xFF", "\x81\x9BM-^A^?M-^?"},
        {euc_kr, "\xB0\xA1\x9B" "H\x9B" "J", "\xB0\xA1M-^[HM-^[J"},
        {euc_kr, "\x81\x41\x81\x9B", "M-^AAM-^AM-^["},
        {gb2312, "\xB0\xA1\x9B" "H\x9B" "J\x81\x40", "\xB0\xA1M-^[HM-^[JM-^A@"},
        {big5, "\xA4\x40\x81\x9B" "2J", "\xA4\x40M-^AM-^[2J"},
        {big5, "\xA4\xA1\xA4", "\xA4\xA1M-$"},
        {johab, "\x88\x61\x88\x30\x88\x3F", "\x88\x61M-^H0M-^H?"},
    };
    for (const CharacterCase& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.text) + " under " + name_of(row.characters));
        const Drawing drawing = draw(row.text, row.characters, 80);
        ASSERT_GE(drawing.rows.size(), 6u);
        std::string shown = drawing.rows[2].bytes.substr(8);
        shown.erase(shown.find_last_not_of(" |") + 1);
        EXPECT_EQ(shown, row.shown);
    }
}

// The box measures characters in the columns the C library gives them: two for wide ones (emoji,
// the ideographs, a double-byte character), none for combining marks; the box around them is as
// around as many letters.
TEST_F(TerminalBox, WidthsOfCharacters) {
    const struct {
        Characters characters;
        std::string text;
        std::string letters;
    } cases[] = {
        {utf8, "\xE6\x97\xA5\xE6\x9C\xAC" "e\xCC\x81", "abcde"},
        {utf8, "\xC3\xA9\xE2\x82\xAC", "ab"},
        {utf8, "\xF0\x9F\x9A\x80\xE2\x9C\x85\xE2\x9A\xA1\xF0\x9F\xAB\xA0", "abcdefgh"},  // rocket, check, volt, melting
        {utf8, "\xE0\xB8\x81\xE0\xB8\xB1\xE0\xB9\x88\xE0\xA4\x95\xE0\xA4\x81", "ab"},   // Thai and Devanagari marks
        {shift_jis, "\x93\xFA\x96\x7B\xB1", "abcde"},
        {latin1, "\xE9\xE8", "ab"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.text) + " under " + name_of(row.characters));
        std::vector<std::string> box = draw(row.text, row.characters, 80).lines();
        ASSERT_NE(box[2].find(row.text), std::string::npos);
        box[2].replace(box[2].find(row.text), row.text.size(), row.letters);
        EXPECT_EQ(box, draw(row.letters, row.characters, 80).lines());
    }
}

// At 12 columns a text of rockets, two columns each, still keeps every row within the screen and
// its border at the right edge of the box.
TEST_F(TerminalBox, WideCharactersKeepTheBorderOnANarrowScreen) {
    const std::string rocket = "\xF0\x9F\x9A\x80";
    std::string rockets;
    for (int i = 0; i < 9; ++i) rockets += rocket;
    const Drawing drawing = draw(rockets, utf8, 12);
    std::vector<std::string> box = drawing.lines();
    for (std::string& row : box)
        for (std::size_t at = row.find(rocket); at != std::string::npos; at = row.find(rocket))
            row.replace(at, rocket.size(), "RR");
    for (const std::string& row : box) EXPECT_LE(row.size(), 12u) << row;
    const std::vector<std::string> rows = check_frame(box, 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"RRRRRR", "RRRRRR", "RRRRRR"}));
}

// Written without the box, to a terminal: each character as the box writes it, line feeds as they
// are, so nothing of the text acts on the terminal.
TEST_F(TerminalBox, TextWrittenVisiblyWithoutTheBox) {
    const struct {
        Characters characters;
        std::string text;
        std::string written;
    } cases[] = {
        {utf8, "\x1b]2;PWNED\a\x1b[2J\x1b[5;5HINJECTED", "^[]2;PWNED^G^[[2J^[[5;5HINJECTED"},
        {utf8, "a b\nc\r\x9b\xC2\x9B\xE2\x80\xAE\xC3\xA9", "a b\nc^MM-^[M-BM-^[M-bM-^@M-.\xC3\xA9"},
        {euc_kr, "\x9b" "H\x9b" "J\xB0\xA1", "M-^[HM-^[J\xB0\xA1"},
        {ascii, "\xC3\xA9\n", "M-CM-)\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.text) + " under " + name_of(row.characters));
        std::string written;
        const locale_t previous = uselocale(locale_of(row.characters));
        platform_posix::write_visibly(row.text.c_str(), {&written, collect});
        uselocale(previous);
        EXPECT_EQ(written, row.written);
    }
}

// A drawing of 800 letters under UTF-8, the first accented of them é (two bytes, one column, where
// a takes one byte: each adds a byte and changes nothing else).
std::string drawn_with_accents(std::size_t accented) {
    std::string text;
    for (std::size_t i = 0; i < 800; ++i) text += i < accented ? "\xC3\xA9" : "a";
    std::string bytes;
    const locale_t previous = uselocale(locale_of(utf8));
    platform_posix::draw_box({text.c_str(), "Orvanel.", true, 30, 100}, {&bytes, collect});
    uselocale(previous);
    return bytes;
}

// The drawing reaches the sink in pieces of 2048 bytes, the last one of any length, a single byte
// included: every byte of a text as long as a piece and one more is written, and a box of that
// length still ends in its corner.
TEST_F(TerminalBox, EveryPieceReachesTheSinkHoweverShort) {
    for (const std::size_t length : {1u, 2u, 2047u, 2048u, 2049u, 2050u, 4097u}) {
        SCOPED_TRACE(length);
        const std::string text(length, 'a');
        std::string written;
        platform_posix::write_visibly(text.c_str(), {&written, collect});
        EXPECT_EQ(written.size(), length);
        EXPECT_TRUE(written == text);
    }
    const std::size_t piece_and_one = 2049;
    const std::size_t plain = drawn_with_accents(0).size();
    ASSERT_LT(plain, piece_and_one);
    ASSERT_LE(piece_and_one - plain, 800u);
    const std::string bytes = drawn_with_accents(piece_and_one - plain);
    EXPECT_EQ(bytes.size(), piece_and_one);
    EXPECT_TRUE(bytes.ends_with("-+")) << testing::PrintToString(bytes.substr(bytes.size() - 5));
}

void discard(void*, const char*, std::size_t) {}

// Drawing takes no memory of its own: a box of 4 MB of text is drawn in a child whose address space
// can grow by 4 MB at most.
TEST_F(TerminalBox, DrawingTakesNoMemoryOfItsOwn) {
    std::string text;
    for (int i = 0; text.size() < (4u << 20); ++i) text += "w\xE9rd\x81\x1b" + std::to_string(i) + " ";
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unsigned long pages = 0;
        std::FILE* statm = std::fopen("/proc/self/statm", "r");
        if (statm == nullptr || std::fscanf(statm, "%lu", &pages) != 1) _exit(2);
        std::fclose(statm);
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (4u << 20);
        const rlimit address_space{limit, limit};
        if (setrlimit(RLIMIT_AS, &address_space) != 0) _exit(3);
        for (const Characters& characters : {ascii, shift_jis, utf8}) {
            uselocale(locale_of(characters));
            platform_posix::draw_box({text.c_str(), "Orvanel.", true, 200, 60}, {nullptr, discard});
        }
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
