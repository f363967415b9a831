// The console input stand-in on a real pseudo-terminal. Each case runs the platform calls in a child
// process whose controlling terminal is the pseudo-terminal (or that has none), and the child sends
// what it saw back through a pipe.
#include "platform/console_input.h"
#include "tests/same_bytes.h"
#include "tests/terminal_attributes.h"
#include "tests/unit/posix/pty_child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using platform::Handle;
using platform::INVALID_HANDLE_VALUE;

using pty_child::Child;
using pty_child::PseudoTerminal;
using pty_child::send;
using pty_child::send_rest_of_queue;
using pty_child::wait_for_go;

Handle open_console() {
    return platform::CreateFileA("CONIN$", platform::GENERIC_READ | platform::GENERIC_WRITE,
                                 platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE, platform::OPEN_EXISTING, 0);
}

TEST(ConsoleInput, OpensOnlyTheControllingTerminalByItsName) {
    {
        Child detached(nullptr, [](int report) { send(report, open_console()); });
        EXPECT_EQ(detached.receive<Handle>(), INVALID_HANDLE_VALUE);
    }
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        send(report, platform::CreateFileA("CONOUT$", platform::GENERIC_READ, 3, platform::OPEN_EXISTING, 0));
        const Handle console = open_console();
        send(report, console);
        send(report, console != INVALID_HANDLE_VALUE && isatty(static_cast<int>(console - 1)));
        send(report, platform::CloseHandle(console));
    });
    EXPECT_EQ(child.receive<Handle>(), INVALID_HANDLE_VALUE);
    EXPECT_NE(child.receive<Handle>(), INVALID_HANDLE_VALUE);
    EXPECT_TRUE(child.receive<bool>());
    EXPECT_TRUE(child.receive<bool>());
}

struct ModeReport {
    std::uint32_t mode;
    termios raw;
    termios restored;
    bool raw_set;       // what SetConsoleMode answered for 0,
    bool restored_set;  // for the mode read back,
    bool other_set;     // and then, with nothing held, for a mode other than 0, which is not offered
    termios after_other;
};

// The wait's own sequence: read the mode, set 0, set the mode read back; then ask for another mode.
ModeReport switch_to_raw_and_back() {
    ModeReport report{};
    const Handle console = open_console();
    platform::GetConsoleMode(console, &report.mode);
    report.raw_set = platform::SetConsoleMode(console, 0);
    tcgetattr(static_cast<int>(console - 1), &report.raw);
    report.restored_set = platform::SetConsoleMode(console, report.mode);
    tcgetattr(static_cast<int>(console - 1), &report.restored);
    report.other_set = platform::SetConsoleMode(console, platform::ENABLE_ECHO_INPUT);
    tcgetattr(static_cast<int>(console - 1), &report.after_other);
    platform::CloseHandle(console);
    return report;
}

// Each step of switch_to_raw_and_back answered as it should, and the refused mode changed nothing.
void expect_mode_answers(const ModeReport& report) {
    EXPECT_TRUE(report.raw_set);
    EXPECT_TRUE(report.restored_set);
    EXPECT_FALSE(report.other_set);
    expect_same_attributes(report.after_other, report.restored);
}

TEST(ConsoleInput, RawInputLeavesOutputAloneAndTheOldAttributesComeBackExactly) {
    PseudoTerminal terminal;
    termios unusual = terminal.attributes();
    unusual.c_iflag |= ICRNL | INLCR | IXON | IXOFF;
    unusual.c_oflag &= ~static_cast<tcflag_t>(ONLCR);
    unusual.c_lflag |= ICANON | ECHO | ISIG | IEXTEN | ECHOCTL;
    unusual.c_cc[VERASE] = 0x08;
    unusual.c_cc[VMIN] = 4;
    unusual.c_cc[VTIME] = 7;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &unusual), 0);
    const termios before = terminal.attributes();

    Child child(&terminal, [](int report) { send(report, switch_to_raw_and_back()); });
    const ModeReport report = child.receive<ModeReport>();

    EXPECT_EQ(report.mode, platform::ENABLE_LINE_INPUT | platform::ENABLE_ECHO_INPUT | platform::ENABLE_PROCESSED_INPUT);
    EXPECT_EQ(report.raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(report.raw.c_iflag & (IXON | IGNCR), 0u);
    // CR into LF as the attributes found have it, and LF into CR, which reading turns back.
    EXPECT_EQ(report.raw.c_iflag & (ICRNL | INLCR), ICRNL | INLCR);
    EXPECT_EQ(report.raw.c_cc[VMIN], 1);
    EXPECT_EQ(report.raw.c_cc[VTIME], 0);
    EXPECT_EQ(report.raw.c_oflag, before.c_oflag);
    EXPECT_EQ(report.raw.c_cflag, before.c_cflag);
    expect_same_attributes(report.restored, before);
    expect_same_attributes(terminal.attributes(), before);
    expect_mode_answers(report);
}

