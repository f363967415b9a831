// A private heap, from KERNEL32; kept apart so that only a program that makes one imports HeapCreate.
#include "platform/process.h"
#include "platform/win32/win32_api.h"

namespace platform {

Handle HeapCreate() { return win32::from_win32(win32::HeapCreate(0, 0, 0)); }

}  // namespace platform
