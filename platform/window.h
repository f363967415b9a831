// Window services.
#pragma once

#include <cstdint>

#include "platform/process.h"

namespace platform {

inline constexpr std::uint32_t MB_OK = 0x0;
inline constexpr std::uint32_t MB_ICONINFORMATION = 0x40;

// The active window of the calling thread; 0 when there is none.
Handle GetActiveWindow();

// A modal message box owned by owner (0: none); returns when the user has closed it.
int MessageBoxA(Handle owner, const char* text, const char* caption, std::uint32_t style);

}  // namespace platform
