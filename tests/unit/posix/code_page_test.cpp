// The code-page rules of the POSIX stand-in: the code page of each character-set name a locale can
// report, and the lead bytes by which each code page steps and which GetCPInfo reports.
#include "platform/code_page.h"
#include "platform/posix/code_page_rules.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/made_locale.h"

namespace {

using platform_posix::code_page_of_charset;
using platform_posix::lead_bytes_of;
using platform_posix::next_character;

TEST(CodePageOfCharset, EveryMappedNameGivesItsCodePage) {
    const struct {
        const char* charset;
        std::uint32_t code_page;
    } cases[] = {
        {"SHIFT_JIS", 932}, {"SJIS", 932},   {"CP932", 932}, {"GBK", 936},      {"GB2312", 936},
        {"GB18030", 936},   {"EUC-KR", 949}, {"CP949", 949}, {"BIG5", 950},     {"JOHAB", 1361},
        {"UTF-8", 65001},
        // Neither the case of a name nor anything but its letters and digits matters.
        {"Shift_JIS", 932}, {"gb18030", 936}, {"Big5", 950}, {"johab", 1361}, {"utf-8", 65001},
        {"shiftjis", 932}, {"sjis", 932}, {"euckr", 949}, {"eucKR", 949}, {"utf8", 65001}, {"UTF_8", 65001},
        {"gb-2312", 936},
        // Every other character set is single-byte to the stand-in.
        {"ANSI_X3.4-1968", 1252}, {"ISO-8859-1", 1252}, {"EUC-JP", 1252}, {"BIG5-HKSCS", 1252},
        {"KOI8-R", 1252}, {"", 1252}, {"UTF-8x", 1252}, {"UTF-16", 1252}, {"SJIS2", 1252}, {"BIG", 1252},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.charset);
        EXPECT_EQ(code_page_of_charset(c.charset), c.code_page);
    }
}

struct Range {
    unsigned low;
    unsigned high;
};

