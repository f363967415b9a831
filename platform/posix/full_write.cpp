#include "platform/posix/full_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace platform_posix {

namespace {

// Waits until descriptor takes more bytes, or shows why it never will (the next write tells which);
// false when the wait itself fails.
bool wait_until_writable(int descriptor) {
    pollfd watched{descriptor, POLLOUT, 0};
    for (;;) {
        if (poll(&watched, 1, -1) >= 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

bool write_fully(int descriptor, const void* bytes, std::size_t count, std::size_t* written) {
    const char* const first = static_cast<const char*>(bytes);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t result = write(descriptor, first + done, count - done);
        if (result > 0) {
            done += static_cast<std::size_t>(result);
        } else if (result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!wait_until_writable(descriptor)) break;
        } else if (result == 0 || errno != EINTR) {
            break;
        }
    }
    *written = done;
    return done == count || done > 0;
}

}  // namespace platform_posix
