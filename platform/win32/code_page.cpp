// The ANSI code page and its lead-byte ranges, from KERNEL32.
#include "platform/code_page.h"

#include "platform/win32/win32_api.h"

namespace platform {

std::uint32_t GetACP() { return win32::GetACP(); }

int GetCPInfo(std::uint32_t code_page, CpInfo* info) {
    win32::CpInfo real;
    const int result = win32::GetCPInfo(code_page, &real);
    if (result != 1) return result;
    info->MaxCharSize = real.MaxCharSize;
    info->DefaultChar[0] = real.DefaultChar[0];
    info->DefaultChar[1] = real.DefaultChar[1];
    for (unsigned i = 0; i < MAX_LEADBYTES; ++i) info->LeadByte[i] = real.LeadByte[i];
    return result;
}

}  // namespace platform
