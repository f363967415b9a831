// Character stepping, from USER32; kept apart so that only a program that steps by characters imports
// USER32.
#include "platform/code_page.h"
#include "platform/win32/win32_api.h"

namespace platform {

const char* CharNextA(const char* position) { return win32::CharNextA(position); }

}  // namespace platform
