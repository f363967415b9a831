// Code-page services for the code page the page chose.
#include "platform/code_page.h"

#include "platform/known_code_pages.h"
#include "platform/wasm/wasm_page.h"

namespace {

using platform::find_code_page;
using platform::KnownCodePage;

// One flag per byte value, set for the lead bytes of the chosen code page at the first step. Made out
// of line, so that CharNextA stays small enough to be inlined into the scanners that call it.
bool lead_byte_flags[256];
bool lead_byte_flags_made = false;

__attribute__((noinline)) void make_lead_byte_flags() {
    lead_byte_flags_made = true;
    const KnownCodePage* page = find_code_page(platform_wasm::settings.code_page);
    if (page == nullptr || page->max_char_size < 2) return;
    for (unsigned i = 0; i + 1 < platform::MAX_LEADBYTES && page->lead_bytes[i] != 0; i += 2)
        for (unsigned byte = page->lead_bytes[i]; byte <= page->lead_bytes[i + 1]; ++byte) lead_byte_flags[byte] = true;
}

}  // namespace

namespace platform {

std::uint32_t GetACP() { return platform_wasm::settings.code_page; }

int GetCPInfo(std::uint32_t code_page, CpInfo* info) {
    const KnownCodePage* page = find_code_page(code_page);
    if (page == nullptr) return 0;
    info->MaxCharSize = page->max_char_size;
    info->DefaultChar[0] = '?';
    info->DefaultChar[1] = 0;
    for (unsigned i = 0; i < MAX_LEADBYTES; ++i) info->LeadByte[i] = page->lead_bytes[i];
    return 1;
}

const char* CharNextA(const char* position) {
    if (*position == '\0') return position;
    if (!lead_byte_flags_made) make_lead_byte_flags();
    if (lead_byte_flags[static_cast<unsigned char>(*position)] && position[1] != '\0') return position + 2;
    return position + 1;
}

}  // namespace platform
