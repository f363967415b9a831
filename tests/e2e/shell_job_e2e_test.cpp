// Both native programs started from a real interactive shell (bash and dash) on a terminal emulator,
// typed as a person types them. Started in the background of a subshell, `( argcon x & )`, a program
// is an asynchronous list of a shell without job control: it starts in the shell's foreground job and
// loses the foreground without a signal once the subshell has ended, and bash then takes the terminal's
// attributes of that moment for its own. Such a program leaves the terminal alone: the shell's
// attributes after it are those before it, and nothing is drawn over the prompt. In the foreground the
// programs take the terminal whatever their standard input is.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/emulator.h"
#include "tests/pty_reading.h"

namespace {

using e2e::Emulator;
using e2e::Screen;

struct Shell {
    const char* name;
    const char* start;  // the script that starts it in the window
};

const Shell shells[] = {
    {"bash", "export LC_ALL=C PS1='$ ' HISTFILE=\nexec bash --norc --noprofile -i\n"},
    {"dash", "export LC_ALL=C PS1='$ '\nexec dash -i\n"},
};

// Why these tests cannot run here; empty when they can.
std::string missing_tool() {
    for (const std::string tool : {"tmux", "bash", "dash"})
        if (std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) != 0)
            return tool + " is missing; install it with: apt-get install -y " + tool;
    return "";
}

