// Code-page services over the locale's character set.
#include "platform/code_page.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "platform/posix/code_page_rules.h"

namespace {

// Settles one code page for the whole process and answers the platform's code-page calls from it.
// The locale name in the environment is tried first, and only when that gives 0 is the locale
// loaded and its character set asked for. The result is kept in a function-local static, so later
// changes to the environment have no effect. GetACP turns an unsettled 0 into 1252, while
// code_page_known still reports it.
struct CharsetName {
    const char* name;
    std::uint32_t code_page;
};

// Each number here needs an entry in known_code_pages; without one GetCPInfo would return 0 and
// CharNextA would step by single bytes.
constexpr CharsetName charset_names[] = {
    {"SHIFT_JIS", 932}, {"SJIS", 932},    {"CP932", 932},   {"GBK", 936},    {"GB2312", 936},
    {"GB18030", 936},   {"EUC-KR", 949},  {"CP949", 949},   {"BIG5", 950},   {"JOHAB", 1361},
    {"UTF-8", 65001},
};

// Whether name[0, length) and known are the same name of a character set: compared without case and
// with nothing but letters and digits, as the C library compares them.
bool same_charset(const char* name, std::size_t length, const char* known) {
    std::size_t at = 0;
    for (;; ++known) {
        while (at < length && !std::isalnum(static_cast<unsigned char>(name[at]))) ++at;
        while (*known != '\0' && !std::isalnum(static_cast<unsigned char>(*known))) ++known;
        // Both names must run out together: "utf8" matches "UTF-8" because the hyphen is skipped,
        // but "EUC" does not match "EUC-KR".
        if (at == length || *known == '\0') return at == length && *known == '\0';
        if (std::tolower(static_cast<unsigned char>(name[at++])) != std::tolower(static_cast<unsigned char>(*known)))
            return false;
    }
}

std::uint32_t code_page_of_charset(const char* name, std::size_t length) {
    for (const CharsetName& known : charset_names)
        if (same_charset(name, length, known.name)) return known.code_page;
    return 1252;
}

// The file in which the C library looks up a locale name before it takes it as the name of a locale.
constexpr const char* system_alias_file = "/usr/share/locale/locale.alias";

// Whether the alias file holds a line whose first word is name, case ignored, as the C library
// compares them (a line with no second word counts too: the locale is then loaded, which tells the
// truth anyway). Read in pieces into a buffer of its own, so that it needs no memory; a file that
// cannot be read holds no alias, for the C library as here.
bool listed_as_alias(const char* name, const char* alias_file) {
    const int descriptor = open(alias_file, O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const std::size_t length = std::strlen(name);
    std::size_t matched = 0;  // the bytes of name that the line's first word matches; length + 1 once it cannot
    bool word_begun = false;
    bool word_ended = false;
    bool listed = false;
    char piece[4096];
    ssize_t count = 0;
    while (!listed && (count = read(descriptor, piece, sizeof piece)) != 0) {
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) break;
        for (ssize_t at = 0; at < count && !listed; ++at) {
            const char byte = piece[at];
            if (byte == '\n' || byte == ' ' || byte == '\t') {
                if (word_begun && !word_ended) listed = matched == length;
                word_ended = word_begun;
                if (byte == '\n') {
                    matched = 0;
                    word_begun = word_ended = false;
                }
            } else if (!word_ended) {
                word_begun = true;
                const bool same = matched < length && std::tolower(static_cast<unsigned char>(byte)) ==
                                                          std::tolower(static_cast<unsigned char>(name[matched]));
                matched = same ? matched + 1 : length + 1;
            }
        }
    }
    if (count == 0 && word_begun && !word_ended) listed = matched == length;  // a last line without its line feed
    close(descriptor);
    return listed;
}

bool memory_limited() {
    for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        // A limit that cannot be read counts as a limit, so a failed load then gives 0 rather than
        // 1252.
        if (getrlimit(resource, &limit) != 0 || limit.rlim_cur != RLIM_INFINITY) return true;
    }
    return false;
}

// The code page, settled once; 0 when it cannot be told.
std::uint32_t settled_code_page() {
    // Taking the locale reads its files; where the name settles the code page, that is left undone.
    static const std::uint32_t code_page = [] {
        const std::uint32_t named =
            platform_posix::code_page_named_by(platform_posix::character_locale_name(), system_alias_file);
        return named != 0 ? named : platform_posix::locale_code_page();
    }();
    return code_page;
}

}  // namespace

namespace platform_posix {

std::uint32_t code_page_of_charset(const char* charset) {
    return ::code_page_of_charset(charset, std::strlen(charset));
}

const char* character_locale_name() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* name = std::getenv(variable);
        if (name != nullptr && name[0] != '\0') return name;
    }
    return nullptr;
}

std::uint32_t code_page_named_by(const char* name, const char* alias_file) {
    if (name == nullptr || std::strcmp(name, "C") == 0 || std::strcmp(name, "POSIX") == 0) return 1252;
    if (std::strchr(name, '/') != nullptr) return 0;
    const char* codeset = std::strchr(name, '.');
    if (codeset == nullptr) return 0;
    ++codeset;
    const std::size_t length = std::strcspn(codeset, "@");
    if (length == 0) return 0;
    const std::uint32_t code_page = ::code_page_of_charset(codeset, length);
    if (platform::find_code_page(code_page)->lead_bytes[0] != 0) return 0;
    return listed_as_alias(name, alias_file) ? 0 : code_page;
}

bool load_character_locale() {
    static const bool loaded = setlocale(LC_CTYPE, "") != nullptr;
    return loaded;
}

std::uint32_t locale_code_page() {
    // nl_langinfo describes the locale in force, so the load has to come first.
    if (load_character_locale()) return code_page_of_charset(nl_langinfo(CODESET));
    return memory_limited() ? 0 : 1252;
}

bool code_page_known() { return settled_code_page() != 0; }

}  // namespace platform_posix

namespace platform {

std::uint32_t GetACP() {
    const std::uint32_t code_page = settled_code_page();
    return code_page != 0 ? code_page : 1252;
}

int GetCPInfo(std::uint32_t code_page, CpInfo* info) { return known_cp_info(code_page, info); }

const char* CharNextA(const char* position) {
    // Returning before the static is initialised means that stepping at a NUL never loads a
    // locale.
    if (*position == '\0') return position;
    static const LeadByteFlags lead = lead_bytes_of(GetACP());
    return next_character(lead, position);
}

}  // namespace platform
