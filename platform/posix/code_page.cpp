// Code-page services over the locale's character set.
#include "platform/code_page.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include "platform/known_code_pages.h"

namespace {

using platform::find_code_page;
using platform::KnownCodePage;

struct CharsetName {
    const char* name;
    std::uint32_t code_page;
};

constexpr CharsetName charset_names[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},    {"CP932", 932},   {"GBK", 936},    {"GB2312", 936},
    {"GB18030", 936},   {"EUC-KR", 949},  {"CP949", 949},   {"BIG5", 950},   {"JOHAB", 1361},
    {"UTF-8", 65001},
};

// One flag per byte value, set for the lead bytes of the ANSI code page; made at the first step.
struct LeadByteFlags {
    bool flags[256];
};

LeadByteFlags lead_bytes_of_acp() {
    LeadByteFlags lead{};
    const KnownCodePage* acp = find_code_page(platform::GetACP());
    if (acp == nullptr || acp->max_char_size < 2) return lead;
    for (unsigned i = 0; i + 1 < platform::MAX_LEADBYTES && acp->lead_bytes[i] != 0; i += 2)
        for (unsigned byte = acp->lead_bytes[i]; byte <= acp->lead_bytes[i + 1]; ++byte) lead.flags[byte] = true;
    return lead;
}

}  // namespace

namespace platform {

std::uint32_t GetACP() {
    static const std::uint32_t acp = [] {
        setlocale(LC_CTYPE, "");
        const char* charset = nl_langinfo(CODESET);
        for (const CharsetName& known : charset_names)
            if (strcasecmp(charset, known.name) == 0) return known.code_page;
        return std::uint32_t{1252};
    }();
    return acp;
}

int GetCPInfo(std::uint32_t code_page, CpInfo* info) {
    const KnownCodePage* page = find_code_page(code_page);
    if (page == nullptr) return 0;
    *info = CpInfo{page->max_char_size, {'?', 0}, {}};
    for (unsigned i = 0; i < MAX_LEADBYTES; ++i) info->LeadByte[i] = page->lead_bytes[i];
    return 1;
}

const char* CharNextA(const char* position) {
    if (*position == '\0') return position;
    static const LeadByteFlags lead = lead_bytes_of_acp();
    if (lead.flags[static_cast<unsigned char>(*position)] && position[1] != '\0') return position + 2;
    return position + 1;
}

}  // namespace platform
