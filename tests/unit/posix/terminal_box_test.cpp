// The box as drawn for a terminal screen, read back as a picture: the rows it writes where its cursor
// position sequences put them, their borders and margins, and what each byte of the text becomes
// under each code page.
#include "platform/posix/terminal_box.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/box_picture.h"

namespace {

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
Drawing draw(const std::string& text, std::uint32_t code_page, int columns, int rows = 100,
             const char* caption = "Orvanel.", bool information = true) {
    Drawing drawing;
    platform_posix::draw_box({text.c_str(), caption, information, code_page, columns, rows},
                             {&drawing.bytes, collect});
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

TEST(TerminalBox, TheWholePictureCentredOnTheScreen) {
    const Drawing box = draw("x y ", 1252, 80, 24);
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
    EXPECT_EQ(draw("Runtime error", 1252, 80, 24, "Error", false).lines(), error_box);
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
TEST(TerminalBox, WidthFollowsTheTerminalAndLinesBreakBetweenWords) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += (i % 3 == 0 ? "w" : "word") + std::to_string(i * 37) + " ";
    for (const int columns : {80, 40, 24, 19}) {  // room for the longest word, 8
        SCOPED_TRACE(columns);
        const std::vector<std::string> box = draw(text, 1252, columns).lines();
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
TEST(TerminalBox, LongWordsAreCutAndLineFeedsBreak) {
    const std::vector<std::string> rows = check_frame(draw("ab " + std::string(30, 'x') + " cd\nef\n", 1252, 24).lines(), 5);
    EXPECT_EQ(rows, (std::vector<std::string>{"ab", std::string(13, 'x'), std::string(13, 'x'), "xxxx cd", "ef", ""}));
}

// At 12 columns the box still fits across: the caption is cut and the mark left out. Narrower, every
// row is cut at the screen's edge, so that nothing wraps.
TEST(TerminalBox, NarrowScreens) {
    const std::vector<std::string> twelve = draw("x y", 1252, 12).lines();
    EXPECT_EQ(twelve.front(), "+- Orva ---+");
    EXPECT_EQ(check_frame(twelve, 0), std::vector<std::string>{"x y"});
    // Every byte drawn visibly, up to four columns each: still within the width from 12 columns up.
    for (int columns = 12; columns <= 30; ++columns) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> box = draw("\x01\x9b\xff\xe2\x80\xae \x9b\x9b\x9b", 65001, columns).lines();
        EXPECT_LE(box.front().size(), static_cast<std::size_t>(columns));
        check_frame(box, columns >= 15 ? 5 : 0);
    }
    for (const int columns : {1, 5, 11}) {
        SCOPED_TRACE(columns);
        const Drawing narrow = draw("x y", 1252, columns);
        ASSERT_EQ(narrow.rows.size(), 6u);
        for (const PictureRow& row : narrow.rows) {
            EXPECT_EQ(row.column, 1);
            EXPECT_EQ(row.bytes, twelve[&row - narrow.rows.data()].substr(0, static_cast<std::size_t>(columns)));
        }
    }
}

// A box taller than the screen keeps its caption, the start of its text and its button row.
TEST(TerminalBox, ATallBoxKeepsItsTop) {
    std::string text;
    for (int i = 1; i <= 2000; ++i) text += std::to_string(i) + " ";
    const Drawing tall = draw(text, 1252, 40, 12);
    ASSERT_EQ(tall.rows.size(), 12u);
    for (std::size_t i = 0; i < tall.rows.size(); ++i) EXPECT_EQ(tall.rows[i].row, static_cast<int>(i) + 1);
    const std::vector<std::string> rows = check_frame(tall.lines(), 5);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0].substr(0, 6), "1 2 3 ");
    EXPECT_EQ(joined(rows), text.substr(0, joined(rows).size()));
}

// Under a single-byte code page: C0, DEL and 0x80-0x9F drawn visibly, 0xA0-0xFF written as they are,
// one column each.
TEST(TerminalBox, SingleByteCodePage) {
    std::string high;
    for (int byte = 0xA0; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
    const std::vector<std::string> rows = check_frame(draw(high, 1252, 120).lines(), 5);
    EXPECT_EQ(rows, std::vector<std::string>{high});
    const std::vector<std::string> controls =
        check_frame(draw("a\x01" "b\x1b[2Jc\x7f" "d\te\r\x80\x9b\x9f", 1252, 80).lines(), 5);
    EXPECT_EQ(controls, std::vector<std::string>{"a^Ab^[[2Jc^?d^Ie^MM-^@M-^[M-^_"});
}

struct CharacterCase {
    std::uint32_t code_page;
    std::string text;
    std::string shown;  // what the row holds
};

// Each character written as it is, or each of its bytes drawn visibly.
TEST(TerminalBox, CharactersOfEachCodePage) {
    const CharacterCase cases[] = {
        // UTF-8: well-formed characters as they are; C1 characters as the controls they are; every
        // byte of an ill-formed sequence on its own: 0x80-0xC1 and 0xF5-0xFF never begin one,
        // overlong forms and surrogates are no characters, nor is a sequence cut short.
        {65001, "\xC3\xA9\xE2\x82\xAC", "\xC3\xA9\xE2\x82\xAC"},
        {65001, "\xC2\x9B" "1m", "M-^[1m"},
        {65001, "\xF5\x80\x80\x80", "M-uM-^@M-^@M-^@"},
        {65001, "\xF8\xFE\xFF", "M-xM-~M-^?"},
        {65001, "\xC0\xAF\xC1\x9B", "M-@M-/M-AM-^["},
        {65001, "\xE0\x82\x9B", "M-`M-^BM-^["},
        {65001, "\xED\xA0\x80", "M-mM- M-^@"},
        {65001, "\xF4\x90\x80\x80", "M-tM-^PM-^@M-^@"},
        {65001, "\xE2\x82" "a", "M-bM-^Ba"},
        {65001, "\xE2\x80\xAE" "x", "M-bM-^@M-.x"},  // right-to-left override
        // Double-byte: a lead byte with one of its second bytes is a character; with any other byte,
        // or at the end, the lead byte is drawn visibly and the next byte read on its own.
        {932, "\x82\xA0\x81\x80\xA1", "\x82\xA0\x81\x80\xA1"},
        {932, "\x81\x1b[2J", "M-^A^[[2J"},
        {932, "\x81\x7f\xA0\xFD", "M-^A^?M- M-}"},
        {936, "\x81\x40\x81\x9B\xFE\xFE", "\x81\x40\x81\x9B\xFE\xFE"},
        {936, "\x81\x0a" "b\x80\xFF", "M-^A"},  // the line feed ends the first line
        {949, "\x81\x41\x81\x5B", "\x81\x41M-^A["},
        {950, "\xA4\x40\x81\x9B" "2J", "\xA4\x40M-^AM-^[2J"},
        {950, "\xA4\xA1\xA4", "\xA4\xA1M-$"},
        {1361, "\x88\x61\x88\x30", "\x88\x61M-^H0"},
    };
    for (const CharacterCase& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.text) + " under " + std::to_string(row.code_page));
        const Drawing drawing = draw(row.text, row.code_page, 80);
        ASSERT_GE(drawing.rows.size(), 6u);
        std::string shown = drawing.rows[2].bytes.substr(8);
        shown.erase(shown.find_last_not_of(" |") + 1);
        EXPECT_EQ(shown, row.shown);
    }
}

