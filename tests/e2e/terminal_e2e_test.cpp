// Both native programs while they hold the terminal (argcon in its key wait, argbox with its box up),
// run as a shell runs a foreground job: every signal that ends or stops them gives the terminal back
// as it was, a stopped program takes its wait up again once continued, a hang-up ends the wait, and
// a key takes from the terminal only its own bytes.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/e2e/process_runner.h"
#include "tests/same_bytes.h"
#include "tests/terminal_attributes.h"

namespace {

struct Program {
    const char* name;
    e2e::Run run;
    std::string_view ready;  // on the screen once the program waits
    std::string_view key;    // a key that ends the wait
    int status;              // the exit status that key gives
    bool redraws;            // whether the program draws what it shows again after a stop
};

const Program programs[] = {
    {"argcon",
     {.program = ARGCON_PATH, .argv = {"argcon", "x"}, .output = e2e::StandardOutput::terminal,
      .environment = {"LC_ALL=C"}},
     "Press any key to exit.", "k", 'k', false},
    {"argbox", {.program = ARGBOX_PATH, .argv = {"argbox", "x"}, .environment = {"LC_ALL=C"}}, "[ OK ]", "\r", 0,
     true},
};

constexpr std::string_view hide_cursor = "\x1b[?25l";
constexpr std::string_view show_cursor = "\x1b[?25h";

// The cursor was never hidden, or was shown again after it was hidden last.
bool cursor_visible(const std::string& screen) {
    const std::size_t hidden = screen.rfind(hide_cursor);
    if (hidden == std::string::npos) return true;
    const std::size_t shown = screen.rfind(show_cursor);
    return shown != std::string::npos && shown > hidden;
}

void wait_until_waiting(e2e::Terminal& terminal, const Program& program) {
    ASSERT_TRUE(terminal.wait_for_text(program.ready));
    ASSERT_TRUE(terminal.wait_for_raw_input());
}

// Presses the program's key: it ends as that key makes it end, the terminal as it was at the start.
void press_key_and_expect_terminal_back(e2e::Terminal& terminal, const Program& program) {
    terminal.send(program.key);
    const e2e::Outcome outcome = terminal.finish();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, program.status);
    expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    EXPECT_TRUE(cursor_visible(terminal.screen()));
}

// Every signal whose default action ends the process, but SIGKILL, and the real-time ones.
std::vector<int> ending_signals() {
    return {SIGTERM, SIGHUP,  SIGINT,  SIGQUIT, SIGALRM, SIGUSR1, SIGUSR2,  SIGVTALRM,
            SIGPROF, SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR,  SIGSYS,  SIGABRT,  SIGSEGV,
            SIGBUS,  SIGFPE,  SIGILL,  SIGTRAP, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
}

TEST(HeldTerminal, EndingSignalsGiveTheTerminalBackAndEndTheProgramBySignal) {
    for (const Program& program : programs) {
        for (const int number : ending_signals()) {
            SCOPED_TRACE(std::string(program.name) + ", signal " + std::to_string(number));
            e2e::Terminal terminal(program.run);
            wait_until_waiting(terminal, program);
            terminal.signal(number);
            const e2e::Outcome outcome = terminal.finish();
            EXPECT_FALSE(outcome.exited);
            EXPECT_EQ(outcome.exit_status, number);
            expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
            EXPECT_TRUE(cursor_visible(terminal.screen()));
        }
    }
}

TEST(HeldTerminal, AStopGivesTheTerminalBackAndAContinueTakesTheWaitUpAgain) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Terminal terminal(program.run);
        wait_until_waiting(terminal, program);
        terminal.signal(SIGTSTP);
        ASSERT_TRUE(terminal.wait_until_stopped());
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
        EXPECT_TRUE(cursor_visible(terminal.settled_screen()));
        const std::size_t stopped_at = terminal.screen().size();

        terminal.signal(SIGCONT);
        ASSERT_TRUE(terminal.wait_for_raw_input());
        // argbox draws its box once more; argcon's prompt is not written again.
        if (program.redraws)
            EXPECT_TRUE(terminal.wait_for_text(program.ready, e2e::generous, stopped_at));
        else
            EXPECT_EQ(terminal.settled_screen().size(), stopped_at);
        press_key_and_expect_terminal_back(terminal, program);
    }
}

// Two stops in quick succession stop the program once, with the terminal given back, and so does a
// stop that comes just after a continue, while the program takes the terminal up again; continued,
// it takes its wait up again and ends by its key.
TEST(HeldTerminal, StopsCloseTogether) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Terminal terminal(program.run);
        wait_until_waiting(terminal, program);
        terminal.signal(SIGTSTP);
        terminal.signal(SIGTSTP);
        ASSERT_TRUE(terminal.wait_until_stopped());
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
        for (int round = 0; round < 30; ++round) {
            SCOPED_TRACE("continued and stopped again, round " + std::to_string(round));
            terminal.signal(SIGCONT);
            terminal.signal(SIGTSTP);
            ASSERT_TRUE(terminal.wait_until_no_signal_pending());
            ASSERT_TRUE(terminal.wait_until_stopped());
            expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
        }
        EXPECT_TRUE(cursor_visible(terminal.settled_screen()));
        terminal.signal(SIGCONT);
        ASSERT_TRUE(terminal.wait_for_raw_input());
        press_key_and_expect_terminal_back(terminal, program);
    }
}

// A signal the program was started with ignored (SIGHUP under nohup, and SIGPIPE, which the programs
// ignore themselves) stays ignored: the wait goes on, and ends by its key.
TEST(HeldTerminal, ASignalIgnoredAtTheStartStaysIgnored) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Run run = program.run;
        run.ignore_hangup = true;
        e2e::Terminal terminal(run);
        wait_until_waiting(terminal, program);
        terminal.signal(SIGHUP);
        terminal.signal(SIGPIPE);
        ASSERT_TRUE(terminal.wait_until_no_signal_pending());
        EXPECT_EQ(terminal.attributes().c_lflag & ICANON, 0u);
        press_key_and_expect_terminal_back(terminal, program);
    }
}

