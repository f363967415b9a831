// The POSIX stand-in's module file name: the path of the running program, cut to the caller's
// buffer as the Windows call cuts it.
#include "platform/process.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

struct Call {
    std::uint32_t returned;
    std::string buffer;  // up to its first NUL, or all of it when it holds none
};

// GetModuleFileNameA into a buffer of size bytes and a guard byte after them, all filled with '#';
// fails when the guard byte was written.
Call module_file_name(std::uint32_t size) {
    std::string buffer(size + 1, '#');
    const std::uint32_t returned = platform::GetModuleFileNameA(buffer.data(), size);
    EXPECT_EQ(buffer[size], '#') << "written beyond the buffer";
    buffer.resize(size);
    return {returned, buffer.substr(0, buffer.find('\0'))};
}

TEST(GetModuleFileNameA, ThePathCutToTheBuffer) {
    const std::string path = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto length = static_cast<std::uint32_t>(path.size());
    const struct {
        std::uint32_t size;
        std::uint32_t returned;
        std::string kept;
    } cases[] = {
        {length + 10, length, path},
        {length + 1, length, path},
        // Cut to size - 1 bytes and a NUL, and size returned.
        {length, length, path.substr(0, length - 1)},
        {5, 5, path.substr(0, 4)},
        {1, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const Call call = module_file_name(c.size);
        EXPECT_EQ(call.returned, c.returned);
        EXPECT_EQ(call.buffer, c.kept);
    }
}

// A buffer of no bytes at all: nothing is written, not even a NUL, and 0 comes back. In a process of
// its own, so that a write through the buffer ends only that.
TEST(GetModuleFileNameA, ABufferOfSizeZeroIsLeftAlone) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            char guard = '#';
            const std::uint32_t returned = platform::GetModuleFileNameA(&guard, 0);
            _exit(returned == 0 && guard == '#' ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
