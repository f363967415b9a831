// Writing to a file descriptor as a blocking Windows WriteFile writes: the whole run, however the
// descriptor was opened.
#pragma once

#include <cstddef>

namespace platform_posix {

// Writes count bytes to descriptor. A write cut short by a signal is taken up again, and a
// descriptor that takes no more for now (a non-blocking pipe or terminal that is full) is waited on
// until it does. Stops at the first real failure. *written is the count that arrived; true when
// that is count, or when some arrived before the failure (a short write); false when none did.
bool write_fully(int descriptor, const void* bytes, std::size_t count, std::size_t* written);

}  // namespace platform_posix
