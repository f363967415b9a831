// The rules of the POSIX stand-in's code-page services: which code page a locale name or a
// character-set name stands for, and the lead bytes each code page steps by.
#pragma once

#include <cstdint>

#include "platform/known_code_pages.h"

namespace platform_posix {

// The ANSI code page for the character set the locale names (nl_langinfo(CODESET)), its case and
// everything but its letters and digits ignored ("Shift_JIS", "sjis", "euckr", "utf8"): 932, 936,
// 949, 950 or 1361 for the double-byte ones, 65001 for UTF-8, 1252 for any other.
std::uint32_t code_page_of_charset(const char* charset);

// The locale name the environment gives for the character type, as POSIX orders it: LC_ALL, then
// LC_CTYPE, then LANG, the first that is set and not empty; null when none is.
const char* character_locale_name();

// The code page a locale of that name has, where the name alone tells it without loading the locale,
// else 0. No name, "C" and "POSIX" are the C locale, 1252. A name with a codeset part (after the dot,
// before any @modifier) is taken at its word: the code page of that character set, as
// code_page_of_charset gives it. The C library loads such a name only as a locale of that very
// character set (a Shift_JIS locale made under a UTF-8 or EUC-KR name is refused), so an installed
// one has the code page its name says; one that is not installed has it too, where the C library
// would have stayed in the C locale. A name without a codeset, or one that holds a path, may stand
// for any character set: 0.
std::uint32_t code_page_named_by(const char* name);

// Loads the locale the environment names for the character type (setlocale(LC_CTYPE, "")), once:
// true when the C library took it; else the C locale stays.
bool load_character_locale();

// The code page of the locale the environment names, once loaded (the character set's name). When
// it cannot be loaded, 1252, as for the C locale that stays; but 0 under a limit on the process's
// memory, where a locale that is there may fail to load for want of room, so that which it is cannot
// be told.
std::uint32_t locale_code_page();

// False when the code page cannot be told (locale_code_page gave 0 for a name that does not settle
// it): then GetACP answers 1252 and every heap of the process fails, so that the programs end as
// they do without memory instead of splitting by a code page that may be wrong.
bool code_page_known();

// The lead bytes and the stepping, shared with the other stand-ins.
using platform::LeadByteFlags;
using platform::lead_bytes_of;
using platform::next_character;

}  // namespace platform_posix
