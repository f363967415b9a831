// A child process on a real pseudo-terminal, for the stand-in's terminal services: the child's
// controlling terminal is the pseudo-terminal (or it has none), and it sends what it saw back through
// a pipe.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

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

    template <class Body>
    Child(const PseudoTerminal* terminal, Body body) {
        int ends[2];
        int go_ends[2];
        if (pipe(ends) != 0 || pipe(go_ends) != 0) std::abort();
        pid = fork();
        if (pid == 0) {
            close(ends[0]);
            close(go_ends[1]);
            go_ahead = go_ends[0];
            alarm(10);  // a child stuck in a read ends, and the parent sees a short report
            setsid();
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
            const ssize_t count = read(report, into + got, size - got);
            if (count <= 0) {
                ADD_FAILURE() << "the child sent too little";
                return false;
            }
            got += static_cast<std::size_t>(count);
        }
        return true;
    }
};

template <class T>
inline void send(int report, const T& value) {
    if (write(report, &value, sizeof value) != static_cast<ssize_t>(sizeof value)) _exit(2);
}

}  // namespace pty_child
