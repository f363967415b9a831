// write_fully, the POSIX stand-in's write: every byte to a descriptor that is full for a while, and
// what a descriptor that fails reports.
#include "platform/posix/full_write.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/same_bytes.h"

namespace {

// A non-blocking pipe of one page, as a parent may hand it on: the write fills it, waits, and goes on
// as a reader empties it; the reader starts only once the pipe is full.
TEST(WriteFully, WaitsWhileANonBlockingPipeIsFull) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_GE(fcntl(ends[1], F_SETPIPE_SZ, 4096), 0);
    const int capacity = fcntl(ends[1], F_GETPIPE_SZ);
    ASSERT_EQ(fcntl(ends[1], F_SETFL, O_NONBLOCK), 0);
    std::string sent(100000, '\0');
    for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>('a' + i % 26);

    std::string received;
    std::thread reader([&] {
        // Full, or the writer has given up and closed its end.
        for (int waiting = 0; waiting < capacity;) {
            pollfd closed{ends[0], POLLIN, 0};
            if (poll(&closed, 1, 0) == 1 && (closed.revents & POLLHUP) != 0) break;
            ioctl(ends[0], FIONREAD, &waiting);
        }
        char chunk[1000];
        for (ssize_t count; (count = read(ends[0], chunk, sizeof chunk)) > 0;)
            received.append(chunk, static_cast<std::size_t>(count));
    });
    std::size_t written = 0;
    const bool wrote = platform_posix::write_fully(ends[1], sent.data(), sent.size(), &written);
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_TRUE(wrote);
    EXPECT_EQ(written, sent.size());
    EXPECT_SAME_BYTES(received, sent);
}

// Descriptors that take nothing: the write fails with nothing written.
TEST(WriteFully, FailsWhereNothingCanBeWritten) {
    signal(SIGPIPE, SIG_IGN);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const int descriptor : {ends[1], full, -1}) {
        SCOPED_TRACE(descriptor);
        std::size_t written = 7;
        EXPECT_FALSE(platform_posix::write_fully(descriptor, "abc", 3, &written));
        EXPECT_EQ(written, 0u);
    }
    close(ends[1]);
    close(full);
    std::size_t written = 7;
    EXPECT_TRUE(platform_posix::write_fully(1, "", 0, &written));
    EXPECT_EQ(written, 0u);
}

}  // namespace
