// A standard output that a parent left non-blocking still gets every byte, as a blocking Windows
// WriteFile delivers it: the programs wait while the pipe or the terminal is full, and a slow reader
// receives the whole text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/console_text.h"
#include "tests/e2e/process_runner.h"
#include "tests/same_bytes.h"

namespace {

using e2e::StandardOutput;

// Sixteen thousand arguments that are each a line feed: 81956 bytes of text from a 32766-byte line.
TEST(NonBlockingOutput, ArgconDeliversEveryByte) {
    std::vector<std::string> argv = {"argcon"};
    std::vector<std::string> arguments(16380, "\n");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    const std::string expected = e2e::console_text(arguments);
    for (const StandardOutput output : {StandardOutput::pipe, StandardOutput::pseudo_terminal}) {
        SCOPED_TRACE(output == StandardOutput::pipe ? "pipe" : "pseudo-terminal");
        const e2e::Outcome outcome = e2e::run_detached({.program = ARGCON_PATH,
                                                        .argv = argv,
                                                        .output = output,
                                                        .environment = {"LC_ALL=C"},
                                                        .slow_nonblocking_output = true});
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, 255);
        EXPECT_SAME_BYTES(outcome.standard_output, expected);
        EXPECT_EQ(outcome.standard_error, "");
    }
}

// On its own terminal, left non-blocking: the whole text is on the screen before the key wait.
TEST(NonBlockingOutput, ArgconOnItsTerminalDeliversEveryByte) {
    std::vector<std::string> argv = {"argcon"};
    std::vector<std::string> arguments(16380, "\n");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    e2e::Terminal terminal({.program = ARGCON_PATH,
                            .argv = argv,
                            .output = StandardOutput::terminal,
                            .environment = {"LC_ALL=C"},
                            .slow_nonblocking_output = true});
    ASSERT_TRUE(terminal.wait_for_raw_input(e2e::Milliseconds{60000}));
    terminal.send("a");
    const e2e::Outcome outcome = terminal.finish();
    // The terminal sends each line feed on as CR LF once more.
    const std::string expected = e2e::with_crlf(e2e::console_text(arguments));
    EXPECT_EQ(outcome.exit_status, 'a');
    EXPECT_SAME_BYTES(outcome.standard_output, expected);
}

// Without a terminal the box is its caption and its text on standard output: 32018 bytes here.
TEST(NonBlockingOutput, ArgboxWithoutATerminalDeliversEveryByte) {
    std::vector<std::string> argv = {"argbox"};
    std::string text;
    for (int i = 0; i < 8; ++i) {
        argv.emplace_back(4000, static_cast<char>('a' + i));
        text += argv.back() + " ";
    }
    const std::string expected = "Orvanel.\n" + text + "\n";
    for (const StandardOutput output : {StandardOutput::pipe, StandardOutput::pseudo_terminal}) {
        SCOPED_TRACE(output == StandardOutput::pipe ? "pipe" : "pseudo-terminal");
        const e2e::Outcome outcome = e2e::run_detached(
            {.program = ARGBOX_PATH, .argv = argv, .output = output, .slow_nonblocking_output = true});
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_SAME_BYTES(outcome.standard_output, expected);
    }
}

}  // namespace
