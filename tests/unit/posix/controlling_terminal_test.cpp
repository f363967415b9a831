// The owner of the controlling terminal on a real pseudo-terminal: one hold at a time, the signal
// actions it replaces given back exactly, the ones ignored left ignored, the signal mask as it was
// after every call, and a wait that goes on through signals, reports each redraw once and fails
// when it cannot wait.
#include "platform/posix/controlling_terminal.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>

#include <array>
#include <chrono>
#include <fstream>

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

// Started with SIGINT and SIGQUIT both ignored, as a shell without job control starts an asynchronous
// list, a process has no terminal: it opens none, takes none and leaves its attributes alone, also
// when it asks again. One of the two ignored is no such mark.
TEST(ControllingTerminal, AProcessStartedAsAnAsynchronousListHasNone) {
    const struct {
        bool interrupt_ignored;
        bool quit_ignored;
        bool has_terminal;
    } cases[] = {{false, false, true}, {true, false, true}, {false, true, true}, {true, true, false}};
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << "SIGINT ignored " << row.interrupt_ignored << ", SIGQUIT ignored "
                                        << row.quit_ignored);
        PseudoTerminal terminal;
        const termios before = terminal.attributes();
        Child child(&terminal, [&row](int report) {
            if (row.interrupt_ignored) signal(SIGINT, SIG_IGN);
            if (row.quit_ignored) signal(SIGQUIT, SIG_IGN);
            send(report, platform_posix::terminal_descriptor() >= 0);
            send(report, platform_posix::hold_terminal("<shown>", "") && platform_posix::release_terminal());
            platform_posix::close_terminal();
            send(report, platform_posix::terminal_descriptor() >= 0);
        });
        EXPECT_EQ(child.receive<bool>(), row.has_terminal);
        EXPECT_EQ(child.receive<bool>(), row.has_terminal);
        EXPECT_EQ(child.receive<bool>(), row.has_terminal);
        if (row.has_terminal) {
            EXPECT_TRUE(child.wait_for_screen("<shown>"));
        }
        expect_same_attributes(terminal.attributes(), before);
    }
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

using platform_posix::TerminalWait;

// The signals blocked now, one flag each.
std::array<bool, NSIG> blocked_now() {
    sigset_t now;
    sigprocmask(SIG_BLOCK, nullptr, &now);
    std::array<bool, NSIG> blocked{};
    for (int number = 1; number < NSIG; ++number) blocked[number] = sigismember(&now, number) == 1;
    return blocked;
}

