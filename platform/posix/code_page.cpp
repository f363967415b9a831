// Code-page services over the locale's character set.
#include "platform/code_page.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

namespace {

struct KnownCodePage {
    std::uint32_t id;
    std::uint32_t max_char_size;
    std::uint8_t lead_bytes[platform::MAX_LEADBYTES];
};

// What the Windows national-language tables report for the code pages the locale can name.
constexpr KnownCodePage known_code_pages[] = {
    {932, 2, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, 2, {0x81, 0xFE}},
    {949, 2, {0x81, 0xFE}},
    {950, 2, {0x81, 0xFE}},
    {1361, 2, {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
    {65001, 4, {}},
    {1252, 1, {}},
};

struct CharsetName {
    const char* name;
    std::uint32_t code_page;
};

constexpr CharsetName charset_names[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},    {"CP932", 932},   {"GBK", 936},    {"GB2312", 936},
    {"GB18030", 936},   {"EUC-KR", 949},  {"CP949", 949},   {"BIG5", 950},   {"JOHAB", 1361},
    {"UTF-8", 65001},
};

const KnownCodePage* find_code_page(std::uint32_t id) {
    for (const KnownCodePage& page : known_code_pages)
        if (page.id == id) return &page;
    return nullptr;
}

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
