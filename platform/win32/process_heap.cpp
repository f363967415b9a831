// The process heap and resizing and freeing blocks, from KERNEL32; kept apart so that a program that
// only takes blocks from a heap of its own does not import them.
#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace platform {

Handle GetProcessHeap() { return win32::from_win32(win32::GetProcessHeap()); }

void* HeapReAlloc(Handle heap, void* block, std::size_t size) {
    return win32::HeapReAlloc(win32::to_win32(heap), 0, block, size);
}

void HeapFree(Handle heap, void* block) { win32::HeapFree(win32::to_win32(heap), 0, block); }

}  // namespace platform