// The box measures characters in columns: under UTF-8 a character may take two columns or none;
// under a double-byte code page a character takes two; the box around them is as around as many
// letters.
TEST(TerminalBox, WidthsOfCharacters) {
    const struct {
        std::uint32_t code_page;
        std::string characters;
        std::string letters;
    } cases[] = {
        {65001, "\xE6\x97\xA5\xE6\x9C\xAC" "e\xCC\x81", "abcde"},
        {65001, "\xC3\xA9\xE2\x82\xAC", "ab"},
        {932, "\x93\xFA\x96\x7B\xB1", "abcde"},
        {1252, "\xE9\xE8", "ab"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.code_page);
        std::vector<std::string> box = draw(row.characters, row.code_page, 80).lines();
        box[2].replace(box[2].find(row.characters), row.characters.size(), row.letters);
        EXPECT_EQ(box, draw(row.letters, row.code_page, 80).lines());
    }
}

void discard(void*, const char*, std::size_t) {}

// Drawing takes no memory of its own: a box of 4 MB of text is drawn in a child whose address space
// can grow by 4 MB at most.
TEST(TerminalBox, DrawingTakesNoMemoryOfItsOwn) {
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
        for (const std::uint32_t code_page : {1252u, 932u, 65001u})
            platform_posix::draw_box({text.c_str(), "Orvanel.", true, code_page, 200, 60}, {nullptr, discard});
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

}  // namespace
