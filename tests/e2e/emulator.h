// A real terminal screen for the end-to-end tests: a terminal emulator (tmux on a private socket)
// whose one window runs a shell command, read back as the lines it shows, typed on as a person types.
#pragma once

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

#include "tests/pty_reading.h"

namespace e2e {

using Screen = std::vector<std::string>;

inline std::string run_command(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char chunk[4096];
    for (std::size_t count; (count = fread(chunk, 1, sizeof chunk, pipe)) > 0;) output.append(chunk, count);
    pclose(pipe);
    return output;
}

inline bool have_tmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A tmux server of its own, with one window of the given size running a shell command.
class Emulator {
public:
    Emulator(int columns, int rows, const std::string& command) {
        static int started = 0;
        socket_ = "orvanel-e2e-" + std::to_string(getpid()) + "-" + std::to_string(++started);
        const std::string script = file("sh");
        FILE* written = std::fopen(script.c_str(), "w");
        std::fputs(command.c_str(), written);
        std::fclose(written);
        std::system((tmux() + " new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                     " 'sh " + script + "'").c_str());
    }
    ~Emulator() {
        std::system((tmux() + " kill-server 2>/dev/null").c_str());
        for (const std::string& name : files_) std::remove(name.c_str());
    }
    Emulator(const Emulator&) = delete;
    Emulator& operator=(const Emulator&) = delete;

    // A file of this emulator's own, ending in suffix, removed with it.
    std::string file(const std::string& suffix) {
        files_.push_back("/tmp/" + socket_ + "." + suffix);
        return files_.back();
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

    // The screen once it satisfies holds; empty when it does not within a generous time.
    template <typename Holds>
    Screen wait_until(const Holds& holds, const std::string& what) const {
        const auto deadline = std::chrono::steady_clock::now() + pty_reading::generous;
        while (std::chrono::steady_clock::now() < deadline) {
            const Screen lines = screen();
            if (holds(lines)) return lines;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        ADD_FAILURE() << "the screen never showed " << what;
        return {};
    }

    // The screen once a line of it holds text; empty when none does within a generous time.
    Screen wait_for(const std::string& text) const {
        return wait_until(
            [&](const Screen& lines) {
                for (const std::string& line : lines)
                    if (line.find(text) != std::string::npos) return true;
                return false;
            },
            text);
    }

    void resize(int columns, int rows) const {
        std::system((tmux() + " resize-window -t 0 -x " + std::to_string(columns) + " -y " + std::to_string(rows)).c_str());
    }

    // The path of the window's terminal.
    std::string terminal_path() const { return value_of("pane_tty"); }

    // The process that runs in the window, the leader of the terminal's session.
    pid_t session_leader() const { return static_cast<pid_t>(std::atoi(value_of("pane_pid").c_str())); }

    // True while the window shows the terminal's alternate screen.
    bool on_alternate_screen() const { return value_of("alternate_on") == "1"; }

    // True once the program in the window has its terminal in raw input; false when not in time.
    bool wait_for_raw_input() const {
        const int descriptor = open(terminal_path().c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
        if (descriptor < 0) return false;
        bool raw = false;
        const auto deadline = std::chrono::steady_clock::now() + pty_reading::generous;
        while (!raw && std::chrono::steady_clock::now() < deadline) {
            termios attributes{};
            raw = tcgetattr(descriptor, &attributes) == 0 && (attributes.c_lflag & ICANON) == 0;
            if (!raw) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        close(descriptor);
        return raw;
    }

    // The title the pane has been given.
    std::string title() const { return run_command(tmux() + " display-message -p -t 0 '#{pane_title}'"); }

    // Presses a key by its tmux name (Enter, or a letter).
    void press(const std::string& key) const { std::system((tmux() + " send-keys -t 0 " + key).c_str()); }

    // Types text as it is, every byte a key, then Enter.
    void type_line(const std::string& text) {
        const std::string typed = file("typed");
        FILE* written = std::fopen(typed.c_str(), "w");
        std::fputs(text.c_str(), written);
        std::fclose(written);
        std::system((tmux() + " load-buffer -b typed " + typed + " && " + tmux() + " paste-buffer -d -b typed -t 0").c_str());
        press("Enter");
    }

private:
    // Its own server even when the tests themselves run inside tmux; its terminal takes UTF-8.
    std::string tmux() const { return "env -u TMUX tmux -u -L " + socket_ + " -f /dev/null"; }

    // A value tmux keeps of the window, by its format name, without the line end.
    std::string value_of(const std::string& name) const {
        std::string value = run_command(tmux() + " display-message -p -t 0 '#{" + name + "}'");
        value.erase(value.find_last_not_of('\n') + 1);
        return value;
    }

    std::string socket_;
    std::vector<std::string> files_;
};

// Whether anything of a box is on the screen.
inline bool any_of_a_box(const Screen& screen) {
    for (const std::string& line : screen)
        if (line.find("+-") != std::string::npos || line.find('|') != line.rfind('|')) return true;
    return false;
}

}  // namespace e2e
