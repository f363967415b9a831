// Process services: the command line, the program's own file name, heaps, the end of the process.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Opaque value that names a platform object: a heap, a file, the console input, a window.
// 0 is "none"; INVALID_HANDLE_VALUE is what a failed open returns.
using Handle = std::intptr_t;
inline constexpr Handle INVALID_HANDLE_VALUE = -1;

// The command line of the process exactly as the platform keeps it; valid until the process ends.
const char* GetCommandLineA();

// Writes the path of the program's own executable into buffer (size bytes). A path that does not fit
// is cut to size - 1 bytes and a NUL, and size is returned. Returns the number of bytes written
// before the NUL, or 0 on failure.
std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size);

// A private heap that grows as needed (no maximum size); 0 when it cannot be created.
Handle HeapCreate();
// The heap every process has from its start.
Handle GetProcessHeap();
// A block of size bytes from heap; null when there is no memory.
void* HeapAlloc(Handle heap, std::size_t size);
// block resized to size bytes, possibly moved; null when there is no memory, with block left as it was.
void* HeapReAlloc(Handle heap, void* block, std::size_t size);
void HeapFree(Handle heap, void* block);

// Ends the process with status as its exit code.
[[noreturn]] void ExitProcess(std::uint32_t status);

}  // namespace platform
