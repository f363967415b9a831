// Window services, from USER32.
#include "platform/window.h"

#include "platform/win32/win32_api.h"

namespace platform {

// Passes window handles through bit for bit, so no active window gives 0 and owner 0 becomes null.
Handle GetActiveWindow() { return win32::from_win32(win32::GetActiveWindow()); }

int MessageBoxA(Handle owner, const char* text, const char* caption, std::uint32_t style) {
    return win32::MessageBoxA(win32::to_win32(owner), text, caption, style);
}

}  // namespace platform
