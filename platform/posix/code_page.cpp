// Code-page services over the locale's character set.
#include "platform/code_page.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/posix/code_page_rules.h"

namespace {

struct CharsetName {
    const char* name;
    std::uint32_t code_page;
};

constexpr CharsetName charset_names[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},    {"CP932", 932},   {"GBK", 936},    {"GB2312", 936},
    {"GB18030", 936},   {"EUC-KR", 949},  {"CP949", 949},   {"BIG5", 950},   {"JOHAB", 1361},
    {"UTF-8", 65001},
};

}  // namespace

namespace platform_posix {

std::uint32_t code_page_of_charset(const char* charset) {
    for (const CharsetName& known : charset_names)
        if (strcasecmp(charset, known.name) == 0) return known.code_page;
    return 1252;
}

const char* character_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name != nullptr && name[0] != '\0') return name;
    }
    return nullptr;
}

std::uint32_t code_page_named_by(const char* name) {
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return 1252;
    if (std::strchr(name, '/') != nullptr) return 0;
    const char* codeset = std::strchr(name, '.');
    if (codeset == nullptr) return 0;
    ++codeset;
    const std::size_t length = std::strcspn(codeset, "@");
    for (const char* utf8 : {"UTF-8", "utf8"})
        if (length == std::strlen(utf8) && strncasecmp(codeset, utf8, length) == 0) return 65001;
    return 0;
}

std::uint32_t locale_code_page() {
    static const std::uint32_t code_page = [] {
        setlocale(LC_CTYPE, "");
        return code_page_of_charset(nl_langinfo(CODESET));
    }();
    return code_page;
}

}  // namespace platform_posix

namespace platform {

std::uint32_t GetACP() {
    // Taking the locale reads its files; where the name settles the code page, that is left undone.
    static const std::uint32_t acp = [] {
        const std::uint32_t named = platform_posix::code_page_named_by(platform_posix::character_locale_name());
        return named != 0 ? named : platform_posix::locale_code_page();
    }();
    return acp;
}

int GetCPInfo(std::uint32_t code_page, CpInfo* info) { return known_cp_info(code_page, info); }

const char* CharNextA(const char* position) {
    if (*position == '\0') return position;
    static const LeadByteFlags lead = lead_bytes_of(GetACP());
    return next_character(lead, position);
}

}  // namespace platform
