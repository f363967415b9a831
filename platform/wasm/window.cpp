// Window services: every message box is handed to the page, which records it; it counts as closed
// with OK at once.
#include "platform/window.h"

#include "platform/wasm/wasm_page.h"

namespace platform {

Handle GetActiveWindow() { return 0; }

int MessageBoxA(Handle owner, const char* text, const char* caption, std::uint32_t style) {
    platform_wasm::page_message_box(owner, text, caption, style);
    return 1;   // IDOK
}

}  // namespace platform
