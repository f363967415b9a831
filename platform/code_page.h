// Code-page services: the ANSI code page of the process, its lead-byte ranges, character stepping.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr unsigned MAX_LEADBYTES = 12;

struct CpInfo {
    std::uint32_t MaxCharSize;               // bytes per character at most
    std::uint8_t DefaultChar[2];
    std::uint8_t LeadByte[MAX_LEADBYTES];    // pairs (low, high), ended by a pair of zero bytes
};

// Identifier of the ANSI code page of the process.
std::uint32_t GetACP();

// Fills info for code_page; returns 1 on success, anything else on failure.
int GetCPInfo(std::uint32_t code_page, CpInfo* info);

// The character after the one at position, by the lead bytes of the ANSI code page: two bytes for a
// lead byte that the NUL does not follow, one byte otherwise; position itself at the NUL.
const char* CharNextA(const char* position);

}  // namespace platform
