// The code pages that the stand-ins of the ANSI code page know, as the Windows national-language
// tables report them, and the stepping by their lead bytes; shared by the POSIX and the wasm
// implementations of platform/code_page.h.
#pragma once

#include <cstdint>

#include "platform/code_page.h"

namespace platform {

struct KnownCodePage {
    std::uint32_t id;
    std::uint32_t max_char_size;
    std::uint8_t lead_bytes[MAX_LEADBYTES];   // pairs (low, high), ended by a pair of zero bytes
};

inline constexpr KnownCodePage known_code_pages[] = {
    {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, 2, {0x81, 0xFE}},
    {949, 2, {0x81, 0xFE}},
    {950, 2, {0x81, 0xFE}},
    {1361, 2, {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
    {65001, 4, {}},
    {1252, 1, {}},
};

// The entry of code page id, or null for one not known.
inline const KnownCodePage* find_code_page(std::uint32_t id) {
    for (const KnownCodePage& page : known_code_pages)
        if (page.id == id) return &page;
    return nullptr;
}

// What GetCPInfo reports for code_page: 1 with info filled for a known one, 0 for any other.
inline int known_cp_info(std::uint32_t code_page, CpInfo* info) {
    const KnownCodePage* page = find_code_page(code_page);
    if (page == nullptr) return 0;
    *info = CpInfo{page->max_char_size, {'?', 0}, {}};
    for (unsigned i = 0; i < MAX_LEADBYTES; ++i) info->LeadByte[i] = page->lead_bytes[i];
    return 1;
}

// One flag per byte value, set for the lead bytes of a code page.
struct LeadByteFlags {
    bool flags[256];
};

// The lead bytes of code_page, as GetCPInfo reports them; none for a code page without lead-byte
// ranges or one that is not known.
inline LeadByteFlags lead_bytes_of(std::uint32_t code_page) {
    LeadByteFlags lead{};
    const KnownCodePage* page = find_code_page(code_page);
    if (page == nullptr || page->max_char_size < 2) return lead;
    for (unsigned i = 0; i + 1 < MAX_LEADBYTES && page->lead_bytes[i] != 0; i += 2)
        for (unsigned byte = page->lead_bytes[i]; byte <= page->lead_bytes[i + 1]; ++byte) lead.flags[byte] = true;
    return lead;
}

// The character after the one at position: two bytes for a lead byte that the NUL does not follow, one
// byte otherwise; position itself at the NUL.
inline const char* next_character(const LeadByteFlags& lead, const char* position) {
    if (*position == '\0') return position;
    if (lead.flags[static_cast<unsigned char>(*position)] && position[1] != '\0') return position + 2;
    return position + 1;
}

}  // namespace platform
