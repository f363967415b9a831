// argcon as a user runs it: exact argument bytes in, the bytes on standard output, standard error and
// the exit status out; without a terminal, and on a pseudo-terminal for the key press.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/console_text.h"
#include "tests/e2e/process_runner.h"
#include "tests/same_bytes.h"
#include "tests/terminal_attributes.h"

using namespace std::string_literals;
using e2e::console_text;
using e2e::Outcome;
using e2e::StandardOutput;
using e2e::Terminal;

namespace {

// What a run without a console ends with: -1, of which POSIX keeps 8 bits.
constexpr int no_console_status = 255;

// A single-byte code page, whatever the machine's locale, so that no byte is a lead byte.
const std::vector<std::string> single_byte_locale = {"LC_ALL=C"};

e2e::Run argcon(std::vector<std::string> argv, StandardOutput output) {
    return {.program = ARGCON_PATH, .argv = std::move(argv), .output = output, .environment = single_byte_locale};
}

// Every byte that has no meaning to the splitting rules (all of 0x01-0xFF but tab, space, double
// quote and backslash); the cases below use those four.
std::string ordinary_bytes() {
    std::string bytes;
    for (int value = 1; value <= 0xff; ++value)
        if (value != '\t' && value != ' ' && value != '"' && value != '\\') bytes += static_cast<char>(value);
    return bytes;
}

struct SplitCase {
    const char* what;
    std::vector<std::string> argv;         // argv[0] first
    std::vector<std::string> arguments;    // what the line argv[0] + " " + argv[1] ... splits into after element 0
};

const SplitCase split_cases[] = {
    {"words", {"argcon", "red", "blue"}, {"red", "blue"}},
    {"nothing after the name", {"argcon"}, {}},
    {"empty words leave only spaces", {"argcon", "", ""}, {}},
    {"quotes group and vanish", {"argcon", "\"a b\" c"}, {"a b", "c"}},
    {"quotes in the middle", {"argcon", "a\"b c\"d"}, {"ab cd"}},
    {"tab separates", {"argcon", "a\tb"}, {"a", "b"}},
    {"tab inside quotes", {"argcon", "\"a\tb\""}, {"a\tb"}},
    {"escaped quote", {"argcon", "a\\\"b"}, {"a\"b"}},
    {"two backslashes before a quote", {"argcon", "a\\\\\"b c\""}, {"a\\b c"}},
    {"backslashes alone stay", {"argcon", "\\\\server\\share", "a\\"}, {"\\\\server\\share", "a\\"}},
    {"doubled quote inside a stretch", {"argcon", "\"a\"\"b\" c"}, {"a\"b c"}},
    {"empty quoted argument", {"argcon", "\"\"", "x"}, {"", "x"}},
    {"single quotes are ordinary", {"argcon", "'a b'"}, {"'a", "b'"}},
    {"line ends inside arguments", {"argcon", "a\nb", "c\rd", "e\r\nf"}, {"a\nb", "c\rd", "e\r\nf"}},
    {"every other byte", {"argcon", ordinary_bytes()}, {ordinary_bytes()}},
    {"a space in argv[0] cuts the name", {"my prog", "x"}, {"prog", "x"}},
    {"quoted name", {"\"my prog\"", "x"}, {"x"}},
    {"name ended by its closing quote", {"\"argcon\"x", "y"}, {"x", "y"}},
};

TEST(Argcon, WritesTheSplitArgumentsToAFileAndToAPipe) {
    for (const SplitCase& row : split_cases) {
        for (const StandardOutput output : {StandardOutput::file, StandardOutput::pipe}) {
            SCOPED_TRACE(std::string(row.what) + (output == StandardOutput::file ? ", file" : ", pipe"));
            const Outcome outcome = e2e::run_detached(argcon(row.argv, output));
            EXPECT_SAME_BYTES(outcome.standard_output, console_text(row.arguments));
            EXPECT_EQ(outcome.standard_error, "");
            EXPECT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exit_status, no_console_status);
        }
    }
}

// The longest line a Windows process can have, 32767 bytes, in sixteen quoted arguments: eight
// buffers' worth of text, all of it delivered to a file and to a pipe.
TEST(Argcon, TheLongestLine) {
    std::vector<std::string> argv = {"argcon"};
    std::vector<std::string> arguments;
    for (int i = 0; i < 16; ++i) {
        std::string argument;
        const int length = i < 15 ? 2040 : 32767 - 6 - 15 * 2043 - 3;
        for (int j = 0; j < length; ++j) argument += j % 97 == 96 ? ' ' : static_cast<char>('a' + (i + j) % 26);
        argv.push_back('"' + argument + '"');
        arguments.push_back(argument);
    }
    std::size_t line = argv[0].size();
    for (std::size_t i = 1; i < argv.size(); ++i) line += 1 + argv[i].size();
    ASSERT_EQ(line, 32767u);
    for (const StandardOutput output : {StandardOutput::file, StandardOutput::pipe}) {
        const Outcome outcome = e2e::run_detached(argcon(argv, output));
        EXPECT_SAME_BYTES(outcome.standard_output, console_text(arguments));
        EXPECT_EQ(outcome.standard_error, "");
        EXPECT_EQ(outcome.exit_status, no_console_status);
    }
}

