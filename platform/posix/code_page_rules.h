// The rules of the POSIX stand-in's code-page services, apart from the locale of the process: which
// code page a character-set name stands for, and the lead bytes each code page steps by.
#pragma once

#include <cstdint>

namespace platform_posix {

// The ANSI code page for the character set the locale names (nl_langinfo(CODESET)), its case
// ignored: 932, 936, 949, 950 or 1361 for the double-byte ones, 65001 for UTF-8, 1252 for any other.
std::uint32_t code_page_of_charset(const char* charset);

// One flag per byte value, set for the lead bytes of a code page.
struct LeadByteFlags {
    bool flags[256];
};

// The lead bytes of code_page, as GetCPInfo reports them; none for a code page without lead-byte
// ranges or one the stand-in does not know.
LeadByteFlags lead_bytes_of(std::uint32_t code_page);

// The character after the one at position: two bytes for a lead byte that the NUL does not follow, one
// byte otherwise; position itself at the NUL.
inline const char* next_character(const LeadByteFlags& lead, const char* position) {
    if (*position == '\0') return position;
    if (lead.flags[static_cast<unsigned char>(*position)] && position[1] != '\0') return position + 2;
    return position + 1;
}

}  // namespace platform_posix
