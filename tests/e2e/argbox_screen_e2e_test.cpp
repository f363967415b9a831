// The box on a real terminal screen, read back through a terminal emulator (tmux on a private
// socket): drawn on the alternate screen, centred and whole at every size the terminal takes, and
// what the screen shows once it has closed: what it showed before, and nothing of the box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/box_picture.h"
#include "tests/e2e/emulator.h"
#include "tests/e2e/made_locale.h"
#include "tests/e2e/process_runner.h"

namespace {

using e2e::any_of_a_box;
using e2e::Emulator;
using e2e::have_tmux;
using e2e::Screen;

// A shell command: text without a line end, then argbox with the given words, then more text.
std::string around_argbox(const std::string& before, const std::string& words) {
    return "export LC_ALL=C\n" + before + "\n" + ARGBOX_PATH + " " + words + "\nprintf '|after'\nsleep 600\n";
}

// The box as it stands on the screen: its rows from the top border to the bottom one, each cut from
// the box's left edge; empty when the screen shows no whole box.
Screen box_on(const Screen& screen) {
    for (std::size_t top = 0; top < screen.size(); ++top) {
        const std::size_t left = screen[top].find("+- ");
        if (left == std::string::npos) continue;
        Screen box;
        for (std::size_t row = top; row < screen.size(); ++row) {
            box.push_back(screen[row].size() > left ? screen[row].substr(left) : "");
            if (row > top && box.back().starts_with("+-") && box.back().find_first_not_of('-', 1) == box.back().size() - 1)
                return box;
        }
    }
    return {};
}

// The screen once it shows a whole box, its bottom border drawn too; empty when it does not within
// a generous time.
Screen wait_for_box(const Emulator& emulator) {
    return emulator.wait_until([](const Screen& screen) { return !box_on(screen).empty(); }, "a whole box");
}

// Whether lines are a whole box no wider than columns: borders of equal length, every row framed.
bool framed_within(const Screen& box, std::size_t columns) {
    if (box.size() < 6) return false;
    const std::size_t width = box.front().size();
    if (width > columns || box.front().back() != '+') return false;
    for (std::size_t i = 1; i + 1 < box.size(); ++i)
        if (box[i].size() != width || box[i].front() != '|' || box[i].back() != '|') return false;
    return box.back() == "+" + std::string(width - 2, '-') + "+";
}

void expect_box(const Screen& screen, std::size_t columns) {
    const Screen box = box_on(screen);
    EXPECT_TRUE(framed_within(box, columns)) << testing::PrintToString(screen);
}

TEST(ArgboxScreen, TheScreenBeforeIsThereAgainAfterwards) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 12, around_argbox("printf 'abc def'", "x y"));
    const Screen with_box = wait_for_box(emulator);
    EXPECT_EQ(box_on(with_box), box_of_x_y);
    ASSERT_EQ(with_box.size(), 9u);  // centred: (12 - 6) / 2 rows above, (40 - 16) / 2 columns left of it
    EXPECT_EQ(with_box[3], std::string(12, ' ') + box_of_x_y[0]);
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc def|after"});
}

// The line that runs both programs one after the other: the box stands on a screen of its own, and
// argcon's prompt is there again once it has closed.
TEST(ArgboxScreen, AfterArgconsPrompt) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 16, "export LC_ALL=C\n" ARGCON_PATH " a; " ARGBOX_PATH " x y\nprintf '|after'\nsleep 600\n");
    const Screen prompt = emulator.wait_for("Press any key to exit.");
    ASSERT_TRUE(emulator.wait_for_raw_input());  // so that the key is not echoed before the wait
    emulator.press("k");
    const Screen with_box = wait_for_box(emulator);
    EXPECT_EQ(box_on(with_box), box_of_x_y);
    EXPECT_EQ(box_on(with_box).size() + 5, with_box.size());  // nothing but the box
    emulator.press("Enter");
    Screen expected = prompt;
    expected.back() += "|after";
    EXPECT_EQ(emulator.wait_for("|after"), expected);
}

