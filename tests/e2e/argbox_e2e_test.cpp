// The built argbox as a user runs it: without a terminal the box goes to standard output as the
// caption, a line feed, the text and a line feed; on a terminal it is drawn and closed by a key.
#include <gtest/gtest.h>

#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/e2e/process_runner.h"
#include "tests/e2e/made_locale.h"
#include "tests/same_bytes.h"
#include "tests/terminal_attributes.h"

namespace {



struct DetachedCase {
    std::vector<std::string> argv;
    std::string text;
};

// Every byte from 0x21 to 0xFF but the quote, each a parameter of its own.
DetachedCase every_ordinary_byte() {
    DetachedCase c{{"argbox"}, ""};
    for (int byte = 0x21; byte <= 0xFF; ++byte) {
        if (byte == '"') continue;
        c.argv.emplace_back(1, static_cast<char>(byte));
        c.text += static_cast<char>(byte);
        c.text += ' ';
    }
    return c;
}

// Every separator byte, 0x01 to 0x20, inside one quoted stretch.
DetachedCase every_separator_quoted() {
    std::string separators;
    for (int byte = 0x01; byte <= 0x20; ++byte) separators += static_cast<char>(byte);
    return {{"argbox", "\"" + separators + "\"", "z"}, separators + " z "};
}

const std::vector<DetachedCase> detached_cases = {
    {{"argbox"}, "No parameters in command line!"},
    {{"argbox", "\"\"\""}, "No parameters in command line!"},
    {{"argbox", "\x01\x02 \x1f"}, "No parameters in command line!"},
    {{"argbox", "a", "b"}, "a b "},
    {{"argbox", "\"a b\""}, "a b "},
    {{"argbox", "a\"\"", "\"b\""}, "a b "},
    {{"argbox", "\"\"", "x"}, "x "},
    {{"argbox", "a\tb", "c\nd", "e\rf\x7fg"}, "a b c d e f\x7fg "},
    {{"argbox", "\"a\tb\""}, "a\tb "},
    // Unbalanced and doubled quotes.
    {{"argbox", "\"abc", "d"}, "abc d "},
    {{"argbox", "a", "\"\"\"", "b"}, "a  b "},
    {{"argbox", "\"a\"\"b\"", "\"\"\"\"x"}, "ab x "},
    {{"argbox", "a\\\"b", "c"}, "a\\b c "},
    {{"argbox", "a", "\""}, "a "},
    // Lead bytes of the double-byte code pages, at the end of the line too.
    {{"argbox", "\x81\x40", "a\x81"}, "\x81\x40 a\x81 "},
    // The first word is taken for the program name whatever it holds.
    {{"\"my prog\"", "x"}, "x "},
    every_ordinary_byte(),
    every_separator_quoted(),
};

std::string shown(const std::string& text) { return "Orvanel.\n" + text + "\n"; }

TEST(ArgboxDetached, WritesCaptionAndTextAndEndsWithZero) {
    for (const DetachedCase& c : detached_cases) {
        SCOPED_TRACE(testing::PrintToString(c.argv));
        for (const e2e::StandardOutput output : {e2e::StandardOutput::file, e2e::StandardOutput::pipe}) {
            const e2e::Outcome outcome = e2e::run_detached({.program = ARGBOX_PATH, .argv = c.argv, .output = output});
            EXPECT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exit_status, 0);
            EXPECT_SAME_BYTES(outcome.standard_output, shown(c.text));
            EXPECT_EQ(outcome.standard_error, "");
        }
    }
}

TEST(ArgboxDetached, LongestWindowsLineOfOneByteParameters) {
    // A one-byte program name and 16383 one-byte parameters: 32767 bytes of line.
    e2e::Run run{.program = ARGBOX_PATH, .argv = {"b"}};
    std::string text;
    for (int i = 0; i < 16383; ++i) {
        char byte = static_cast<char>(0x21 + i % 0xDF);
        if (byte == '"') byte = 'q';
        run.argv.emplace_back(1, byte);
        text += byte;
        text += ' ';
    }
    // Joining rescans the line once per parameter: seconds in a plain build, far more under the
    // sanitizers on a loaded machine. The limit only guards against a hang.
    const e2e::Outcome outcome = e2e::run_detached(run, e2e::Milliseconds{600000});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_SAME_BYTES(outcome.standard_output, shown(text));
}

TEST(ArgboxDetached, StandardOutputClosedStillEndsWithZero) {
    const e2e::Outcome outcome =
        e2e::run_detached({.program = ARGBOX_PATH, .argv = {"argbox", "a"}, .output = e2e::StandardOutput::broken_pipe});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
}

