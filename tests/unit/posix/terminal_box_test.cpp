// The box as drawn for a terminal, checked as a picture: its lines, borders and margins. The texts
// here are ASCII, so the picture does not depend on the locale's code page.
#include "platform/posix/terminal_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/box_picture.h"

using platform_posix::draw_box;

namespace {

TEST(TerminalBox, TheWholePicture) {
    EXPECT_EQ(draw_box("x y ", "Orvanel.", true, 80), box_of_x_y);
    const std::vector<std::string> error_box = {
        "+- Error ---------+",
        "|                 |",
        "|  Runtime error  |",
        "|                 |",
        "|     [ OK ]      |",
        "+-----------------+",
    };
    EXPECT_EQ(draw_box("Runtime error", "Error", false, 80), error_box);
}

// Every line as wide as the top one, framed by borders, with blank margins; the text is what the
// rows hold between the margins.
std::string check_frame(const std::vector<std::string>& box, std::size_t mark_width) {
    const std::string mark = "(i)  ";
    std::string text;
    EXPECT_GE(box.size(), 5u);
    const std::size_t width = box.front().size();
    EXPECT_EQ(box.front().substr(0, 3), "+- ");
    EXPECT_EQ(box.front().back(), '+');
    EXPECT_EQ(box.back(), "+" + std::string(width - 2, '-') + "+");
    EXPECT_EQ(box[1], "|" + std::string(width - 2, ' ') + "|");
    EXPECT_EQ(box[box.size() - 3], box[1]);
    for (std::size_t i = 1; i + 1 < box.size(); ++i) {
        SCOPED_TRACE(box[i]);
        EXPECT_EQ(box[i].size(), width);
        EXPECT_EQ(box[i].front(), '|');
        EXPECT_EQ(box[i].back(), '|');
        if (i >= 2 && i + 3 < box.size()) {
            EXPECT_EQ(box[i].substr(1, 2), "  ");  // the left margin, then the mark on the first row only
            EXPECT_EQ(box[i].substr(3, mark_width), i == 2 ? mark.substr(0, mark_width) : std::string(mark_width, ' '));
            EXPECT_EQ(box[i].substr(width - 3, 2), "  ");  // the right margin
            text += box[i].substr(3 + mark_width, width - 6 - mark_width);
        }
    }
    return text;
}

TEST(TerminalBox, WidthFollowsTheTerminal) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "word" + std::to_string(i) + " ";
    for (const int columns : {80, 40, 24, 16}) {
        SCOPED_TRACE(columns);
        const std::vector<std::string> box = draw_box(text.c_str(), "Orvanel.", true, columns);
        EXPECT_EQ(box.front().size(), static_cast<std::size_t>(columns));  // a long text fills the width
        std::string shown = check_frame(box, 5);
        // The rows hold the whole text in order, then blanks.
        shown.erase(shown.find_last_not_of(' ') + 1);
        std::string compact;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!(shown[i] == ' ' && i + 1 < shown.size() && shown[i + 1] == ' ')) compact += shown[i];
        EXPECT_NE(compact.find("word0"), std::string::npos);
        EXPECT_NE(compact.find("word29"), std::string::npos);
    }
    // Narrower than the caption and the button need: as narrow as they allow.
    EXPECT_EQ(draw_box("x", "Orvanel.", true, 10).front().size(), 16u);
}

TEST(TerminalBox, ControlBytesAreShownVisibly) {
    const std::string text = "a\x01" "b\x1b[2Jc\x7f" "d\te\r";
    const std::vector<std::string> box = draw_box(text.c_str(), "Orvanel.", true, 80);
    const std::string shown = check_frame(box, 5);
    EXPECT_EQ(shown.substr(0, shown.find_last_not_of(' ') + 1), "a^Ab^[[2Jc^?d^Ie^M");
    for (const std::string& line : box)
        for (const char byte : line) EXPECT_TRUE(byte >= 0x20 && byte < 0x7f) << static_cast<int>(byte);
}

TEST(TerminalBox, ALineFeedStartsANewLine) {
    const std::vector<std::string> box = draw_box("one\ntwo", "Orvanel.", true, 80);
    ASSERT_EQ(box.size(), 7u);
    EXPECT_EQ(box[2], "|  (i)  one    |");
    EXPECT_EQ(box[3], "|       two    |");
}

}  // namespace
