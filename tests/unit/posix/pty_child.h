// A child process on a real pseudo-terminal, for the stand-in's terminal services: the child's
// controlling terminal is the pseudo-terminal (or it has none), and it sends what it saw back through
// a pipe. While the parent waits for the child's reports it reads what the child puts on the
// terminal, so that the child's writes never wait on a full terminal.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/pty_reading.h"

namespace pty_child {

struct PseudoTerminal {
    int master = -1;
    int slave = -1;

    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) std::abort();
        slave = open(ptsname(master), O_RDWR | O_NOCTTY);
        if (slave < 0) std::abort();
    }
    ~PseudoTerminal() {
        if (master >= 0) close(master);
        close(slave);
    }
    termios attributes() const {
        termios now{};
        tcgetattr(slave, &now);
        return now;
    }
};

// The read end of the go-ahead pipe, in the child.
inline int go_ahead = -1;

// In the child: waits until the parent says go.
inline void wait_for_go() {
    char go;
    if (read(go_ahead, &go, 1) != 1) _exit(3);
}

// A child in a session of its own; with a terminal, that terminal is its controlling terminal.
// body gets the write end of the report pipe; the parent reads the other end, and can tell the
// child to go on (wait_for_go) through a second pipe.
struct Child {
    pid_t pid = -1;
    int report = -1;
    int order = -1;

    const PseudoTerminal* terminal = nullptr;
    std::string screen;  // what the child has put on the terminal, as far as it has arrived

    template <class Body>
    Child(const PseudoTerminal* on, Body body) : terminal(on) {
        int ends[2];
        int go_ends[2];
        if (pipe(ends) != 0 || pipe(go_ends) != 0) std::abort();
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            close(go_ends[1]);
            go_ahead = go_ends[0];
            // A child stuck in a read ends, and the parent sees a short report.
            alarm(2 * static_cast<unsigned>(pty_reading::generous.count() / 1000));
            setsid();
            // Not an asynchronous list of a shell, however the tests were started: the stand-in
            // gives a process started with both ignored no terminal.
            signal(SIGINT, SIG_DFL);
            signal(SIGQUIT, SIG_DFL);
            if (terminal != nullptr) {
                close(terminal->master);  // so that the parent's close is the hang-up
                ioctl(terminal->slave, TIOCSCTTY, 0);
            }
            body(ends[1]);
            _exit(0);
        }
        close(ends[1]);
        close(go_ends[0]);
        report = ends[0];
        order = go_ends[1];
    }
    ~Child() {
        close(report);
        close(order);
        int status = 0;
        waitpid(pid, &status, 0);
    }

    void go() {
        if (write(order, "g", 1) != 1) ADD_FAILURE() << "the child is gone";
    }

    template <class T>
    T receive() {
        T value{};
        if (!receive_into(reinterpret_cast<char*>(&value), sizeof value)) return T{};
        return value;
    }

    std::string receive_bytes(std::size_t size) {
        std::string bytes(size, '\0');
        if (!receive_into(bytes.data(), size)) return "";
        return bytes;
    }

    bool receive_into(char* into, std::size_t size) {
        std::size_t got = 0;
        while (got < size) {
            if (!wait_for_report()) {
                ADD_FAILURE() << "the child sent too little";
                return false;
            }
            const ssize_t count = read(report, into + got, size - got);
            if (count <= 0) {
                ADD_FAILURE() << "the child sent too little";
                return false;
            }
            got += static_cast<std::size_t>(count);
        }
        return true;
    }

    // True once text is on the screen; false when it is not within the generous deadline.
    bool wait_for_screen(std::string_view text) {
        const auto deadline = pty_reading::Clock::now() + pty_reading::generous;
        while (screen.find(text) == std::string::npos) {
            if (pty_reading::remaining_ms(deadline) == 0) return false;
            read_screen(10);
        }
        return true;
    }

    // True once the child's terminal has left canonical input (it reads keys raw); false when it has
    // not within the generous deadline.
    bool wait_for_raw_input() {
        const auto deadline = pty_reading::Clock::now() + pty_reading::generous;
        while ((terminal->attributes().c_lflag & ICANON) != 0) {
            if (pty_reading::remaining_ms(deadline) == 0) return false;
            read_screen(2);
        }
        return true;
    }

    // The other side of send_rest_of_queue: once the child reads what is queued, marks the end of
    // what the parent has typed, and receives what was queued up to that mark.
    std::string receive_rest_of_queue() {
        EXPECT_TRUE(receive<bool>()) << "the child could not set its terminal to read the queue";
        if (!pty_reading::write_end_marker(terminal->master)) ADD_FAILURE() << "the terminal took no end marker";
        return receive_bytes(receive<std::size_t>());
    }

private:
    // The parent's side of the terminal; -1 without one, or once the test has closed it.
    int master() const { return terminal != nullptr ? terminal->master : -1; }

    // Reads what the child has put on the terminal, waiting up to wait_ms for it.
    void read_screen(int wait_ms) {
        pollfd watched{master(), POLLIN, 0};  // without one, poll only waits
        if (poll(&watched, 1, wait_ms) != 1 || (watched.revents & POLLIN) == 0) return;
        char chunk[4096];
        const ssize_t count = read(watched.fd, chunk, sizeof chunk);
        if (count > 0) screen.append(chunk, static_cast<std::size_t>(count));
    }

    // Reads the screen while it waits for the child to report; false when no report has come
    // within the generous deadline.
    bool wait_for_report() {
        const auto deadline = pty_reading::Clock::now() + pty_reading::generous;
        for (;;) {
            pollfd watched[2] = {{report, POLLIN, 0}, {master(), POLLIN, 0}};
            const int ready = poll(watched, 2, pty_reading::remaining_ms(deadline));
            if (ready < 0 && errno == EINTR) continue;
            if (ready <= 0) return false;
            if (watched[1].revents & POLLIN) read_screen(0);
            if (watched[0].revents != 0) return true;
        }
    }
};

template <class T>
inline void send(int report, const T& value) {
    if (write(report, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(2);
}

// In the child, once what it tests has taken its bytes from the terminal: sends what the terminal
// holds queued after them, up to the end marker that Child::receive_rest_of_queue writes once the
// terminal is set to give its queue as it stands.
inline void send_rest_of_queue(int report, int terminal) {
    send(report, pty_reading::read_input_as_queued(terminal));
    const std::string rest = pty_reading::read_to_end_marker(terminal);
    send(report, rest.size());
    if (write(report, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) _exit(2);
}

}  // namespace pty_child