// The lead bytes each double-byte code page has on Windows; every other byte is a character of one.
const struct {
    std::uint32_t code_page;
    std::vector<Range> lead_bytes;
} double_byte_pages[] = {
    {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
    {936, {{0x81, 0xFE}}},
    {949, {{0x81, 0xFE}}},
    {950, {{0x81, 0xFE}}},
    {1361, {{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
};

bool in_ranges(const std::vector<Range>& ranges, unsigned byte) {
    for (const Range& range : ranges)
        if (byte >= range.low && byte <= range.high) return true;
    return false;
}

// How many bytes next_character steps over at the first byte of text.
long step_at(const platform_posix::LeadByteFlags& lead, const std::string& text) {
    return next_character(lead, text.c_str()) - text.c_str();
}

TEST(NextCharacter, StepsByExactlyTheLeadBytesOfEachDoubleBytePage) {
    for (const auto& page : double_byte_pages) {
        SCOPED_TRACE(page.code_page);
        const platform_posix::LeadByteFlags lead = lead_bytes_of(page.code_page);
        for (unsigned byte = 1; byte <= 0xFF; ++byte) {
            SCOPED_TRACE(byte);
            const std::string pair{static_cast<char>(byte), '"'};
            EXPECT_EQ(step_at(lead, pair), in_ranges(page.lead_bytes, byte) ? 2 : 1);
            // A lead byte just before the NUL is a character of one byte.
            EXPECT_EQ(step_at(lead, std::string(1, static_cast<char>(byte))), 1);
        }
        EXPECT_EQ(step_at(lead, ""), 0);
    }
}

TEST(NextCharacter, HalfWidthKatakanaAreSingleBytesUnder932) {
    const platform_posix::LeadByteFlags lead = lead_bytes_of(932);
    for (unsigned byte = 0xA0; byte <= 0xDF; ++byte) EXPECT_EQ(step_at(lead, {static_cast<char>(byte), 'x'}), 1) << byte;
}

TEST(NextCharacter, PagesWithoutLeadBytesStepOneByteAtATime) {
    for (const std::uint32_t code_page : {1252u, 65001u, 437u}) {
        SCOPED_TRACE(code_page);
        const platform_posix::LeadByteFlags lead = lead_bytes_of(code_page);
        for (unsigned byte = 1; byte <= 0xFF; ++byte) EXPECT_EQ(step_at(lead, {static_cast<char>(byte), 'x'}), 1) << byte;
    }
}

// The lead-byte pairs of a CpInfo, up to the pair of zero bytes that ends them.
std::vector<Range> ranges_of(const platform::CpInfo& info) {
    std::vector<Range> ranges;
    for (unsigned i = 0; i + 1 < platform::MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2)
        ranges.push_back({info.LeadByte[i], info.LeadByte[i + 1]});
    return ranges;
}

TEST(GetCPInfo, ReportsTheSameLeadBytesAsTheStepping) {
    for (const auto& page : double_byte_pages) {
        SCOPED_TRACE(page.code_page);
        platform::CpInfo info{};
        ASSERT_EQ(platform::GetCPInfo(page.code_page, &info), 1);
        EXPECT_EQ(info.MaxCharSize, 2u);
        const std::vector<Range> reported = ranges_of(info);
        ASSERT_EQ(reported.size(), page.lead_bytes.size());
        for (std::size_t i = 0; i < reported.size(); ++i) {
            EXPECT_EQ(reported[i].low, page.lead_bytes[i].low);
            EXPECT_EQ(reported[i].high, page.lead_bytes[i].high);
        }
    }
}

TEST(GetCPInfo, Utf8HasNoRangesAnd1252IsSingleByteAndOthersFail) {
    platform::CpInfo info{};
    ASSERT_EQ(platform::GetCPInfo(65001, &info), 1);
    EXPECT_EQ(info.MaxCharSize, 4u);
    EXPECT_TRUE(ranges_of(info).empty());
    ASSERT_EQ(platform::GetCPInfo(1252, &info), 1);
    EXPECT_EQ(info.MaxCharSize, 1u);
    EXPECT_TRUE(ranges_of(info).empty());
    EXPECT_EQ(platform::GetCPInfo(437, &info), 0);
}

}  // namespace

namespace {

// An alias file of the test's own, in a folder it removes at the end.
class AliasFile : public testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("orvanel-aliases-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::string file_holding(const std::string& text) const {
        const std::filesystem::path path = folder / "locale.alias";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        return path.string();
    }
    std::filesystem::path folder;
};

TEST_F(AliasFile, ThePagesANameAloneSettles) {
    const std::string aliases = file_holding("# korean.utf8 is no alias here\nkorean.euc\tko_KR.eucKR\n");
    const struct {
        const char* name;
        std::uint32_t code_page;   // 0: the name does not tell, the locale is taken
    } cases[] = {
        {nullptr, 1252}, {"C", 1252}, {"POSIX", 1252},
        {"C.UTF-8", 65001}, {"en_US.UTF-8", 65001}, {"de_DE.utf8", 65001}, {"ja_JP.UTF-8", 65001},
        {"sr_RS.UTF-8@latin", 65001}, {"xx.Utf-8", 65001}, {"korean.utf8", 65001},
        // A single-byte character set, as code_page_of_charset reads it, is 1252 installed or not.
        {"ja_JP.eucJP", 1252}, {"en_US.ISO-8859-1", 1252}, {"en_US.UTF-16", 1252}, {"en_US.UTF-8x", 1252},
        {"ko_KR.euc", 1252},
        // A double-byte one is 1252 where the locale is not installed: only loading tells.
        {"ja_JP.SJIS", 0}, {"ja_JP.sjis", 0}, {"xx_YY.Shift_JIS@mod", 0}, {"zh_CN.GB18030", 0},
        {"zh_CN.gbk", 0}, {"ko_KR.eucKR", 0}, {"ko_KR.EUC-KR", 0}, {"ko_KR.JOHAB", 0}, {"zh_TW.BIG5", 0},
        // An alias stands for another locale, whatever its codeset part says.
        {"korean.euc", 0}, {"KOREAN.Euc", 0},
        // Names without a codeset, or with an empty one, may stand for any character set.
        {"ja_JP", 0}, {"japanese", 0}, {"korean", 0}, {"en_US", 0}, {"zh_TW@mod", 0}, {"C.", 0},
        {"ko_KR.@mod", 0}, {"c", 0}, {"/tmp/locales/ja.utf8", 0}, {"/tmp/ja_JP.SJIS", 0}, {"UTF-8", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name == nullptr ? "(none)" : c.name);
        EXPECT_EQ(platform_posix::code_page_named_by(c.name, aliases.c_str()), c.code_page);
    }
}

// The first word of a line is the alias, its case ignored, wherever the line falls in the file, with
// blanks before and after it and whether or not the file ends in a line feed; a name that only begins
// or ends like one, or stands later on its line, is none.
TEST_F(AliasFile, TheFirstWordOfEachLineIsAnAlias) {
    const std::string long_comment = "# " + std::string(1000, 'x') + " lone.utf8\n";
    std::string text = long_comment + "plain.utf8 ja_JP.SJIS\n  \t spaced.utf8 \t ja_JP.SJIS\n\n"
                                      "other.utf8 inner.utf8 after.utf8\n";
    // The file is read in pieces of 4096 bytes: this alias begins five bytes before the end of one.
    text += std::string(4096 - 5 - text.size() - 1, '#') + "\nstraddling.utf8 ja_JP.SJIS\nMixed.UTF8 x\nlast.utf8";
    const std::string aliases = file_holding(text);
    for (const char* alias : {"plain.utf8", "PLAIN.UTF8", "spaced.utf8", "other.utf8", "straddling.utf8",
                              "mixed.utf8", "last.utf8"})
        EXPECT_EQ(platform_posix::code_page_named_by(alias, aliases.c_str()), 0u) << alias;
    for (const char* other : {"plain.utf", "plain.utf8x", "lain.utf8", "inner.utf8", "after.utf8", "lone.utf8",
                              "ast.utf8", "last.utf"})
        EXPECT_NE(platform_posix::code_page_named_by(other, aliases.c_str()), 0u) << other;
    // Without the file there is no alias.
    EXPECT_EQ(platform_posix::code_page_named_by("plain.utf8", (folder / "missing").c_str()), 65001u);
}

// Sets the three variables for the test and puts back what the process had.
class LocaleVariables : public testing::Test {
protected:
    void SetUp() override {
        for (const char* name : names) {
            const char* value = std::getenv(name);
            saved.push_back(value == nullptr ? std::optional<std::string>{} : std::string(value));
        }
    }
    void TearDown() override {
        for (std::size_t i = 0; i < saved.size(); ++i) {
            if (saved[i])
                setenv(names[i], saved[i]->c_str(), 1);
            else
                unsetenv(names[i]);
        }
    }
    static void set(const char* lc_all, const char* lc_ctype, const char* lang) {
        const char* values[] = {lc_all, lc_ctype, lang};
        for (std::size_t i = 0; i < 3; ++i) {
            if (values[i] == nullptr)
                unsetenv(names[i]);
            else
                setenv(names[i], values[i], 1);
        }
    }
    static constexpr const char* names[] = {"LC_ALL", "LC_CTYPE", "LANG"};
    std::vector<std::optional<std::string>> saved;
};

TEST_F(LocaleVariables, LcAllThenLcCtypeThenLangTheFirstThatIsNotEmpty) {
    set("a", "b", "c");
    EXPECT_STREQ(platform_posix::character_locale_name(), "a");
    set(nullptr, "b", "c");
    EXPECT_STREQ(platform_posix::character_locale_name(), "b");
    set("", "", "c");
    EXPECT_STREQ(platform_posix::character_locale_name(), "c");
    set(nullptr, "", "c");
    EXPECT_STREQ(platform_posix::character_locale_name(), "c");
    set("", nullptr, "");
    EXPECT_EQ(platform_posix::character_locale_name(), nullptr);
    set(nullptr, nullptr, nullptr);
    EXPECT_EQ(platform_posix::character_locale_name(), nullptr);
}

}  // namespace

namespace {

// In a fresh process (the test binary started again for the statement, so that nothing has settled
// the code page yet): the locale variables set as given (nullptr: unset), LOCPATH naming the test's
// own locales, under a limit on the data segment when limited (the highest there is, which nothing
// reaches); then GetACP's first answer, whether the C library is still in the C locale, GetACP's
// answer once the variables name another locale, the bytes CharNextA steps over at 81 40 and whether
// the code page is known, on standard error; then the end of the process.
[[noreturn]] void report_code_page(const char* lc_all, const char* lang, bool limited) {
    unsetenv("LC_CTYPE");
    if (lc_all == nullptr) unsetenv("LC_ALL"); else setenv("LC_ALL", lc_all, 1);
    if (lang == nullptr) unsetenv("LANG"); else setenv("LANG", lang, 1);
    setenv("LOCPATH", e2e::own_locale_folder().c_str(), 1);
    const rlimit high{RLIM_INFINITY - 1, RLIM_INFINITY};
    if (limited && setrlimit(RLIMIT_DATA, &high) != 0) _exit(2);
    const std::uint32_t first = platform::GetACP();
    const bool untouched = std::strcmp(setlocale(LC_CTYPE, nullptr), "C") == 0;
    setenv("LC_ALL", "C", 1);
    const std::uint32_t later = platform::GetACP();
    const char pair[] = "\x81\x40";
    std::fprintf(stderr, "first %u, untouched %d, later %u, step %d, known %d\n", static_cast<unsigned>(first),
                 untouched, static_cast<unsigned>(later), static_cast<int>(platform::CharNextA(pair) - pair),
                 platform_posix::code_page_known());
    std::fflush(stderr);
    _exit(0);
}

// A name whose codeset part is UTF-8 gives 65001 whether or not the locale is installed, without
// taking the locale; a name with a double-byte codeset, or none, is loaded, and where the C library
// cannot load it the C locale and 1252 stay, but only where no limit on memory could have made the
// load fail: under one, the code page is not known. Each answer holds for the rest of the process,
// and the stepping follows it.
TEST(GetACP, SettledOnceWhetherOrNotTheLocaleIsInstalled) {
    // A Shift_JIS locale whose name has no codeset part, and one whose name has it.
    if (!e2e::make_locale(e2e::own_locale_folder(), "ja_JP", "SHIFT_JIS", "japanese_made") ||
        !e2e::make_locale(e2e::own_locale_folder(), "ja_JP", "SHIFT_JIS"))
        GTEST_SKIP() << e2e::localedef_missing;
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct {
        const char* lc_all;
        const char* lang;
        bool limited;
        const char* report;
    } cases[] = {
        {"xx_YY.UTF-8", nullptr, false, "first 65001, untouched 1, later 65001, step 1, known 1"},  // not installed
        {nullptr, "xx_YY.utf8", false, "first 65001, untouched 1, later 65001, step 1, known 1"},   // by LANG
        {"C.UTF-8", nullptr, false, "first 65001, untouched 1, later 65001, step 1, known 1"},
        {"xx_YY.SJIS", nullptr, false, "first 1252, untouched 1, later 1252, step 1, known 1"},  // not installed
        {"xx_YY.SJIS", nullptr, true, "first 1252, untouched 1, later 1252, step 1, known 0"},
        {nullptr, "ko_KR.eucKR", true, "first 1252, untouched 1, later 1252, step 1, known 0"},
        {"ja_JP.SHIFT_JIS", nullptr, true, "first 932, untouched 0, later 932, step 2, known 1"},
        {"japanese_made", nullptr, false, "first 932, untouched 0, later 932, step 2, known 1"},
        {"japanese_made", nullptr, true, "first 932, untouched 0, later 932, step 2, known 1"},
        {"xx_YY", nullptr, false, "first 1252, untouched 1, later 1252, step 1, known 1"},
        {"xx_YY", nullptr, true, "first 1252, untouched 1, later 1252, step 1, known 0"},
        {nullptr, nullptr, true, "first 1252, untouched 1, later 1252, step 1, known 1"},
        {"C", nullptr, true, "first 1252, untouched 1, later 1252, step 1, known 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lc_all ? c.lc_all : "-") + " / " + (c.lang ? c.lang : "-") +
                     (c.limited ? ", limited" : ""));
        EXPECT_EXIT(report_code_page(c.lc_all, c.lang, c.limited), testing::ExitedWithCode(0), c.report);
    }
}

}  // namespace
