// Code-page services for the code page the page chose.
#include "platform/code_page.h"

#include "platform/known_code_pages.h"
#include "platform/wasm/wasm_page.h"

namespace {

// One flag per byte value, set for the lead bytes of the chosen code page at the first step. Made out
// of line, so that CharNextA stays small enough to be inlined into the scanners that call it.
platform::LeadByteFlags lead_byte_flags;
bool lead_byte_flags_made = false;

__attribute__((noinline)) void make_lead_byte_flags() {
    lead_byte_flags_made = true;
    lead_byte_flags = platform::lead_bytes_of(platform_wasm::settings.code_page);
}

}  // namespace

namespace platform {

std::uint32_t GetACP() { return platform_wasm::settings.code_page; }

int GetCPInfo(std::uint32_t code_page, CpInfo* info) { return known_cp_info(code_page, info); }

const char* CharNextA(const char* position) {
    if (*position == '\0') return position;
    if (!lead_byte_flags_made) make_lead_byte_flags();
    return next_character(lead_byte_flags, position);
}

}  // namespace platform
