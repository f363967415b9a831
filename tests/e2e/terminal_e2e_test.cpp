// Both native programs while they hold the terminal (argcon in its key wait, argbox with its box up),
// run as a shell runs a foreground job: every signal that ends or stops them gives the terminal back
// as it was, a stopped program takes its wait up again once continued, a hang-up ends the wait, and
// a key takes from the terminal only its own bytes.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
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

// For a program that has stopped: whether the cursor is visible once all it wrote before the stop
// has reached the screen.
bool cursor_shown_again(e2e::Terminal& terminal) { return cursor_visible(terminal.settled_screen()); }

void wait_until_waiting(e2e::Terminal& terminal, const Program& program) {
    ASSERT_TRUE(terminal.wait_for_text(program.ready));
    ASSERT_TRUE(terminal.wait_for_raw_input());
}

// After a continue or a resize: argbox draws its box once more past since; argcon writes nothing
// (its prompt is not written again).
void expect_drawn_again_or_untouched(e2e::Terminal& terminal, const Program& program, std::size_t since) {
    if (program.redraws)
        EXPECT_TRUE(terminal.wait_for_text(program.ready, e2e::generous, since));
    else
        EXPECT_EQ(terminal.settled_screen().size(), since);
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

// SIGTSTP as Ctrl+Z sends it, and SIGTTIN and SIGTTOU, which stop a job as well.
TEST(HeldTerminal, AStopGivesTheTerminalBackAndAContinueTakesTheWaitUpAgain) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.name) + ", signal " + std::to_string(stop));
            e2e::Terminal terminal(program.run);
            wait_until_waiting(terminal, program);
            terminal.signal(stop);
            ASSERT_TRUE(terminal.wait_until_stopped());
            expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
            EXPECT_TRUE(cursor_shown_again(terminal));
            const std::size_t stopped_at = terminal.screen().size();

            terminal.signal(SIGCONT);
            ASSERT_TRUE(terminal.wait_for_raw_input());
            expect_drawn_again_or_untouched(terminal, program, stopped_at);
            press_key_and_expect_terminal_back(terminal, program);
        }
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
        EXPECT_TRUE(cursor_shown_again(terminal));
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
            expect_drawn_again_or_untouched(terminal, program, before);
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

// argbox with a box of some 30,000 bytes on a terminal of 300 by 100: more than the terminal takes
// before it is read.
e2e::Run box_larger_than_the_terminal_takes() {
    e2e::Run run = programs[1].run;
    run.columns = 300;
    run.rows = 100;
    std::string text;
    while (text.size() < 29000) text += "abcdefg ";
    run.argv = {"argbox", text};
    return run;
}

// The terminal belongs to the foreground job. Started in the background (as `argbox x &` is), a
// program stops before it changes the terminal or writes its box, stops again when continued in the
// background (bg), and takes the terminal once it is brought to the foreground (fg).
TEST(JobControl, StartedInTheBackgroundTheProgramWaitsForTheForeground) {
    for (const bool continued_in_background_first : {false, true}) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.name) + (continued_in_background_first ? ", bg first" : ""));
            e2e::Run run = program.run;
            run.in_background = true;
            e2e::Terminal terminal(run);
            ASSERT_TRUE(terminal.wait_until_stopped());
            if (continued_in_background_first) {
                terminal.to_background();
                ASSERT_TRUE(terminal.wait_until_stopped());
            }
            expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
            EXPECT_EQ(terminal.settled_screen().find(hide_cursor), std::string::npos);
            EXPECT_EQ(terminal.screen().find("[ OK ]"), std::string::npos);

            terminal.to_foreground();
            wait_until_waiting(terminal, program);
            press_key_and_expect_terminal_back(terminal, program);
        }
    }
}

// Started in the background with SIGTTOU ignored, a program cannot stop to wait for the foreground:
// the terminal is left alone, argcon's wait fails (255), argbox writes its text to standard output.
TEST(JobControl, InTheBackgroundWithoutAStopTheTerminalIsLeftAlone) {
    const struct {
        const char* path;
        const char* name;
        int status;
        std::string_view written;  // on standard output
    } cases[] = {{ARGCON_PATH, "argcon", 255, "Press any key to exit."}, {ARGBOX_PATH, "argbox", 0, "Orvanel.\nx"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const e2e::Run run{.program = "/bin/sh",
                           .argv = {"sh", "-c", std::string("trap '' TTOU; exec ") + row.path + " x"},
                           .environment = {"LC_ALL=C"},
                           .in_background = true};
        e2e::Terminal terminal(run);
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, row.status);
        EXPECT_NE(outcome.standard_output.find(row.written), std::string::npos) << outcome.standard_output;
        EXPECT_EQ(terminal.screen().find(hide_cursor), std::string::npos);
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    }
}