// At the foot of a full screen nothing scrolls: the screen from before is there again as it was.
TEST(ArgboxScreen, AtTheFootOfAFullScreen) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 12, around_argbox("seq 1 20; printf 'abc def'", "x y"));
    EXPECT_EQ(box_on(wait_for_box(emulator)), box_of_x_y);
    emulator.press("Enter");
    Screen expected;
    for (int i = 10; i <= 20; ++i) expected.push_back(std::to_string(i));
    expected.push_back("abc def|after");
    EXPECT_EQ(emulator.wait_for("|after"), expected);
}

// A box taller than the screen keeps its top, as a message box does: the caption, the start of the
// text and the button row.
TEST(ArgboxScreen, ABoxTallerThanTheScreen) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 8, around_argbox("echo first; printf 'abc def'", "\"$(printf '\"a\\nb\\nc\\nd\\ne\"')\""));
    const Screen box = box_on(wait_for_box(emulator));
    const Screen expected = {
        "+- Orvanel. ---+", "|              |", "|  (i)  a      |", "|       b      |",
        "|       c      |", "|              |", "|    [ OK ]    |", "+--------------+",
    };
    EXPECT_EQ(box, expected);
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), (Screen{"first", "abc def|after"}));
}

// The box is as wide as the terminal at most, its borders line up, and control bytes are drawn as
// ^X and M-^X, C1 ones too under a single-byte code page (where 0x9B would start a sequence).
TEST(ArgboxScreen, FollowsTheWidthAndShowsControlBytes) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    const std::string words = "\"$(printf '\"a\\033[2Jb\\233" "31mc\\177d\\205e\"')\" "
                              "the quick brown fox jumps over the lazy dog again and again";
    Emulator emulator(40, 20, around_argbox("printf 'abc def'", words));
    const Screen box = box_on(wait_for_box(emulator));
    ASSERT_TRUE(framed_within(box, 40));
    EXPECT_GE(box[0].size(), 34u);  // a long text fills the width but for a word that did not fit
    EXPECT_EQ(box[2].substr(8, box[2].find(' ', 8) - 8), "a^[[2JbM-^[31mc^?dM-^Ee");
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc def|after"});
}

std::string many_words() {
    std::string words = "resize me:";
    for (int i = 0; i < 30; ++i) words += " w" + std::to_string(i);
    return words;
}

// Resized while it is up, the box is drawn again, whole, for the new width each time; once it has
// closed the screen shows what it showed before.
TEST(ArgboxScreen, DrawnAgainWhenTheTerminalIsResized) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(100, 20, around_argbox("printf 'KEEPME\\n'", "'" + many_words() + "'"));
    const auto box_width = [](const Screen& screen) { return box_on(screen).empty() ? 0 : box_on(screen)[0].size(); };
    expect_box(wait_for_box(emulator), 100);
    emulator.resize(40, 20);
    expect_box(emulator.wait_until([&](const Screen& screen) { return box_width(screen) > 0 && box_width(screen) <= 40; },
                                   "the box within 40 columns"),
               40);
    emulator.resize(100, 20);
    const Screen wide = emulator.wait_until([&](const Screen& screen) { return box_width(screen) > 40; },
                                            "the box wider again");
    expect_box(wide, 100);
    EXPECT_EQ(box_on(wide)[2].substr(8, 10), "resize me:");
    emulator.press("Enter");
    const Screen after = emulator.wait_for("|after");
    EXPECT_EQ(after, (Screen{"KEEPME", "|after"}));
    EXPECT_FALSE(any_of_a_box(after));
}