// A terminal whose attributes already read as mode 0 (no line input, echo or signals) but that is
// not raw: the wait sets 0 and then the 0 it read, and must still get the old attributes back.
TEST(ConsoleInput, ATerminalThatReadsAsModeZeroIsRestoredToo) {
    PseudoTerminal terminal;
    termios half_raw = terminal.attributes();
    half_raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    half_raw.c_iflag |= ICRNL | IXON;
    half_raw.c_cc[VMIN] = 0;
    half_raw.c_cc[VTIME] = 3;
    ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &half_raw), 0);
    const termios before = terminal.attributes();

    Child child(&terminal, [](int report) { send(report, switch_to_raw_and_back()); });
    const ModeReport report = child.receive<ModeReport>();

    EXPECT_EQ(report.mode, 0u);
    EXPECT_EQ(report.raw.c_iflag & IXON, 0u);
    EXPECT_EQ(report.raw.c_cc[VMIN], 1);
    expect_same_attributes(report.restored, before);
    expect_mode_answers(report);
}

struct ReadReport {
    bool succeeded;
    std::uint32_t count;
    platform::InputRecord record;
};

ReadReport read_one(Handle console) {
    ReadReport report{};
    report.succeeded = platform::ReadConsoleInputA(console, &report.record, 1, &report.count);
    return report;
}

// Keys sent in one burst come one record per call, a lone ESC at the end of the burst becomes Esc
// once nothing follows it, and the hang-up of the terminal is a failed read.
TEST(ConsoleInput, ReadsOneRecordPerCallUntilTheTerminalGoesAway) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        signal(SIGHUP, SIG_IGN);  // outlive the hang-up to see the read that follows it
        const Handle console = open_console();
        platform::SetConsoleMode(console, 0);
        send(report, true);  // raw input is on: the keys may come
        for (int i = 0; i < 4; ++i) send(report, read_one(console));
        send(report, read_one(console));
    });
    ASSERT_TRUE(child.receive<bool>());
    const std::string keys = "a\x03\x1b[1;5A\x1b";
    ASSERT_EQ(write(terminal.master, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));

    struct Expected {
        unsigned char character;
        std::uint16_t scan_code;
        std::uint32_t flags;
    };
    const Expected expected[] = {
        {'a', 0x1e, 0},
        {3, 0x2e, platform::LEFT_CTRL_PRESSED},
        {0, 0x48, platform::LEFT_CTRL_PRESSED | platform::ENHANCED_KEY},
        {27, 0x01, 0},
    };
    for (const Expected& key : expected) {
        const ReadReport report = child.receive<ReadReport>();
        EXPECT_TRUE(report.succeeded);
        EXPECT_EQ(report.count, 1u);
        EXPECT_EQ(report.record.EventType, platform::KEY_EVENT);
        EXPECT_EQ(static_cast<unsigned char>(report.record.KeyEvent.AsciiChar), key.character);
        EXPECT_EQ(report.record.KeyEvent.wVirtualScanCode, key.scan_code);
        EXPECT_EQ(report.record.KeyEvent.dwControlKeyState, key.flags);
    }
    close(terminal.master);
    terminal.master = -1;
    const ReadReport after_hang_up = child.receive<ReadReport>();
    EXPECT_FALSE(after_hang_up.succeeded);
    EXPECT_EQ(after_hang_up.count, 0u);
}

// In the child: the console in raw input, the parent told so, then the parent's go-ahead awaited, so
// that what the parent types is all there before the first read.
Handle raw_console_after_go(int report) {
    const Handle console = open_console();
    platform::SetConsoleMode(console, 0);
    send(report, true);
    wait_for_go();
    return console;
}

