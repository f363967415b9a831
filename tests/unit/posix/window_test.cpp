// The message box stand-in on a real pseudo-terminal: which keys typed in one burst close it, and
// what it leaves queued for the next reader.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "tests/same_bytes.h"
#include "tests/unit/posix/pty_child.h"

namespace {

using pty_child::Child;
using pty_child::PseudoTerminal;
using pty_child::send_rest_of_queue;

struct BurstCase {
    const char* name;
    std::string typed;  // in one burst, once the box waits
    std::string left;   // queued once it has closed
};

TEST(MessageBox, ClosesOnTheFirstClosingKeyOfABurst) {
    const BurstCase cases[] = {
        {"a letter, then Enter", "q\r", ""},
        {"an arrow, a letter and Ctrl+C, then Space and more", "\x1b[Aq\x03 xy", "xy"},
        {"Alt+Enter, then Enter", "\x1b\rab\rcd\r", "cd\n"},
        {"Esc twice", "\x1b\x1b", ""},
        // The byte after two ESCs is read to tell Alt+Esc from Alt with a sequence.
        {"3000 Esc", std::string(3000, '\x1b'), std::string(2997, '\x1b')},
    };
    for (const BurstCase& row : cases) {
        SCOPED_TRACE(row.name);
        PseudoTerminal terminal;
        Child child(&terminal, [&](int report) {
            platform::MessageBoxA(0, "x", "Orvanel.", platform::MB_ICONINFORMATION);
            send_rest_of_queue(report, terminal.slave);
        });
        ASSERT_TRUE(child.wait_for_raw_input());
        ASSERT_EQ(write(terminal.master, row.typed.data(), row.typed.size()), static_cast<ssize_t>(row.typed.size()));
        EXPECT_SAME_BYTES(child.receive_rest_of_queue(), row.left);
    }
}

// The information mark stands in the box for the style that asks for it, and only for that one: the
// error box (MB_OK alone) has none.
TEST(MessageBox, TheInformationMarkOnlyForItsStyle) {
    const struct {
        std::uint32_t style;
        bool marked;
    } cases[] = {{platform::MB_ICONINFORMATION | platform::MB_OK, true}, {platform::MB_OK, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.style);
        PseudoTerminal terminal;
        Child child(&terminal, [&](int report) {
            platform::MessageBoxA(0, "Runtime error 203 at 00401000", "Error", row.style);
            send_rest_of_queue(report, terminal.slave);
        });
        ASSERT_TRUE(child.wait_for_screen("[ OK ]"));
        ASSERT_TRUE(child.wait_for_raw_input());
        ASSERT_EQ(write(terminal.master, "\r", 1), 1);
        EXPECT_SAME_BYTES(child.receive_rest_of_queue(), "");
        const std::size_t text = child.screen.find("Runtime error 203 at 00401000");
        ASSERT_NE(text, std::string::npos);
        EXPECT_EQ(child.screen.find("(i)") != std::string::npos, row.marked);
    }
}

}  // namespace
