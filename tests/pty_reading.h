// Reading pseudo-terminals in the tests. A pseudo-terminal hands bytes on from one side to the other
// when the kernel gets round to it, in pieces, and later still on a busy machine: a reader never
// takes "nothing more within a short while" for "nothing more". It waits for what it knows must come
// (a count, a text, or a marker written after the bytes it waits for, which the terminal hands on in
// order) until a generous deadline.
#pragma once

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <string_view>

namespace pty_reading {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// How long a reader waits for what must come: long enough for a machine with every core busy. Only
// a failing test waits that long.
inline constexpr Milliseconds generous{30000};

inline int remaining_ms(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<Milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Appends what descriptor gives to bytes until done(bytes) holds: true then; false when the deadline
// comes first or the data ends (end of file, or EIO from a terminal whose other side has closed).
template <class Done>
bool read_until(int descriptor, std::string& bytes, const Done& done, Clock::time_point deadline) {
    while (!done(bytes)) {
        pollfd watched{descriptor, POLLIN, 0};
        const int ready = poll(&watched, 1, remaining_ms(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char chunk[4096];
        const ssize_t count = read(descriptor, chunk, sizeof chunk);
        if (count > 0)
            bytes.append(chunk, static_cast<std::size_t>(count));
        else if (count == 0 || (errno != EINTR && errno != EAGAIN))
            return false;
    }
    return true;
}

// Written by a test after the last byte it waits for; no program under test writes or types it.
inline constexpr std::string_view end_marker = "<the test's end marker>";

// Writes the end marker to descriptor (either side of a terminal); false when it cannot.
inline bool write_end_marker(int descriptor) {
    std::string_view rest = end_marker;
    while (!rest.empty()) {
        const ssize_t count = write(descriptor, rest.data(), rest.size());
        if (count > 0) {
            rest.remove_prefix(static_cast<std::size_t>(count));
        } else if (count < 0 && errno == EAGAIN) {
            pollfd watched{descriptor, POLLOUT, 0};
            poll(&watched, 1, 10);
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// What descriptor gives up to the end marker, without it; when the marker does not come in time,
// what came and then a note that says so, so that the test's comparison fails and shows it.
inline std::string read_to_end_marker(int descriptor, Milliseconds timeout = generous) {
    std::string bytes;
    const auto marked = [](const std::string& read) { return read.find(end_marker) != std::string::npos; };
    if (!read_until(descriptor, bytes, marked, Clock::now() + timeout))
        return bytes + "<no end marker within " + std::to_string(timeout.count()) + " ms>";
    bytes.resize(bytes.find(end_marker));
    return bytes;
}

// Sets the slave side of a terminal to give its input queue as it stands: no line editing, no echo
// (so the marker is not echoed either), each read as soon as a byte is there. Input processing (an
// Enter's CR into LF) stays as the terminal has it.
inline bool read_input_as_queued(int terminal) {
    termios reading{};
    if (tcgetattr(terminal, &reading) != 0) return false;
    reading.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    reading.c_cc[VMIN] = 1;
    reading.c_cc[VTIME] = 0;
    return tcsetattr(terminal, TCSANOW, &reading) == 0;
}

}  // namespace pty_reading
