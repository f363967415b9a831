// Standard handles of a console process, from KERNEL32.
#include "platform/standard_output.h"

#include "platform/win32/win32_api.h"

namespace platform {

// Converts handles and forwards to KERNEL32; a missing standard handle comes back as 0 and a
// failed lookup as -1.
Handle GetStdHandle(std::uint32_t which) { return win32::from_win32(win32::GetStdHandle(which)); }

std::uint32_t GetFileType(Handle file) { return win32::GetFileType(win32::to_win32(file)); }

bool WriteFile(Handle file, const void* bytes, std::uint32_t count, std::uint32_t* written) {
    // Starting from 0 gives written a defined value even when the write fails.
    win32::Dword delivered = 0;
    const bool succeeded = win32::WriteFile(win32::to_win32(file), bytes, count, &delivered, nullptr) != 0;
    *written = delivered;
    return succeeded;
}

}  // namespace platform
