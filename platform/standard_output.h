// Standard output and standard error of a console process.
#pragma once

#include <cstdint>

#include "platform/process.h"

namespace platform {

inline constexpr std::uint32_t STD_INPUT_HANDLE = static_cast<std::uint32_t>(-10);
inline constexpr std::uint32_t STD_OUTPUT_HANDLE = static_cast<std::uint32_t>(-11);
inline constexpr std::uint32_t STD_ERROR_HANDLE = static_cast<std::uint32_t>(-12);

inline constexpr std::uint32_t FILE_TYPE_UNKNOWN = 0;
inline constexpr std::uint32_t FILE_TYPE_DISK = 1;
inline constexpr std::uint32_t FILE_TYPE_CHAR = 2;
inline constexpr std::uint32_t FILE_TYPE_PIPE = 3;

// The standard handle named by which; INVALID_HANDLE_VALUE or 0 when there is none.
Handle GetStdHandle(std::uint32_t which);

// FILE_TYPE_UNKNOWN for a handle that cannot be used; otherwise the type in the low 8 bits.
std::uint32_t GetFileType(Handle file);

// Synchronous write of count bytes; true on success with *written set to the count written, which
// may be smaller than count (a short write).
bool WriteFile(Handle file, const void* bytes, std::uint32_t count, std::uint32_t* written);

}  // namespace platform