// A read of no records fails at once and takes nothing: the key typed before it is the next read's.
TEST(ConsoleInput, AReadOfNoRecordsFailsAndTakesNothing) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        const Handle console = raw_console_after_go(report);
        platform::InputRecord record{};
        std::uint32_t count = 7;
        send(report, platform::ReadConsoleInputA(console, &record, 0, &count));
        send(report, count);
        send(report, read_one(console));
    });
    ASSERT_TRUE(child.receive<bool>());
    ASSERT_EQ(write(terminal.master, "q", 1), 1);
    child.go();
    EXPECT_FALSE(child.receive<bool>());
    EXPECT_EQ(child.receive<std::uint32_t>(), 0u);
    const ReadReport next = child.receive<ReadReport>();
    EXPECT_TRUE(next.succeeded);
    EXPECT_EQ(next.record.KeyEvent.AsciiChar, 'q');
}

}  // namespace

namespace {

// A terminal that has hung up already, as under nohup once the terminal has closed: every read
// gives 0 bytes. The read fails at once instead of waiting on for bytes that never come.
TEST(ConsoleInput, ATerminalThatHasHungUpFailsTheRead) {
    PseudoTerminal terminal;
    Child child(&terminal, [](int report) {
        signal(SIGHUP, SIG_IGN);
        const Handle console = open_console();
        platform::SetConsoleMode(console, 0);
        send(report, true);
        // The hang-up has reached this descriptor once its attributes can no longer be read.
        termios attributes;
        while (tcgetattr(static_cast<int>(console - 1), &attributes) == 0) usleep(1000);
        char byte;
        send(report, read(static_cast<int>(console - 1), &byte, 1));
        send(report, read_one(console));
    });
    ASSERT_TRUE(child.receive<bool>());
    close(terminal.master);
    terminal.master = -1;
    EXPECT_EQ(child.receive<ssize_t>(), 0);
    const ReadReport after_hang_up = child.receive<ReadReport>();
    EXPECT_FALSE(after_hang_up.succeeded);
    EXPECT_EQ(after_hang_up.count, 0u);
}

struct QueueCase {
    std::string typed;       // written in one burst
    unsigned char character;
    std::uint16_t scan_code;
    std::string left;        // still queued after the one record
    bool carriage_return_to_line_feed = true;  // the terminal's ICRNL
};

// One record takes only its own bytes from the terminal; what was typed after it is there for the
// next reader as the terminal's own attributes queue it: an Enter (CR) as the line end LF where they
// turn CR into LF. The key itself is as typed, Enter 13 and Ctrl+J 10.
TEST(ConsoleInput, TakesOnlyTheBytesOfOneRecord) {
    const QueueCase cases[] = {
        {"als\r", 'a', 0x1e, "ls\n"},
        {"\x1b[Aq", 0, 0x48, "q"},
        {"\x1b[1;5Dxyz", 0, 0x4b, "xyz"},
        {"\x1bOPab\x1b[B", 0, 0x3b, "ab\x1b[B"},
        {"\rab\r", '\r', 0x1c, "ab\n"},
        {"\nab", '\n', 0x24, "ab"},
        {"als\r", 'a', 0x1e, "ls\r", false},
        {"\rab\n", '\r', 0x1c, "ab\n", false},
    };
    for (const QueueCase& row : cases) {
        SCOPED_TRACE(testing::PrintToString(row.typed) + (row.carriage_return_to_line_feed ? "" : " -icrnl"));
        PseudoTerminal terminal;
        termios attributes = terminal.attributes();
        if (!row.carriage_return_to_line_feed) attributes.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
        ASSERT_EQ(tcsetattr(terminal.slave, TCSANOW, &attributes), 0);
        Child child(&terminal, [](int report) {
            const Handle console = raw_console_after_go(report);
            send(report, read_one(console));
            send_rest_of_queue(report, static_cast<int>(console - 1));
        });
        ASSERT_TRUE(child.receive<bool>());
        ASSERT_EQ(write(terminal.master, row.typed.data(), row.typed.size()), static_cast<ssize_t>(row.typed.size()));
        child.go();
        const ReadReport report = child.receive<ReadReport>();
        EXPECT_TRUE(report.succeeded);
        EXPECT_EQ(static_cast<unsigned char>(report.record.KeyEvent.AsciiChar), row.character);
        EXPECT_EQ(report.record.KeyEvent.wVirtualScanCode, row.scan_code);
        EXPECT_SAME_BYTES(child.receive_rest_of_queue(), row.left);
    }
}

}  // namespace
