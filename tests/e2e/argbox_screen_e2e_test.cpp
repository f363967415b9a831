// The box on a real terminal screen, read back through a terminal emulator (tmux on a private
// socket): where it is drawn, what it looks like, and what the screen shows once it has closed.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "tests/box_picture.h"

namespace {

using Screen = std::vector<std::string>;

std::string run_command(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    pclose(pipe);
    return output;
}

// A tmux server of its own, with one window of the given size running a shell command.
class Emulator {
public:
    Emulator(int columns, int rows, const std::string& command) {
        static int started = 0;
        socket_ = "orvanel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++started);
        const std::string script = "/tmp/" + socket_ + ".sh";
        FILE* file = std::fopen(script.c_str(), "w");
        std::fputs(command.c_str(), file);
        std::fclose(file);
        std::system((tmux() + " new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                     " 'sh " + script + "'").c_str());
    }
    ~Emulator() {
        std::system((tmux() + " kill-server 2>/dev/null").c_str());
        std::remove(("/tmp/" + socket_ + ".sh").c_str());
    }

    Screen screen() const {
        Screen lines;
        const std::string shown = run_command(tmux() + " capture-pane -p -t 0");
        for (std::size_t at = 0; at < shown.size();) {
            const std::size_t end = shown.find('\n', at);
            lines.push_back(shown.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        while (!lines.empty() && lines.back().empty()) lines.pop_back();
        return lines;
    }

    // The screen once a line of it holds text; empty when none does within a generous time.
    Screen wait_for(const std::string& text) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            const Screen lines = screen();
            for (const std::string& line : lines)
                if (line.find(text) != std::string::npos) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "not on the screen: " << text;
        return {};
    }

    // True once the program in the window has its terminal in raw input; false when not in time.
    bool wait_for_raw_input() const {
        std::string tty = run_command(tmux() + " display-message -p -t 0 '#{pane_tty}'");
        tty.erase(tty.find_last_not_of('\n') + 1);
        const int descriptor = open(tty.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) return false;
        bool raw = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!raw && std::chrono::steady_clock::now() < deadline) {
            termios attributes{};
            raw = tcgetattr(descriptor, &attributes) == 0 && (attributes.c_lflag & ICANON) == 0;
            if (!raw) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(descriptor);
        return raw;
    }

    // Presses a key by its tmux name (Enter, or a letter).
    void press(const std::string& key) const { std::system((tmux() + " send-keys -t 0 " + key).c_str()); }

private:
    // Its own server even when the tests themselves run inside tmux.
    std::string tmux() const { return "env -u TMUX tmux -L " + socket_ + " -f /dev/null"; }
    std::string socket_;
};

bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A shell command: text without a line end, then argbox with the given words, then more text.
std::string around_argbox(const std::string& before, const std::string& words) {
    return "export LC_ALL=C\n" + before + "\n" + ARGBOX_PATH + " " + words + "\nprintf '|after'\nsleep 600\n";
}

TEST(ArgboxScreen, DrawnBelowTheTextBeforeItWhichIsThereUnchangedAfterwards) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 12, around_argbox("printf 'abc def'", "x y"));
    const Screen with_box = emulator.wait_for("[ OK ]");
    Screen expected = {"abc def"};
    expected.insert(expected.end(), box_of_x_y.begin(), box_of_x_y.end());
    EXPECT_EQ(with_box, expected);
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc def|after"});
}

// The line that runs both programs one after the other: the box comes below argcon's prompt, which
// is still there once the box has gone.
TEST(ArgboxScreen, AfterArgconsPrompt) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 16, "export LC_ALL=C\n" ARGCON_PATH " a; " ARGBOX_PATH " x y\nprintf '|after'\nsleep 600\n");
    const Screen prompt = emulator.wait_for("Press any key to exit.");
    ASSERT_TRUE(emulator.wait_for_raw_input());  // so that the key is not echoed before the wait
    emulator.press("k");
    const Screen with_box = emulator.wait_for("[ OK ]");
    ASSERT_EQ(with_box.size(), prompt.size() + box_of_x_y.size());
    EXPECT_EQ(Screen(with_box.begin(), with_box.begin() + static_cast<long>(prompt.size())), prompt);
    EXPECT_EQ(Screen(with_box.begin() + static_cast<long>(prompt.size()), with_box.end()), box_of_x_y);
    emulator.press("Enter");
    Screen expected = prompt;
    expected.back() += "|after";
    EXPECT_EQ(emulator.wait_for("|after"), expected);
}