// Started as the leader of its own session (as a terminal emulator starts a program), its process
// group is orphaned and the kernel discards a stop by SIGTSTP: the program gives the terminal back
// for the stop that does not come, and takes it up again at once.
TEST(HeldTerminal, AStopThatIsDiscardedLeavesTheWaitAsItWas) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Run run = program.run;
        run.as_session_leader = true;
        e2e::Terminal terminal(run);
        wait_until_waiting(terminal, program);
        const std::size_t before_stop = terminal.settled_screen().size();
        terminal.signal(SIGTSTP);
        ASSERT_TRUE(terminal.wait_until_no_signal_pending());
        if (program.redraws) {
            EXPECT_TRUE(terminal.wait_for_text(program.ready, e2e::generous, before_stop));
        }
        press_key_and_expect_terminal_back(terminal, program);
    }
}

// A resize while the program waits: argbox draws its box again, argcon's wait goes on untouched;
// both end by their key.
TEST(HeldTerminal, AResizeLeavesTheWaitAsItWas) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Terminal terminal(program.run);
        wait_until_waiting(terminal, program);
        for (const int columns : {40, 100, 12}) {
            const std::size_t before = terminal.settled_screen().size();
            terminal.resize(columns, 20);
            ASSERT_TRUE(terminal.wait_until_no_signal_pending());
            if (program.redraws)
                EXPECT_TRUE(terminal.wait_for_text(program.ready, e2e::generous, before));
            else
                EXPECT_EQ(terminal.settled_screen().size(), before);
        }
        press_key_and_expect_terminal_back(terminal, program);
    }
}

// Under nohup the program outlives the hang-up of its terminal: the wait ends with -1 (255 here),
// the box counts as closed.
TEST(HeldTerminal, AHangUpEndsTheWait) {
    const std::pair<const Program&, int> cases[] = {{programs[0], 255}, {programs[1], 0}};
    for (const auto& [program, status] : cases) {
        SCOPED_TRACE(program.name);
        e2e::Run run = program.run;
        run.ignore_hangup = true;
        e2e::Terminal terminal(run);
        wait_until_waiting(terminal, program);
        terminal.hang_up();
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, status);
    }
}

// Keys typed in one burst: the program takes its key, the rest waits in the terminal's input queue
// for whatever reads it next, as the terminal queues it for a line reader (an Enter as its line end).
// On a UTF-8 terminal a character of several bytes is one key, its first byte the exit status.
TEST(HeldTerminal, WhatIsTypedAfterTheKeyStaysQueued) {
    e2e::Run argcon_utf8 = programs[0].run;
    argcon_utf8.environment = {"LC_ALL=C.UTF-8"};
    const Program utf8_argcon = {"argcon under UTF-8", argcon_utf8, programs[0].ready, "k", 'k', false};
    const struct {
        const Program& program;
        std::string typed;
        int status;
        std::string left;
    } cases[] = {
        {programs[0], "als\r", 'a', "ls\n"},
        {programs[0], "\x1b[Bls\r", 224, "ls\n"},
        {programs[0], "\ra\nb", '\r', "a\rb"},
        {programs[1], "\rxyz\r", 0, "xyz\n"},
        {programs[1], "q \x1b[A", 0, "\x1b[A"},
        {programs[0], "\xC3\xA9x", 0xC3, "\xA9x"},
        {utf8_argcon, "\xC3\xA9x", 0xC3, "x"},
        {utf8_argcon, "\xE2\x82\xAC", 0xE2, ""},
        {utf8_argcon, "\xF0\x9F\x98\x80\r", 0xF0, "\n"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::string(row.program.name) + " " + testing::PrintToString(row.typed));
        e2e::Terminal terminal(row.program.run);
        wait_until_waiting(terminal, row.program);
        terminal.send(row.typed);
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, row.status);
        EXPECT_SAME_BYTES(terminal.queued_input(), row.left);
    }
}

// An Enter typed ahead during the wait ends the line that a program reading lines gets next.
TEST(HeldTerminal, AnEnterTypedAheadEndsALineForTheNextProgram) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        e2e::Terminal terminal(program.run);
        wait_until_waiting(terminal, program);
        terminal.send(std::string(program.key) + "abc\r");
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_EQ(outcome.exit_status, program.status);
        EXPECT_EQ(terminal.queued_line(), "abc\n");
    }
}

// A sequence that reaches the terminal in pieces, as over a slow link, is still one key.
TEST(HeldTerminal, ASequenceInPiecesIsOneKey) {
    e2e::Terminal terminal(programs[0].run);
    wait_until_waiting(terminal, programs[0]);
    terminal.send("\x1b[");
    for (const auto& [gap, byte] : {std::pair{20, "1"}, {200, ";"}, {100, "5"}, {200, "A"}}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(gap));
        terminal.send(byte);
    }
    const e2e::Outcome outcome = terminal.finish();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 224);  // Ctrl+Up
    EXPECT_EQ(terminal.queued_input(), "");
}

// Alt+Up as terminals send it with ESC before the sequence: the Alt column's first byte, 0.
TEST(HeldTerminal, EscapeBeforeASequenceIsAlt) {
    e2e::Terminal terminal(programs[0].run);
    wait_until_waiting(terminal, programs[0]);
    terminal.send("\x1b\x1b[A");
    const e2e::Outcome outcome = terminal.finish();
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_EQ(terminal.queued_input(), "");
}

}  // namespace