// Stopped and then continued in the background, the program writes nothing, whatever comes (a
// resize; for argbox the rest of a box it was drawing when the stop came, with the screen stalled
// so that the draw could not end), stops again, and once in the foreground draws its box afresh.
TEST(JobControl, ContinuedInTheBackgroundTheProgramWritesNothing) {
    const e2e::Run big_box = box_larger_than_the_terminal_takes();
    const struct {
        const char* name;
        const Program& program;
        e2e::Run run;
        bool stop_while_drawing;
    } cases[] = {
        {"argcon", programs[0], programs[0].run, false},
        {"argbox", programs[1], programs[1].run, false},
        {"argbox drawing a box larger than the terminal's buffer", programs[1], big_box, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        e2e::Terminal terminal(row.run);
        if (row.stop_while_drawing) {
            terminal.stall(true);
            ASSERT_TRUE(terminal.wait_for_raw_input());
        } else {
            wait_until_waiting(terminal, row.program);
        }
        terminal.signal(SIGTSTP);
        terminal.stall(false);
        ASSERT_TRUE(terminal.wait_until_stopped());
        const std::size_t stopped_at = terminal.settled_screen().size();

        terminal.to_background();
        terminal.resize(120, 40);
        terminal.signal(SIGWINCH);  // the terminal tells only its foreground group; kill(1) tells any
        // Stopped again, all it wrote before the stop is on the screen: nothing.
        EXPECT_TRUE(terminal.wait_until_stopped());
        EXPECT_EQ(terminal.settled_screen().size(), stopped_at);
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());

        terminal.to_foreground();
        ASSERT_TRUE(terminal.wait_for_raw_input());
        if (row.program.redraws) {
            EXPECT_TRUE(terminal.wait_for_text(row.program.ready, e2e::generous, stopped_at));
        }
        press_key_and_expect_terminal_back(terminal, row.program);
    }
}

// Resizes every 20 ms do not keep a key out: Esc ends the wait while they go on.
TEST(HeldTerminal, EscapeEndsTheWaitDuringAStormOfResizes) {
    for (const auto& [program, status] : {std::pair<const Program&, int>{programs[0], 27}, {programs[1], 0}}) {
        SCOPED_TRACE(program.name);
        e2e::Terminal terminal(program.run);
        wait_until_waiting(terminal, program);
        std::atomic<bool> storming{true};
        std::thread storm([&] {
            for (int round = 0; storming; ++round) {
                terminal.resize(round % 2 == 0 ? 60 : 80, 24);
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });
        terminal.send("\x1b");
        const e2e::Outcome outcome = terminal.finish();
        storming = false;
        storm.join();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, status);
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    }
}

// With only four or five descriptors to open, the wait still reads its key raw: not echoed, and
// without waiting for an Enter.
TEST(HeldTerminal, FewDescriptorsLeftTheKeyIsStillReadRaw) {
    if (e2e::programs_need_descriptors_to_start)
        GTEST_SKIP() << "the sanitized programs' loader needs more descriptors than the limit leaves";
    for (const int limit : {4, 5}) {
        for (const Program& program : programs) {
            SCOPED_TRACE(std::string(program.name) + ", " + std::to_string(limit) + " descriptors");
            e2e::Run run = program.run;
            run.open_files_limit = limit;
            e2e::Terminal terminal(run);
            wait_until_waiting(terminal, program);
            const std::size_t before_key = terminal.settled_screen().size();
            press_key_and_expect_terminal_back(terminal, program);
            EXPECT_EQ(terminal.screen().find(program.key, before_key), std::string::npos);  // not echoed
        }
    }
}

// On a screen that reads nothing (the box is larger than the terminal takes, and nothing is read),
// a signal still stops or ends the program: what it writes on the way waits for a short while only.
// The terminal's attributes are back, though the bytes that leave the alternate screen found no room.
TEST(HeldTerminal, SignalsActWhenTheScreenReadsNothing) {
    const struct {
        const char* name;
        std::vector<int> signals;  // a stop among them is waited for, then continued
        int ending;
    } cases[] = {
        {"SIGTERM", {SIGTERM}, SIGTERM},
        {"SIGINT", {SIGINT}, SIGINT},
        {"SIGTSTP, continued, SIGHUP", {SIGTSTP, SIGHUP}, SIGHUP},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        e2e::Terminal terminal(box_larger_than_the_terminal_takes());
        terminal.stall(true);
        ASSERT_TRUE(terminal.wait_for_raw_input());
        for (const int number : row.signals) {
            terminal.signal(number);
            if (number == SIGTSTP) {
                ASSERT_TRUE(terminal.wait_until_stopped());
                terminal.signal(SIGCONT);
                ASSERT_TRUE(terminal.wait_for_raw_input());
            }
        }
        const e2e::Outcome outcome = terminal.finish(e2e::Milliseconds{5000});
        EXPECT_FALSE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, row.ending);
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    }
}

}  // namespace
