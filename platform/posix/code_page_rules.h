// The rules of the POSIX stand-in's code-page services: which code page a locale name or a
// character-set name stands for, and the lead bytes each code page steps by.
#pragma once

#include <cstdint>

#include "platform/known_code_pages.h"

namespace platform_posix {

// The ANSI code page for the character set the locale names (nl_langinfo(CODESET)), its case
// ignored: 932, 936, 949, 950 or 1361 for the double-byte ones, 65001 for UTF-8, 1252 for any other.
std::uint32_t code_page_of_charset(const char* charset);

// The locale name the environment gives for the character type, as POSIX orders it: LC_ALL, then
// LC_CTYPE, then LANG, the first that is set and not empty; null when none is.
const char* character_locale_name();

// The code page a locale of that name has, where the name alone tells it without loading the locale,
// else 0. No name, "C" and "POSIX" are the C locale, 1252. A name whose codeset part is UTF-8 gives
// 65001: the C library loads such a name only as a UTF-8 locale, and where it is not installed the C
// locale stays, whose 1252 has no lead bytes either, so every split and step is the same. Any other
// name, or one that holds a path, may name a double-byte locale: 0.
std::uint32_t code_page_named_by(const char* name);

// The code page of the locale the environment names: taken once (setlocale, then the character set's
// name).
std::uint32_t locale_code_page();

// The lead bytes and the stepping, shared with the other stand-ins.
using platform::LeadByteFlags;
using platform::lead_bytes_of;
using platform::next_character;

}  // namespace platform_posix
