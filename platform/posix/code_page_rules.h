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
// else 0. No name, "C" and "POSIX" are the C locale, 1252. Where a name has a codeset part (after
// the dot, before any @modifier), the C library loads it only as a locale of that very character set
// (a Shift_JIS locale made under a UTF-8 or EUC-KR name is refused) unless the name is listed in
// alias_file, the C library's list of names that stand for other locales (korean.euc for
// ko_KR.eucKR): then the locale it stands for decides, whatever the codeset part says. So a name that
// is not listed settles the code page where the answer is the same whether or not the locale is
// installed: 65001 for UTF-8 (where the C locale stays, 1252 splits and steps alike) and 1252 for a
// single-byte character set, as code_page_of_charset reads the codeset part. A double-byte one is
// settled only by loading (not installed, the C locale and 1252 stay), and so is a listed name, a
// name without a codeset, or with an empty one, or one that holds a path: 0.
std::uint32_t code_page_named_by(const char* name, const char* alias_file);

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
