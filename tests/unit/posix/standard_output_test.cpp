// The POSIX stand-in's WriteFile over descriptors: what it answers, and the count it gives back, for
// a write that succeeds and for each way one fails.
#include "platform/standard_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "platform/posix/posix_handle.h"

namespace {

struct Written {
    bool succeeded;
    std::uint32_t count;
};

// WriteFile of "abc" to the handle, its count preset to something it must overwrite.
Written write_abc(platform::Handle handle) {
    std::uint32_t count = 77;
    const bool succeeded = platform::WriteFile(handle, "abc", 3, &count);
    return {succeeded, count};
}

TEST(WriteFile, TheCountIsSetWhetherTheWriteSucceedsOrFails) {
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    const Written to_pipe = write_abc(platform_posix::handle_of(ends[1]));
    EXPECT_TRUE(to_pipe.succeeded);
    EXPECT_EQ(to_pipe.count, 3u);
    char read_back[4] = {};
    EXPECT_EQ(read(ends[0], read_back, sizeof read_back), 3);
    EXPECT_EQ(std::string(read_back), "abc");
    close(ends[0]);
    close(ends[1]);

    const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const platform::Handle failing[] = {
        0, platform::INVALID_HANDLE_VALUE,       // no descriptor at all
        platform_posix::handle_of(ends[1]),     // closed
        platform_posix::handle_of(full),        // every write fails with ENOSPC
    };
    for (const platform::Handle handle : failing) {
        SCOPED_TRACE(handle);
        const Written outcome = write_abc(handle);
        EXPECT_FALSE(outcome.succeeded);
        EXPECT_EQ(outcome.count, 0u);
    }
    close(full);
}

}  // namespace