// A terminal of 12 columns, as narrow as the least box, and one the box just fits: the box whole
// within it, the screen from before there again afterwards.
TEST(ArgboxScreen, NarrowTerminalsAndABoxThatJustFits) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    const struct {
        int columns;
        int rows;
        Screen box;
    } cases[] = {
        {12, 10, {"+- Orva ---+", "|          |", "|  x y     |", "|          |", "|  [ OK ]  |", "+----------+"}},
        {16, 6, box_of_x_y},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.columns);
        Emulator emulator(row.columns, row.rows, around_argbox("printf 'abc'", "x y"));
        const Screen with_box = wait_for_box(emulator);
        EXPECT_EQ(box_on(with_box), row.box);
        emulator.press("Enter");
        EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc|after"});
    }
}

// A terminal of three to five rows still shows a line of the text: the blank rows go first, the
// one above the text first, then the button row.
TEST(ArgboxScreen, LowTerminalsKeepALineOfText) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    const Screen& full = box_of_x_y;
    const struct {
        int rows;
        Screen box;
    } cases[] = {
        {5, {full[0], full[2], full[3], full[4], full[5]}},
        {4, {full[0], full[2], full[4], full[5]}},
        {3, {full[0], full[2], full[5]}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.rows);
        Emulator emulator(16, row.rows, around_argbox("printf 'abc'", "x y"));
        EXPECT_EQ(box_on(emulator.wait_for("x y")), row.box);
        emulator.press("Enter");
        EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc|after"});
    }
}

// Characters two columns wide, as the C library measures them, at 12 columns: three to a line, and
// every row ends at the box's right border.
TEST(ArgboxScreen, WideCharactersKeepTheBorderAtTwelveColumns) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    ASSERT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "C", "UTF-8")) << e2e::localedef_missing;
    const std::string rocket = "\xF0\x9F\x9A\x80";
    std::string rockets;
    for (int i = 0; i < 9; ++i) rockets += rocket;
    Emulator emulator(12, 12, "export LOCPATH=" + e2e::own_locale_folder().string() + " LC_ALL=C.UTF-8\n" +
                                  "printf 'abc'\n" ARGBOX_PATH " " + rockets + "\nprintf '|after'\nsleep 600\n");
    Screen box = box_on(emulator.wait_for("[ OK ]"));
    for (std::string& line : box)
        for (std::size_t at = line.find(rocket); at != std::string::npos; at = line.find(rocket))
            line.replace(at, rocket.size(), "RR");
    const Screen expected = {"+- Orva ---+", "|          |", "|  RRRRRR  |", "|  RRRRRR  |", "|  RRRRRR  |",
                             "|          |", "|  [ OK ]  |", "+----------+"};
    EXPECT_EQ(box, expected);
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc|after"});
}

// Where argbox has no box to draw (no controlling terminal, or no descriptor left to open it) and
// its standard output is the terminal, the text is drawn visibly there: no title set, no screen
// cleared, nothing written anywhere but after what was there.
TEST(ArgboxScreen, WithoutTheBoxTheTextDoesNotActOnTheTerminal) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    // The parameter is made before the limit, which leaves the shell no pipe for it.
    const std::string parameter = "p=\"$(printf '\"\\033]2;PWNED\\007\\033[2J\\033[5;5HINJECTED\\233" "2J\"')\"\n";
    std::vector<std::string> starts{std::string("setsid ") + ARGBOX_PATH + " \"$p\""};
    // Three descriptors are the standard ones alone: none is left to open the terminal with, whatever
    // the shell in the pane holds open beyond them.
    if (!e2e::programs_need_descriptors_to_start)
        starts.push_back(std::string("(ulimit -n 3; exec ") + ARGBOX_PATH + " \"$p\")");
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        Emulator emulator(80, 12, "export LC_ALL=C\n" + parameter + "printf 'abc\\n'\n" + start +
                                      "\nprintf '|after'\nsleep 600\n");
        EXPECT_EQ(emulator.wait_for("|after"),
                  (Screen{"abc", "Orvanel.", "^[]2;PWNED^G^[[2J^[[5;5HINJECTEDM-^[2J", "|after"}));
        EXPECT_EQ(emulator.title().find("PWNED"), std::string::npos);
    }
}

}  // namespace
