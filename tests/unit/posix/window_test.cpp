// The message box stand-in on a real pseudo-terminal: which keys typed in one burst close it, and
// what it leaves queued for the next reader.
#include "platform/window.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/unit/posix/pty_child.h"

namespace {

using pty_child::Child;
using pty_child::PseudoTerminal;
using pty_child::send;

// What the box left unread on the terminal once it closed, read without waiting for a line.
std::string rest_of_queue(int descriptor) {
    termios attributes{};
    tcgetattr(descriptor, &attributes);
    attributes.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    attributes.c_cc[VMIN] = 0;
    attributes.c_cc[VTIME] = 0;
    tcsetattr(descriptor, TCSANOW, &attributes);
    std::string rest;
    char chunk[4096];
    for (ssize_t count; (count = read(descriptor, chunk, sizeof chunk)) > 0;) rest.append(chunk, static_cast<std::size_t>(count));
    return rest;
}

bool wait_for_raw_input(const PseudoTerminal& terminal) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if ((terminal.attributes().c_lflag & ICANON) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// Reads what the box draws, so that its writes never wait on a full terminal.
void drain(int master) {
    char chunk[4096];
    pollfd watched{master, POLLIN, 0};
    while (poll(&watched, 1, 0) == 1 && read(master, chunk, sizeof chunk) > 0) {
    }
}

struct BurstCase {
    const char* name;
    std::string typed;  // in one burst, once the box waits
    std::string left;   // queued once it has closed
};

TEST(MessageBox, ClosesOnTheFirstClosingKeyOfABurst) {
    const BurstCase cases[] = {
        {"a letter, then Enter", "q\r", ""},
        {"an arrow, a letter and Ctrl+C, then Space and more", "\x1b[Aq\x03 xy", "xy"},
        {"Alt+Enter, then Enter", "\x1b\rab\rcd\r", "cd\n"},
        {"Esc twice", "\x1b\x1b", ""},
        // The byte after two ESCs is read to tell Alt+Esc from Alt with a sequence.
        {"3000 Esc", std::string(3000, '\x1b'), std::string(2997, '\x1b')},
    };
    for (const BurstCase& row : cases) {
        SCOPED_TRACE(row.name);
        PseudoTerminal terminal;
        Child child(&terminal, [&](int report) {
            platform::MessageBoxA(0, "x", "Orvanel.", platform::MB_ICONINFORMATION);
            send(report, true);
            const std::string rest = rest_of_queue(terminal.slave);
            send(report, rest.size());
            if (write(report, rest.data(), rest.size()) != static_cast<ssize_t>(rest.size())) _exit(2);
        });
        ASSERT_TRUE(wait_for_raw_input(terminal));
        drain(terminal.master);
        ASSERT_EQ(write(terminal.master, row.typed.data(), row.typed.size()), static_cast<ssize_t>(row.typed.size()));
        drain(terminal.master);
        EXPECT_TRUE(child.receive<bool>());
        const std::size_t size = child.receive<std::size_t>();
        EXPECT_EQ(child.receive_bytes(size), row.left);
    }
}

}  // namespace