std::string contents(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The processes of program whose session is session's.
int processes_of(const std::filesystem::path& program, pid_t session) {
    int count = 0;
    DIR* processes = opendir("/proc");
    if (processes == nullptr) return 0;
    while (const dirent* entry = readdir(processes)) {
        const std::string pid = entry->d_name;
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::error_code failed;
        if (!std::filesystem::equivalent(std::filesystem::read_symlink("/proc/" + pid + "/exe", failed), program, failed))
            continue;
        // After the name in parentheses: state, parent, process group, session.
        const std::string stat = contents("/proc/" + pid + "/stat");
        std::istringstream fields(stat.substr(stat.rfind(')') + 1));
        std::string state;
        pid_t parent = 0, group = 0, its_session = 0;
        if (fields >> state >> parent >> group >> its_session && its_session == session && state != "Z") ++count;
    }
    closedir(processes);
    return count;
}

// An interactive shell in the window of an emulator of its own, and the terminal's attributes as
// `stty -a` shows them around the lines it is given.
class ShellOnTerminal {
public:
    explicit ShellOnTerminal(const Shell& shell) : emulator_(200, 30, shell.start) {
        emulator_.wait_until(
            [](const Screen& screen) { return !screen.empty() && screen.back() == "$"; }, "the shell's prompt");
    }

    Emulator& emulator() { return emulator_; }

    // Types line between two readings of the attributes, and a mark after them (not on the screen
    // as typed): once it is on the screen, line has been run.
    void type(const std::string& line) {
        emulator_.type_line("stty -a >" + before_ + "; " + line + "; stty -a >" + after_ + "; echo E''ND");
    }

    // True once the mark after the last line is on the screen.
    bool wait_for_end() { return !emulator_.wait_for("END").empty(); }

    // After wait_for_end: the attributes after the line, and in the line typed next, are those before
    // it; nothing of a box is on the screen, which is not the alternate one.
    void expect_terminal_as_before() {
        const std::string later = emulator_.file("later");
        emulator_.type_line("stty -a >" + later + "; echo L''ATER");
        const Screen screen = emulator_.wait_for("LATER");
        const std::string attributes = contents(before_);
        EXPECT_FALSE(attributes.empty());
        EXPECT_EQ(contents(after_), attributes);
        EXPECT_EQ(contents(later), attributes);
        EXPECT_FALSE(emulator_.on_alternate_screen());
        EXPECT_FALSE(e2e::any_of_a_box(screen)) << testing::PrintToString(screen);
    }

    // True once no process of program runs on the shell's terminal any more.
    bool wait_until_gone(const std::filesystem::path& program) {
        const auto deadline = pty_reading::Clock::now() + pty_reading::generous;
        while (processes_of(program, emulator_.session_leader()) > 0) {
            if (pty_reading::remaining_ms(deadline) == 0) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return true;
    }

private:
    Emulator emulator_;
    std::string before_ = emulator_.file("before");
    std::string after_ = emulator_.file("after");
};

struct Program {
    const char* path;
    const char* redirections;  // of the subshell, as the loops run it
};

const Program programs[] = {
    {ARGCON_PATH, ">/dev/null"},
    {ARGBOX_PATH, ">/dev/null 2>&1"},
};

// `for i in ...; do ( PROGRAM x & ) >/dev/null; done`, and with a pause in the subshell, which lets
// the program start before the subshell ends, every time: the shell's attributes after the loop are
// those before it, and nothing is drawn, whatever comes later.
TEST(ShellJobs, InASubshellsBackgroundTheProgramLeavesTheTerminalAlone) {
    if (const std::string missing = missing_tool(); !missing.empty()) GTEST_SKIP() << missing;
    const struct {
        const char* pause;
        int runs;
    } loops[] = {{"", 10}, {" sleep 0.5", 3}};
    for (const Shell& shell : shells) {
        for (const Program& program : programs) {
            for (const auto& loop : loops) {
                std::string runs;
                for (int run = 1; run <= loop.runs; ++run) runs += " " + std::to_string(run);
                const std::string line = "for i in" + runs + "; do ( " + program.path + " x &" + loop.pause + " ) " +
                                         program.redirections + "; done";
                SCOPED_TRACE(std::string(shell.name) + ": " + line);
                ShellOnTerminal terminal(shell);
                terminal.type(line);
                ASSERT_TRUE(terminal.wait_for_end());
                EXPECT_TRUE(terminal.wait_until_gone(program.path));
                terminal.expect_terminal_as_before();
            }
        }
    }
}

// In the foreground the programs take the terminal as before, whatever their standard input: argcon
// with /dev/null waits for its key, argbox with standard input closed draws its box.
TEST(ShellJobs, InTheForegroundTheProgramsTakeTheTerminal) {
    if (const std::string missing = missing_tool(); !missing.empty()) GTEST_SKIP() << missing;
    const struct {
        const char* name;
        std::string line;
        const char* shown;  // once the program waits
        const char* key;
        const char* status;
    } cases[] = {
        {"argcon", std::string(ARGCON_PATH) + " x </dev/null; echo \"status $?\"", "Press any key to exit.", "k",
         "status 107"},
        {"argbox", std::string(ARGBOX_PATH) + " x <&-; echo \"status $?\"", "[ OK ]", "Enter", "status 0"},
        // One of the two signals ignored is not the mark of an asynchronous list.
        {"argcon with SIGINT ignored", "(trap '' INT; exec " + std::string(ARGCON_PATH) + " x); echo \"status $?\"",
         "Press any key to exit.", "k", "status 107"},
    };
    for (const Shell& shell : shells) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(shell.name) + ": " + row.name);
            ShellOnTerminal terminal(shell);
            terminal.type(row.line);
            ASSERT_FALSE(terminal.emulator().wait_for(row.shown).empty());
            ASSERT_TRUE(terminal.emulator().wait_for_raw_input());
            terminal.emulator().press(row.key);
            EXPECT_FALSE(terminal.emulator().wait_for(row.status).empty());
            ASSERT_TRUE(terminal.wait_for_end());
            terminal.expect_terminal_as_before();
        }
    }
}

// The one case the rule treats differently: a program started in the foreground with SIGINT and
// SIGQUIT both ignored takes itself for an asynchronous list and leaves the terminal alone, as without
// one: argcon exits with 255 at once, argbox writes its caption and text where the box would be.
TEST(ShellJobs, InTheForegroundWithBothSignalsIgnoredTheTerminalIsLeftAlone) {
    if (const std::string missing = missing_tool(); !missing.empty()) GTEST_SKIP() << missing;
    const struct {
        const char* name;
        const char* path;
        const char* shown;
    } cases[] = {{"argcon", ARGCON_PATH, "status 255"}, {"argbox", ARGBOX_PATH, "Orvanel."}};
    for (const Shell& shell : shells) {
        for (const auto& row : cases) {
            SCOPED_TRACE(std::string(shell.name) + ": " + row.name);
            ShellOnTerminal terminal(shell);
            terminal.type("(trap '' INT QUIT; exec " + std::string(row.path) + " x); echo \"status $?\"");
            ASSERT_TRUE(terminal.wait_for_end());
            EXPECT_FALSE(terminal.emulator().wait_for(row.shown).empty());
            terminal.expect_terminal_as_before();
        }
    }
}

}  // namespace
