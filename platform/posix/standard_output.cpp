// Standard handles over file descriptors 0, 1 and 2.
#include "platform/standard_output.h"

#include <sys/stat.h>

#include "platform/posix/full_write.h"
#include "platform/posix/posix_handle.h"

namespace platform {

Handle GetStdHandle(std::uint32_t which) {
    switch (which) {
        case STD_INPUT_HANDLE: return platform_posix::handle_of(0);
        case STD_OUTPUT_HANDLE: return platform_posix::handle_of(1);
        case STD_ERROR_HANDLE: return platform_posix::handle_of(2);
        default: return INVALID_HANDLE_VALUE;
    }
}

std::uint32_t GetFileType(Handle file) {
    struct stat status;
    if (!platform_posix::is_descriptor(file) || fstat(platform_posix::descriptor_of(file), &status) != 0)
        return FILE_TYPE_UNKNOWN;
    if (S_ISCHR(status.st_mode)) return FILE_TYPE_CHAR;
    if (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) return FILE_TYPE_PIPE;
    return FILE_TYPE_DISK;
}

// As a Windows write to a pipe or a console blocks until it has written everything, so does this one,
// even on a descriptor that another process made non-blocking.
bool WriteFile(Handle file, const void* bytes, std::uint32_t count, std::uint32_t* written) {
    *written = 0;
    if (!platform_posix::is_descriptor(file)) return false;
    std::size_t done = 0;
    const bool wrote = platform_posix::write_fully(platform_posix::descriptor_of(file), bytes, count, &done);
    *written = static_cast<std::uint32_t>(done);
    return wrote;
}

}  // namespace platform
