// Process services over KERNEL32.
#include "platform/process.h"

#include "platform/win32/win32_api.h"

namespace platform {

const char* GetCommandLineA() { return win32::GetCommandLineA(); }

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    const std::uint32_t length = win32::GetModuleFileNameA(nullptr, buffer, size);
    // Some systems leave a cut path without its NUL; the caller always gets one inside the buffer.
    if (length >= size) {
        buffer[size - 1] = '\0';
        return size;
    }
    return length;
}

void* HeapAlloc(Handle heap, std::size_t size) { return win32::HeapAlloc(win32::to_win32(heap), 0, size); }

void ExitProcess(std::uint32_t status) { win32::ExitProcess(status); }

}  // namespace platform