// What each way of using the terminal leaves of the signal mask: exactly what was there before it,
// here SIGUSR1 blocked and nothing else.
TEST(ControllingTerminal, TheSignalMaskIsGivenBackAfterEveryCall) {
    const struct {
        const char* name;
        void (*use)();
    } cases[] = {
        {"a hold and its release", [] {
             platform_posix::hold_terminal("s", "h");
             platform_posix::release_terminal();
         }},
        {"a hold refused", [] { platform_posix::hold_terminal(std::string(platform_posix::held_text_capacity + 1, 'x'), ""); }},
        {"a wait that times out", [] {
             platform_posix::hold_terminal("", "");
             platform_posix::wait_for_terminal_byte(10);
             platform_posix::release_terminal();
         }},
        {"a wait that reports a redraw", [] {
             platform_posix::hold_terminal("", "");
             raise(SIGWINCH);
             platform_posix::wait_for_terminal_byte(-1);
             platform_posix::release_terminal();
         }},
        {"a write", [] {
             platform_posix::hold_terminal("", "");
             platform_posix::write_to_terminal("abc", 3);
             platform_posix::release_terminal();
         }},
        {"a wait with nothing held", [] { platform_posix::wait_for_terminal_byte(10); }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PseudoTerminal terminal;
        Child child(&terminal, [&](int report) {
            const sigset_t user = [] {
                sigset_t set;
                sigemptyset(&set);
                sigaddset(&set, SIGUSR1);
                return set;
            }();
            sigprocmask(SIG_SETMASK, &user, nullptr);
            const std::array<bool, NSIG> before = blocked_now();
            row.use();
            send(report, blocked_now() == before);
            send(report, before[SIGUSR1]);
        });
        EXPECT_TRUE(child.receive<bool>());
        EXPECT_TRUE(child.receive<bool>());
    }
}

// A hold takes over only the signals that are not ignored at its start: one that was handled in an
// earlier hold, and ignored since, stays ignored through the next hold and after it.
TEST(ControllingTerminal, EachHoldTakesOverTheSignalsAsItFindsThem) {
    for (const int number : {SIGUSR2, SIGHUP, SIGTERM, SIGTSTP, SIGTTIN, SIGRTMIN}) {
        SCOPED_TRACE("signal " + std::to_string(number));
        PseudoTerminal terminal;
        Child child(&terminal, [number](int report) {
            const bool first = platform_posix::hold_terminal("", "") && platform_posix::release_terminal();
            signal(number, SIG_IGN);
            const bool second = platform_posix::hold_terminal("", "");
            struct sigaction during {};
            sigaction(number, nullptr, &during);
            raise(number);  // ignored: the child goes on
            platform_posix::release_terminal();
            struct sigaction after {};
            sigaction(number, nullptr, &after);
            send(report, first && second);
            send(report, during.sa_handler == SIG_IGN);
            send(report, after.sa_handler == SIG_IGN);
        });
        EXPECT_TRUE(child.receive<bool>());
        EXPECT_TRUE(child.receive<bool>());
        EXPECT_TRUE(child.receive<bool>());
    }
}

// The state letter of a process in /proc/PID/stat; 0 once it is gone.
char process_state(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t end_of_name = line.rfind(')');
    return end_of_name == std::string::npos || end_of_name + 2 >= line.size() ? 0 : line[end_of_name + 2];
}

bool signal_pending(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if ((line.starts_with("SigPnd:") || line.starts_with("ShdPnd:")) &&
            line.find_first_not_of("0\t ", 7) != std::string::npos)
            return true;
    }
    return false;
}

// True once the child sleeps with no signal pending (it waits, and has taken what was sent), or has
// ended; false when neither within five seconds.
bool wait_until_asleep(pid_t pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const char state = process_state(pid);
        if (state == 0 || state == 'Z' || (state == 'S' && !signal_pending(pid))) return true;
        usleep(1000);
    }
    return false;
}

void on_child_ended(int) {}

// Signals that ask nothing of the wait (a continue in the foreground; SIGCHLD, which the process
// handles itself) do not end it, and do not stretch a wait with a limit: a wait without limit goes on
// after one of them until its byte comes, a wait of 300 ms ends at its limit, nothing read, while
// they come every 10 ms (for at most five seconds); a resize does not cut such a wait short either.
TEST(ControllingTerminal, AWaitGoesOnThroughSignalsAndKeepsItsLimit) {
    const struct {
        int number;
        int timeout_ms;  // -1: one signal, then a byte is typed; else a storm of signals
        TerminalWait outcome;
    } cases[] = {
        {SIGCONT, -1, TerminalWait::byte_read},        {SIGCHLD, -1, TerminalWait::byte_read},
        {SIGCHLD, 300, TerminalWait::nothing_in_time}, {SIGCONT, 300, TerminalWait::nothing_in_time},
        {SIGWINCH, 300, TerminalWait::nothing_in_time},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("signal " + std::to_string(row.number) + ", limit " + std::to_string(row.timeout_ms));
        PseudoTerminal terminal;
        Child child(&terminal, [&row](int report) {
            signal(SIGCHLD, on_child_ended);
            platform_posix::hold_terminal("", "");
            send(report, true);
            send(report, platform_posix::wait_for_terminal_byte(row.timeout_ms));
            const platform_posix::UnreadBytes unread = platform_posix::unread_terminal_bytes();
            send(report, unread.count == 1 ? static_cast<char>(unread.bytes[0]) : '\0');
            platform_posix::release_terminal();
        });
        ASSERT_TRUE(child.receive<bool>());
        if (row.timeout_ms < 0) {
            ASSERT_TRUE(wait_until_asleep(child.pid));
            kill(child.pid, row.number);
            ASSERT_TRUE(wait_until_asleep(child.pid));
            ASSERT_EQ(write(terminal.master, "x", 1), 1);
        } else {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            pollfd reported{child.report, POLLIN, 0};
            bool in_time = false;
            while (!in_time && std::chrono::steady_clock::now() < deadline) {
                kill(child.pid, row.number);
                in_time = poll(&reported, 1, 10) == 1;
            }
            EXPECT_TRUE(in_time);
        }
        EXPECT_EQ(child.receive<TerminalWait>(), row.outcome);
        EXPECT_EQ(child.receive<char>(), row.outcome == TerminalWait::byte_read ? 'x' : '\0');
    }
}

