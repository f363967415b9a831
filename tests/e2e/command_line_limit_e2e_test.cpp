// The native programs take a command line only as long as a Windows process can have one: 32767
// bytes. A longer one is refused before the program runs: a message on standard error that names
// the length and the limit, status 126, nothing on standard output, no box.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/process_runner.h"

namespace {

constexpr std::size_t longest_line = 32767;
constexpr int refused_status = 126;

struct Program {
    const char* name;
    const char* path;
    int status;  // what a run that is not refused ends with here: no console for argcon, the box closed
};

const Program programs[] = {
    {"argcon", ARGCON_PATH, 255},
    {"argbox", ARGBOX_PATH, 0},
};

// argv whose joined line (the words with one space between them) is exactly length bytes: the
// program's name, then words of word_length bytes and a last word that makes up the rest. The last
// word ends in "END", so that a program that saw the whole line shows it.
std::vector<std::string> line_of(const std::string& name, std::size_t length, std::size_t word_length) {
    std::vector<std::string> argv = {name};
    std::size_t line = name.size();
    const std::size_t last = word_length + 4;  // room for the last word, at least "END"
    while (line + 1 + word_length + 1 + last <= length) {
        argv.emplace_back(word_length, static_cast<char>('a' + argv.size() % 26));
        line += 1 + word_length;
    }
    std::string end(length - line - 1 - 3, 'z');
    argv.push_back(end + "END");
    return argv;
}

std::size_t joined_length(const std::vector<std::string>& argv) {
    std::size_t length = argv[0].size();
    for (std::size_t i = 1; i < argv.size(); ++i) length += 1 + argv[i].size();
    return length;
}

std::string refusal(const std::string& program, std::size_t length) {
    return program + ": command line of " + std::to_string(length) +
           " bytes refused: a Windows command line holds at most 32767 bytes\n";
}

struct LineCase {
    std::size_t length;
    std::size_t word_length;
};

TEST(CommandLineLimit, TheLongestLineRunsAndOneByteMoreIsRefused) {
    const LineCase cases[] = {
        {longest_line, 1},       {longest_line, 4000},     {longest_line + 1, 1}, {longest_line + 1, 4000},
        {longest_line + 2, 100}, {1 << 20, 60000},
    };
    for (const Program& program : programs) {
        for (const LineCase& row : cases) {
            // argbox scans the line once per parameter: 16383 one-byte ones take seconds, and
            // ArgboxDetached.LongestWindowsLineOfOneByteParameters runs that line already.
            const bool slow = program.status == 0 && row.word_length == 1 && row.length <= longest_line;
            if (slow) continue;
            const std::vector<std::string> argv = line_of(program.name, row.length, row.word_length);
            ASSERT_EQ(joined_length(argv), row.length);
            SCOPED_TRACE(std::string(program.name) + ", " + std::to_string(row.length) + " bytes in words of " +
                         std::to_string(row.word_length));
            for (const e2e::StandardOutput output : {e2e::StandardOutput::file, e2e::StandardOutput::pipe}) {
                const e2e::Outcome outcome = e2e::run_detached(
                    {.program = program.path, .argv = argv, .output = output, .environment = {"LC_ALL=C"}});
                EXPECT_TRUE(outcome.exited);
                if (row.length <= longest_line) {
                    EXPECT_EQ(outcome.exit_status, program.status);
                    EXPECT_NE(outcome.standard_output.find("zEND "), std::string::npos);
                    EXPECT_EQ(outcome.standard_error, "");
                } else {
                    EXPECT_EQ(outcome.exit_status, refused_status);
                    EXPECT_EQ(outcome.standard_output, "");
                    EXPECT_EQ(outcome.standard_error, refusal(program.name, row.length));
                }
            }
        }
    }
}

// Refused before anything else: argcon does not take the terminal for its key wait and argbox draws
// no box.
TEST(CommandLineLimit, ARefusedLineLeavesTheTerminalAlone) {
    for (const Program& program : programs) {
        SCOPED_TRACE(program.name);
        const std::vector<std::string> argv = line_of(program.name, longest_line + 1, 1000);
        e2e::Terminal terminal(
            {.program = program.path, .argv = argv, .output = e2e::StandardOutput::terminal, .environment = {"LC_ALL=C"}});
        const e2e::Outcome outcome = terminal.finish();
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, refused_status);
        EXPECT_EQ(outcome.standard_output, "");
        EXPECT_EQ(outcome.standard_error, refusal(program.name, longest_line + 1));
    }
}

}  // namespace