// Started with no argv at all, the line is empty and argcon splits its own path: a copy of it in a
// folder whose name holds a space shows the part after the space as an argument.
TEST(Argcon, NoArgvSplitsTheProgramsOwnPath) {
    char pattern[] = "/tmp/argcon_e2e_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::filesystem::path folder = std::filesystem::path(pattern) / "with space";
    std::filesystem::create_directory(folder);
    const std::filesystem::path copy = folder / "argcon";
    std::filesystem::copy_file(ARGCON_PATH, copy);

    e2e::Run run = argcon({}, StandardOutput::file);
    run.program = copy.string();
    const Outcome outcome = e2e::run_detached(run);
    std::filesystem::remove_all(pattern);

    EXPECT_SAME_BYTES(outcome.standard_output, console_text({"space/argcon"}));
    EXPECT_EQ(outcome.standard_error, "");
    EXPECT_EQ(outcome.exit_status, no_console_status);
}

// Standard output that cannot take the text: nothing breaks, nothing is reported, the status is the
// usual one.
TEST(Argcon, StandardOutputThatFailsChangesNothing) {
    for (const StandardOutput output : {StandardOutput::closed, StandardOutput::dev_full, StandardOutput::broken_pipe}) {
        SCOPED_TRACE(static_cast<int>(output));
        const Outcome outcome = e2e::run_detached(argcon({"argcon", "a", "b"}, output));
        EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.exit_status;
        EXPECT_EQ(outcome.exit_status, no_console_status);
        EXPECT_EQ(outcome.standard_error, "");
    }
}

// What the screen shows of argcon's text: the terminal sends each line feed on as CR LF once more,
// so the program's CR LF arrives as CR CR LF.
std::string on_screen(const std::string& text) { return e2e::with_crlf(text); }

struct KeyCase {
    const char* key;
    std::string sent;
    int status;
};

const KeyCase key_cases[] = {
    {"a", "a", 97},
    {"Enter", "\r", 13},
    {"Esc", "\x1b", 27},
    {"Space", " ", 32},
    {"Ctrl+C", "\x03", 3},
    {"Up", "\x1b[A", 224},
    {"Ctrl+Left", "\x1b[1;5D", 224},
    {"F1", "\x1bOP", 0},
    {"F11", "\x1b[23~", 224},
    {"Alt+F4", "\x1b[1;3S", 0},
};

TEST(Argcon, OnATerminalShowsThePromptThenEndsWithTheKeysCode) {
    for (const KeyCase& row : key_cases) {
        SCOPED_TRACE(row.key);
        Terminal terminal(argcon({"argcon", "\"a b\"", "c"}, StandardOutput::terminal));
        ASSERT_TRUE(terminal.wait_for_text("Press any key to exit."));
        ASSERT_TRUE(terminal.wait_for_raw_input());
        terminal.send(row.sent);
        const Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, row.status);
        EXPECT_SAME_BYTES(outcome.standard_output, on_screen(console_text({"a b", "c"})));  // the key is not echoed
        EXPECT_EQ(outcome.standard_error, "");
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    }
}

// Keys that the wait passes over (modifiers alone cannot be typed on a terminal, but sequences that
// name no key can), then a key: the status is that key's.
TEST(Argcon, PassesOverWhatIsNoKey) {
    Terminal terminal(argcon({"argcon"}, StandardOutput::terminal));
    ASSERT_TRUE(terminal.wait_for_raw_input());
    terminal.send("\x1b[I\x1b[?1;2c\x1b[99~x");
    const Outcome outcome = terminal.finish();
    EXPECT_EQ(outcome.exit_status, 'x');
}

// With standard output redirected or broken, argcon still waits for its key on the terminal, reads it
// from the terminal even when standard input is elsewhere, and ends with its code.
TEST(Argcon, OnATerminalWithStandardOutputElsewhere) {
    for (const StandardOutput output : {StandardOutput::file, StandardOutput::pipe, StandardOutput::closed,
                                        StandardOutput::dev_full, StandardOutput::broken_pipe}) {
        SCOPED_TRACE(static_cast<int>(output));
        e2e::Run run = argcon({"argcon", "x"}, output);
        run.input_from_null = true;
        Terminal terminal(run);
        ASSERT_TRUE(terminal.wait_for_raw_input());
        EXPECT_EQ(terminal.settled_screen(), "");
        terminal.send("a");
        const Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.exit_status;
        EXPECT_EQ(outcome.exit_status, 'a');
        EXPECT_EQ(outcome.standard_error, "");
        if (output == StandardOutput::file || output == StandardOutput::pipe) {
            EXPECT_SAME_BYTES(outcome.standard_output, console_text({"x"}));
        }
        expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
    }
}

// With standard input closed (argcon x <&-), the terminal opens as descriptor 0: argcon shows its
// text, waits for its key there and ends with its code.
TEST(Argcon, OnATerminalWithStandardInputClosed) {
    e2e::Run run = argcon({"argcon", "x"}, StandardOutput::terminal);
    run.input_closed = true;
    Terminal terminal(run);
    ASSERT_TRUE(terminal.wait_for_text("Press any key to exit."));
    ASSERT_TRUE(terminal.wait_for_raw_input());
    terminal.send("a");
    const Outcome outcome = terminal.finish();
    EXPECT_TRUE(outcome.exited) << "ended by signal " << outcome.exit_status;
    EXPECT_EQ(outcome.exit_status, 'a');
    EXPECT_EQ(outcome.standard_error, "");
    expect_same_attributes(terminal.attributes(), terminal.attributes_at_start());
}

}  // namespace