// The attributes a fresh pseudo-terminal starts with, as the program's terminal had them.
termios fresh_terminal_attributes() {
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) ADD_FAILURE() << "openpty";
    termios attributes{};
    tcgetattr(slave, &attributes);
    close(master);
    close(slave);
    return attributes;
}

// The box takes itself away by leaving the alternate screen.
constexpr char box_gone[] = "\x1b[?1049l";

TEST(ArgboxTerminal, DrawsTheBoxAndClosesOnEachClosingKey) {
    for (const std::string key : {"\r", " ", "\x1b", "\x1b\x1b"}) {
        SCOPED_TRACE(testing::PrintToString(key));
        e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = {"argbox", "hello", "\"big world\""},
                                .output = e2e::StandardOutput::pipe});
        ASSERT_TRUE(terminal.wait_for_text("Orvanel."));
        ASSERT_TRUE(terminal.wait_for_text("hello big world "));
        ASSERT_TRUE(terminal.wait_for_text("[ OK ]"));
        EXPECT_NE(terminal.screen().find("(i)"), std::string::npos);
        ASSERT_TRUE(terminal.wait_for_raw_input());
        terminal.send(key);
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, 0);
        // Nothing went to standard output: the box was on the terminal.
        EXPECT_EQ(outcome.standard_output, "");
        EXPECT_NE(terminal.screen().find(box_gone), std::string::npos);
        expect_same_attributes(terminal.attributes(), fresh_terminal_attributes());
    }
}

TEST(ArgboxTerminal, OtherKeysLeaveTheBoxOpen) {
    e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = {"argbox", "x"}});
    ASSERT_TRUE(terminal.wait_for_text("[ OK ]"));
    ASSERT_TRUE(terminal.wait_for_raw_input());
    // An arrow key, a letter, Ctrl+C: none of them closes the box or ends the program, so that the
    // Enter after them is the key that closes it, and nothing is left queued.
    terminal.send("\x1b[Aq\x03");
    terminal.send("\r");
    const e2e::Outcome outcome = terminal.finish();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_NE(terminal.screen().find(box_gone), std::string::npos);
    EXPECT_SAME_BYTES(terminal.queued_input(), "");
}

TEST(ArgboxTerminal, ControlBytesAreDrawnVisibly) {
    ASSERT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "C", "UTF-8")) << e2e::localedef_missing;
    // A title-setting sequence and a bell inside a quoted stretch, a C1 control in UTF-8 (drawn byte
    // by byte), and a byte 0x9B that is no UTF-8 but that a terminal may take for the C1 control that
    // starts a sequence.
    e2e::Terminal terminal({.program = ARGBOX_PATH,
                            .argv = {"argbox", "\"a\x1b]0;owned\x07" "b\"", "c\xc2\x9b" "2Jd", "e\x9b" "1mf"},
                            .environment = {"LOCPATH=" + e2e::own_locale_folder().string(), "LC_ALL=C.UTF-8"}});
    ASSERT_TRUE(terminal.wait_for_text("a^[]0;owned^Gb cM-BM-^[2Jd eM-^[1mf "));
    ASSERT_TRUE(terminal.wait_for_raw_input());
    EXPECT_EQ(terminal.settled_screen().find("\x1b]"), std::string::npos);
    EXPECT_EQ(terminal.screen().find('\x07'), std::string::npos);
    EXPECT_EQ(terminal.screen().find('\x9b'), std::string::npos);
    terminal.send("\r");
    EXPECT_EQ(terminal.finish().exit_status, 0);
}

// With standard input closed (argbox x <&-), the terminal opens as descriptor 0: the box is drawn
// for the terminal's own size, as with standard input open, and closed by its key.
TEST(ArgboxTerminal, StandardInputClosedDrawsTheSameBox) {
    std::vector<std::string> argv = {"argbox"};
    for (int i = 0; i < 40; ++i) argv.push_back("word" + std::to_string(i));
    std::string screens[2];
    for (const bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "standard input closed" : "standard input open");
        e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = argv, .output = e2e::StandardOutput::pipe,
                                .environment = {"LC_ALL=C"}, .input_closed = closed, .columns = 50, .rows = 14});
        ASSERT_TRUE(terminal.wait_for_text("[ OK ]"));
        ASSERT_TRUE(terminal.wait_for_raw_input());
        screens[closed] = terminal.settled_screen();
        terminal.send("\r");
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, 0);
    }
    EXPECT_SAME_BYTES(screens[1], screens[0]);
}

}  // namespace
