// Handles of the POSIX stand-in: a file descriptor d is the handle d + 1, so that no descriptor is the
// null handle or INVALID_HANDLE_VALUE.
#pragma once

#include "platform/process.h"

namespace platform_posix {

inline platform::Handle handle_of(int descriptor) { return descriptor + 1; }
inline bool is_descriptor(platform::Handle handle) { return handle > 0; }
inline int descriptor_of(platform::Handle handle) { return static_cast<int>(handle - 1); }

}  // namespace platform_posix