// At the foot of a full screen the box makes its room by scrolling; nothing before it is drawn over.
TEST(ArgboxScreen, AtTheFootOfAFullScreen) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 12, around_argbox("seq 1 20; printf 'abc def'", "x y"));
    const Screen with_box = emulator.wait_for("[ OK ]");
    ASSERT_EQ(with_box.size(), 12u);
    EXPECT_EQ(with_box[4], "20");
    EXPECT_EQ(with_box[5], "abc def");
    EXPECT_EQ(with_box[6], "+- Orvanel. ---+");
    EXPECT_EQ(with_box[11], "+--------------+");
    emulator.press("Enter");
    const Screen after = emulator.wait_for("|after");
    ASSERT_EQ(after.size(), 6u);
    EXPECT_EQ(after[4], "20");
    EXPECT_EQ(after[5], "abc def|after");
}

// A box taller than the screen goes on the alternate screen, and the screen before it comes back.
TEST(ArgboxScreen, ABoxTallerThanTheScreen) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    Emulator emulator(40, 8, around_argbox("echo first; printf 'abc def'", "\"$(printf '\"a\\nb\\nc\\nd\\ne\"')\""));
    const Screen with_box = emulator.wait_for("[ OK ]");
    ASSERT_EQ(with_box.size(), 8u);
    EXPECT_EQ(with_box[2], "|       c      |");  // the last lines of the box fill the screen
    EXPECT_EQ(with_box[7], "+--------------+");
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), (Screen{"first", "abc def|after"}));
}

// The box is as wide as the terminal at most, its borders line up, and control bytes are drawn as
// ^X and M-^X, C1 ones too under a single-byte code page (where 0x9B would start a sequence).
TEST(ArgboxScreen, FollowsTheWidthAndShowsControlBytes) {
    if (!have_tmux()) GTEST_SKIP() << "tmux is missing; install it with: apt-get install -y tmux";
    const std::string words = "\"$(printf '\"a\\033[2Jb\\233" "31mc\\177d\\205e\"')\" "
                              "the quick brown fox jumps over the lazy dog again and again";
    Emulator emulator(40, 20, around_argbox("printf 'abc def'", words));
    const Screen with_box = emulator.wait_for("[ OK ]");
    ASSERT_GE(with_box.size(), 7u);
    EXPECT_EQ(with_box[0], "abc def");
    const std::size_t width = with_box[1].size();
    EXPECT_LE(width, 40u);
    EXPECT_GE(width, 36u);  // a long text fills the width but for the last few columns
    std::string text;
    for (std::size_t i = 1; i < with_box.size(); ++i) {
        SCOPED_TRACE(with_box[i]);
        EXPECT_EQ(with_box[i].size(), width);
        EXPECT_EQ(with_box[i].front(), i == 1 || i + 1 == with_box.size() ? '+' : '|');
        EXPECT_EQ(with_box[i].back(), with_box[i].front());
        if (i >= 3 && i + 3 < with_box.size()) text += with_box[i].substr(8, width - 11) + "\n";
    }
    EXPECT_EQ(text.substr(0, text.find(' ')), "a^[[2JbM-^[31mc^?dM-^Ee");
    emulator.press("Enter");
    EXPECT_EQ(emulator.wait_for("|after"), Screen{"abc def|after"});
}

}  // namespace
