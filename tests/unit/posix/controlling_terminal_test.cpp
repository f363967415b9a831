// The owner of the controlling terminal on a real pseudo-terminal: one hold at a time, the signal
// actions it replaces given back exactly, the ones ignored left ignored.
#include "platform/posix/controlling_terminal.h"

#include <gtest/gtest.h>

#include <signal.h>

#include "tests/terminal_attributes.h"
#include "tests/unit/posix/pty_child.h"

namespace {

using pty_child::Child;
using pty_child::PseudoTerminal;
using pty_child::send;

void on_user_signal(int) {}

struct HoldReport {
    bool first_hold;
    bool second_hold;     // refused while the first one lasts
    bool ignored_kept;    // SIGUSR2, ignored before the hold, still ignored while it lasts
    bool handler_taken;   // SIGUSR1's own handler replaced while it lasts
    bool released;
    bool handler_back;    // and back once it has ended
    bool released_again;  // a release with nothing held
    bool hold_after_release;
    termios during;
    termios after;
};

TEST(ControllingTerminal, OneHoldAtATimeAndTheSignalActionsComeBack) {
    PseudoTerminal terminal;
    const termios before = terminal.attributes();
    Child child(&terminal, [](int report) {
        HoldReport result{};
        signal(SIGUSR1, on_user_signal);
        signal(SIGUSR2, SIG_IGN);
        struct sigaction now {};
        result.first_hold = platform_posix::hold_terminal("shown", "hidden");
        result.second_hold = platform_posix::hold_terminal("other", "other");
        sigaction(SIGUSR2, nullptr, &now);
        result.ignored_kept = now.sa_handler == SIG_IGN;
        sigaction(SIGUSR1, nullptr, &now);
        result.handler_taken = now.sa_handler != on_user_signal;
        tcgetattr(platform_posix::terminal_descriptor(), &result.during);
        result.released = platform_posix::release_terminal();
        sigaction(SIGUSR1, nullptr, &now);
        result.handler_back = now.sa_handler == on_user_signal;
        tcgetattr(platform_posix::terminal_descriptor(), &result.after);
        result.released_again = platform_posix::release_terminal();
        result.hold_after_release = platform_posix::hold_terminal("", "") && platform_posix::release_terminal();
        send(report, result);
    });
    const HoldReport report = child.receive<HoldReport>();
    EXPECT_TRUE(report.first_hold);
    EXPECT_FALSE(report.second_hold);
    EXPECT_TRUE(report.ignored_kept);
    EXPECT_TRUE(report.handler_taken);
    EXPECT_TRUE(report.released);
    EXPECT_TRUE(report.handler_back);
    EXPECT_FALSE(report.released_again);
    EXPECT_TRUE(report.hold_after_release);
    EXPECT_EQ(report.during.c_lflag & ICANON, 0u);
    expect_same_attributes(report.after, before);
}

// What the holder shows is written when the hold begins, and what hides it when it ends; a text too
// long to keep is refused before anything is written.
TEST(ControllingTerminal, WritesWhatTheHolderShowsAndHides) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        const std::string too_long(platform_posix::held_text_capacity + 1, 'x');
        send(report, platform_posix::hold_terminal(too_long, ""));
        send(report, platform_posix::hold_terminal("<shown>", "<hidden>") && platform_posix::release_terminal());
    });
    EXPECT_FALSE(child.receive<bool>());
    EXPECT_TRUE(child.receive<bool>());
    EXPECT_TRUE(child.wait_for_screen("<hidden>"));
    EXPECT_EQ(child.screen, "<shown><hidden>");
}

}  // namespace