// Each request for a redraw (a resize, two merged, a stop and its continue; one that came during a
// wait with a limit) is reported by one wait without limit, and the next one waits for its byte.
TEST(ControllingTerminal, EachRedrawIsReportedOnce) {
    const struct {
        const char* name;
        void (*ask)();
    } cases[] = {
        {"a resize", [] { raise(SIGWINCH); }},
        {"two resizes", [] {
             raise(SIGWINCH);
             raise(SIGWINCH);
         }},
        {"a stop, discarded in an orphaned group, and a continue", [] { raise(SIGTSTP); }},
        {"a resize during a wait with a limit", [] {
             raise(SIGWINCH);
             platform_posix::wait_for_terminal_byte(20);
         }},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        PseudoTerminal terminal;
        Child child(&terminal, [&](int report) {
            platform_posix::hold_terminal("", "");
            row.ask();
            send(report, platform_posix::wait_for_terminal_byte(-1));
            send(report, platform_posix::wait_for_terminal_byte(-1));
            platform_posix::release_terminal();
        });
        EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::redraw);
        ASSERT_TRUE(wait_until_asleep(child.pid));
        ASSERT_EQ(write(terminal.master, "x", 1), 1);
        EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::byte_read);
    }
}

// A byte that has come is taken before a redraw that is asked for, so that no storm of resizes keeps
// a key out; the redraw is reported by the next wait.
TEST(ControllingTerminal, AByteThatHasComeIsTakenBeforeARedraw) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        platform_posix::hold_terminal("", "");
        send(report, true);
        pty_child::wait_for_go();
        raise(SIGWINCH);
        send(report, platform_posix::wait_for_terminal_byte(-1));
        send(report, platform_posix::wait_for_terminal_byte(-1));
        platform_posix::release_terminal();
    });
    ASSERT_TRUE(child.receive<bool>());
    ASSERT_EQ(write(terminal.master, "x", 1), 1);
    pollfd typed{terminal.slave, POLLIN, 0};
    ASSERT_EQ(poll(&typed, 1, 5000), 1);  // the byte is there to read before the resize comes
    child.go();
    EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::byte_read);
    EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::redraw);
}

// A poll that fails (here: no descriptor may be polled at all) fails the wait and the write that
// waits for room, instead of reading or writing on regardless.
TEST(ControllingTerminal, AFailedPollFailsTheWaitAndTheWrite) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        platform_posix::hold_terminal("", "");
        const rlimit none{0, 0};
        setrlimit(RLIMIT_NOFILE, &none);
        send(report, platform_posix::wait_for_terminal_byte(-1));
        send(report, platform_posix::wait_for_terminal_byte(100));
        static const std::string more_than_the_terminal_takes(1 << 20, 'x');
        send(report, platform_posix::write_to_terminal(more_than_the_terminal_takes.data(),
                                                       more_than_the_terminal_takes.size()));
        platform_posix::release_terminal();
    });
    // A wait or a write that goes on regardless spins with the signals held off: the child is
    // killed then.
    const auto in_time = [&child] {
        pollfd reported{child.report, POLLIN, 0};
        if (poll(&reported, 1, 5000) == 1) return true;
        kill(child.pid, SIGKILL);
        return false;
    };
    ASSERT_TRUE(in_time());
    EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::failed);
    ASSERT_TRUE(in_time());
    EXPECT_EQ(child.receive<TerminalWait>(), TerminalWait::failed);
    ASSERT_TRUE(in_time());
    EXPECT_FALSE(child.receive<bool>());
}

}  // namespace
