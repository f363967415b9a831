// The code pages that the stand-ins of the ANSI code page know, as the Windows national-language
// tables report them; shared by the POSIX and the wasm implementations of platform/code_page.h.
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

}  // namespace platform
