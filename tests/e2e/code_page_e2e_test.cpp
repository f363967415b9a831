// The code page of the native programs as the locale of their environment sets it: a UTF-8 locale
// and a single-byte one show the same bytes, each double-byte locale steps over exactly its own lead
// bytes, and the terminal box still measures characters by the locale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/e2e/made_locale.h"
#include "tests/e2e/process_runner.h"
#include "tests/same_bytes.h"

namespace {

// Every byte from 0x01 up, then lead-byte candidates before a backslash, a quote and a separator.
std::vector<std::string> bytes_that_a_code_page_could_change() {
    std::string every_byte;
    for (int value = 1; value <= 0xFF; ++value) every_byte += static_cast<char>(value);
    return {"prog", every_byte, "\x81\\\"a b\"", "\xE6\x97\xA5\"x y\"", "\xA1\\\\\"c", "\xFE\t\xFF"};
}

TEST(CodePages, Utf8LocalesAndLocalesNotInstalledShowWhatTheCLocaleShows) {
    const std::vector<std::vector<std::string>> environments = {
        {"LC_ALL=C"},
        {"LC_ALL=C.UTF-8"},
        {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"},
        // Not installed: the C library stays in the C locale, and so does the code page of a
        // double-byte character set.
        {"LC_ALL=xx_YY.UTF-8"},
        {"LC_ALL=xx_YY.SJIS"},
        {"LC_ALL=", "LC_CTYPE=ko_KR.eucKR"},
    };
    for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) {
        SCOPED_TRACE(program);
        std::vector<std::string> outputs;
        for (const std::vector<std::string>& environment : environments) {
            const e2e::Outcome outcome = e2e::run_detached({.program = program,
                                                            .argv = bytes_that_a_code_page_could_change(),
                                                            .output = e2e::StandardOutput::pipe,
                                                            .environment = environment});
            EXPECT_TRUE(outcome.exited);
            outputs.push_back(outcome.standard_output);
        }
        for (std::size_t i = 1; i < outputs.size(); ++i) EXPECT_EQ(outputs[i], outputs[0]) << environments[i][0];
    }
}

// A double-byte locale made with localedef in a folder of the test's own.
struct DoubleByteLocale {
    const char* charmap;
    const char* source;
    std::vector<unsigned char> lead_bytes;   // the first and last of each range
    std::vector<unsigned char> single_bytes; // bytes from 0x80 up next to them that lead nothing
};

const DoubleByteLocale double_byte_locales[] = {
    {"SHIFT_JIS", "ja_JP", {0x81, 0x9F, 0xE0, 0xFC}, {0x80, 0xA0, 0xA1, 0xDF, 0xFD, 0xFF}},
    {"GBK", "zh_CN", {0x81, 0xFE}, {0x80, 0xFF}},
    {"GB2312", "zh_CN", {0x81, 0xFE}, {0x80, 0xFF}},
    {"GB18030", "zh_CN", {0x81, 0xFE}, {0x80, 0xFF}},
    {"EUC-KR", "ko_KR", {0x81, 0xFE}, {0x80, 0xFF}},
    {"BIG5", "zh_TW", {0x81, 0xFE}, {0x80, 0xFF}},
    {"JOHAB", "ko_KR", {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}, {0x80, 0xD4, 0xD7, 0xDF, 0xFA, 0xFF}},
};

// Where the locales are made, once for the suite, and whether localedef made them all.
std::filesystem::path locale_folder;
bool locales_made = true;

std::string name_of(const DoubleByteLocale& locale) { return e2e::locale_name(locale.source, locale.charmap); }

std::vector<std::string> environment_of(const DoubleByteLocale& locale) {
    return e2e::made_locale_environment(locale_folder, locale.source, locale.charmap);
}

class DoubleByteLocales : public testing::Test {
protected:
    static void SetUpTestSuite() {
        locale_folder = std::filesystem::temp_directory_path() / ("orvanel-locales-" + std::to_string(getpid()));
        std::filesystem::create_directories(locale_folder);
        for (const DoubleByteLocale& locale : double_byte_locales)
            if (!e2e::make_locale(locale_folder, locale.source, locale.charmap)) locales_made = false;
        if (!e2e::make_locale(locale_folder, "C", "UTF-8")) locales_made = false;
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(locale_folder); }
    void SetUp() override {
        if (!locales_made)
            GTEST_SKIP() << "localedef could not make the double-byte locales; install them with: "
                            "apt-get install -y locales";
    }
};

std::string argcon_text(const std::vector<std::string>& arguments) {
    std::string text = "ORVANEL by Kestrum\r\n-----\r\n";
    for (const std::string& argument : arguments) text += argument + " \r\n";
    return text + "-----\r\nPress any key to exit.";
}

// Runs check(b, lead, environment) for each edge byte b of every locale: lead tells whether b is one
// of its lead bytes, environment selects the locale.
template <typename Check>
void for_each_edge_byte(const Check& check) {
    for (const DoubleByteLocale& locale : double_byte_locales) {
        SCOPED_TRACE(name_of(locale));
        for (const bool lead : {true, false}) {
            for (const unsigned char byte : lead ? locale.lead_bytes : locale.single_bytes) {
                SCOPED_TRACE(static_cast<int>(byte));
                check(std::string(1, static_cast<char>(byte)), lead, environment_of(locale));
            }
        }
    }
}

TEST_F(DoubleByteLocales, ArgconStepsOverExactlyTheLeadBytes) {
    // After a lead byte the backslash is its second byte, so the quote opens a stretch; after any
    // other byte the backslash makes the quote literal.
    for_each_edge_byte([](const std::string& b, bool lead, const std::vector<std::string>& environment) {
        const e2e::Outcome outcome = e2e::run_detached({.program = ARGCON_PATH, .argv = {"argcon", b + "\\\"a b\""},
                                                        .output = e2e::StandardOutput::pipe, .environment = environment});
        EXPECT_EQ(outcome.standard_output, lead ? argcon_text({b + "\\a b"}) : argcon_text({b + "\"a", "b"}));
    });
}

TEST_F(DoubleByteLocales, ArgboxStepsOverExactlyTheLeadBytes) {
    // After a lead byte the quote is its second byte and belongs to the parameter; after any other
    // byte it opens a stretch that runs to the end of the line.
    for_each_edge_byte([](const std::string& b, bool lead, const std::vector<std::string>& environment) {
        const e2e::Outcome outcome = e2e::run_detached({.program = ARGBOX_PATH, .argv = {"argbox", b + "\"x y"},
                                                        .output = e2e::StandardOutput::pipe, .environment = environment});
        EXPECT_EQ(outcome.standard_output, "Orvanel.\n" + (lead ? b + "\"x y " : b + "x y ") + "\n");
    });
}

// A character-set name with its case and all but its letters and digits dropped, as the C library
// compares such names.
std::string normalized(const std::string& name) {
    std::string kept;
    for (const char c : name)
        if (std::isalnum(static_cast<unsigned char>(c))) kept += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return kept;
}

// The charmap of localedef that codeset names (eucJP: EUC-JP, SJIS: SHIFT_JIS), by the charmap's
// file name or one of the aliases it lists; empty when none does.
std::string charmap_of(const std::string& codeset) {
    const std::filesystem::path charmaps = "/usr/share/i18n/charmaps";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(charmaps, error))
        if (normalized(entry.path().stem().string()) == normalized(codeset)) return entry.path().stem().string();
    FILE* const aliases = popen("zgrep -i -H '^% alias' /usr/share/i18n/charmaps/*.gz 2>/dev/null", "r");
    if (aliases == nullptr) return {};
    std::string found;
    char line[512];
    while (found.empty() && std::fgets(line, sizeof line, aliases) != nullptr) {
        const std::string text(line);
        const std::size_t colon = text.find(':');
        const std::size_t name = text.find_first_not_of(" \t", text.find("alias") + 5);
        if (colon == std::string::npos || name == std::string::npos) continue;
        if (normalized(text.substr(name)) == normalized(codeset))
            found = std::filesystem::path(text.substr(0, colon)).stem().string();
    }
    pclose(aliases);
    return found;
}

// The system's list of locale aliases whose name has a codeset part, each with the locale it stands
// for, as the C library reads it.
std::vector<std::pair<std::string, std::string>> aliases_with_a_codeset() {
    std::ifstream file("/usr/share/locale/locale.alias");
    if (!file) file.open("/etc/locale.alias");
    std::vector<std::pair<std::string, std::string>> aliases;
    std::string line;
    while (std::getline(file, line)) {
        std::istringstream words(line);
        std::string alias, target;
        if (words >> alias >> target && alias[0] != '#' && alias.find('.') != std::string::npos)
            aliases.emplace_back(alias, target);
    }
    return aliases;
}

// Every alias with a codeset part gives both programs the code page of the locale it stands for,
// whatever its codeset part says (korean.euc stands for ko_KR.eucKR, EUC-KR, 949): with that locale
// installed, and without it, where the C library stays in the C locale.
TEST(CodePages, AnAliasSplitsByTheLocaleItStandsFor) {
    const std::vector<std::pair<std::string, std::string>> aliases = aliases_with_a_codeset();
    if (aliases.empty()) GTEST_SKIP() << "the system's locale.alias lists no alias with a codeset part";
    const std::filesystem::path installed = e2e::own_locale_folder();
    const std::filesystem::path none = installed / "none";
    std::filesystem::create_directories(none);
    for (const auto& [alias, target] : aliases) {
        SCOPED_TRACE(alias + " for " + target);
        const std::string source = target.substr(0, target.find('.'));
        const std::string codeset = target.substr(source.size() + 1, target.find('@') - source.size() - 1);
        const std::string charmap = charmap_of(codeset);
        ASSERT_FALSE(charmap.empty()) << "no charmap for " << codeset;
        ASSERT_TRUE(e2e::make_locale(installed, source, charmap, target)) << e2e::localedef_missing;
        for (const std::filesystem::path& folder : {installed, none}) {
            SCOPED_TRACE(folder == none ? "not installed" : "installed");
            for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) {
                SCOPED_TRACE(program);
                std::string outputs[2];
                for (const std::string* name : {&alias, &target}) {
                    const e2e::Outcome outcome = e2e::run_detached(
                        {.program = program, .argv = bytes_that_a_code_page_could_change(),
                         .output = e2e::StandardOutput::pipe,
                         .environment = {"LOCPATH=" + folder.string(), "LC_ALL=" + *name}});
                    EXPECT_TRUE(outcome.exited);
                    outputs[name == &target] = outcome.standard_output;
                }
                EXPECT_SAME_BYTES(outputs[0], outputs[1]);
            }
        }
    }
}

// The box as the terminal shows it under the locale (by default C.UTF-8, made for the test), with
// what stands for the text replaced by the given one.
std::string box_showing(const std::string& parameter, const std::string& replacement,
                        const std::string& locale = "C.UTF-8") {
    EXPECT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "C", "UTF-8")) << e2e::localedef_missing;
    e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = {"argbox", parameter},
                            .output = e2e::StandardOutput::pipe,
                            .environment = {"LOCPATH=" + e2e::own_locale_folder().string(), "LC_ALL=" + locale}});
    EXPECT_TRUE(terminal.wait_for_text("[ OK ]"));
    EXPECT_TRUE(terminal.wait_for_raw_input());
    terminal.send("\r");
    EXPECT_EQ(terminal.finish().exit_status, 0);
    std::string screen = terminal.screen();
    for (std::size_t at = screen.find(parameter); at != std::string::npos;
         at = screen.find(parameter, at + replacement.size()))
        screen.replace(at, parameter.size(), replacement);
    return screen;
}

TEST(CodePages, TheBoxMeasuresWideCharactersUnderAUtf8Locale) {
    // Three characters two columns wide each take the room of six one-column letters: the box is
    // drawn alike around both.
    EXPECT_EQ(box_showing("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E", "abcdef"), box_showing("abcdef", "abcdef"));
}

// The box draws by the locale in force, whatever code page splits: where a UTF-8 locale is not
// installed, the C locale stays, and the euro sign, no character of ASCII, is drawn byte by byte.
TEST(CodePages, TheBoxDrawsByTheLocaleInForce) {
    EXPECT_EQ(box_showing("\xE2\x82\xAC", "a"), box_showing("a", "a"));
    EXPECT_EQ(box_showing("\xE2\x82\xAC", "", "xx_YY.UTF-8"), box_showing("M-bM-^BM-,", "M-bM-^BM-,", "xx_YY.UTF-8"));
}

// The length of the box's own sequence at screen[at]: ESC [ and then ?1049h or l (the alternate
// screen), ?25h or l (the cursor), H, 2J, or ROW;COLUMN H; 0 where none of them begins.
std::size_t box_sequence_at(std::string_view screen, std::size_t at) {
    const std::string_view rest = screen.substr(at);
    if (!rest.starts_with("\x1b[")) return 0;
    for (const std::string_view fixed : {"?1049h", "?1049l", "?25h", "?25l", "H", "2J"})
        if (rest.substr(2).starts_with(fixed)) return 2 + fixed.size();
    const auto digits_from = [&](std::size_t from) {
        std::size_t end = from;
        while (end < rest.size() && rest[end] >= '0' && rest[end] <= '9') ++end;
        return end;
    };
    const std::size_t row_end = digits_from(2);
    if (row_end == 2 || row_end >= rest.size() || rest[row_end] != ';') return 0;
    const std::size_t column_end = digits_from(row_end + 1);
    if (column_end == row_end + 1 || column_end >= rest.size() || rest[column_end] != 'H') return 0;
    return column_end + 1;
}

// The bytes of the screen that are not the box's own sequences.
std::string without_box_sequences(const std::string& screen) {
    std::string rest;
    for (std::size_t at = 0; at < screen.size();) {
        const std::size_t own = box_sequence_at(screen, at);
        if (own == 0) rest += screen[at];
        at += own == 0 ? 1 : own;
    }
    return rest;
}

// What argbox sends to a terminal under the environment, its own sequences taken out, for the
// parameters and then END, which must be there, so that all was drawn; the box is closed by Enter.
std::string sent_by_box(const std::vector<std::string>& environment, std::vector<std::string> parameters) {
    parameters.insert(parameters.begin(), "argbox");
    parameters.push_back("END");
    e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = parameters, .environment = environment});
    EXPECT_TRUE(terminal.wait_for_text("[ OK ]"));
    EXPECT_TRUE(terminal.wait_for_raw_input());
    terminal.send("\r");
    EXPECT_EQ(terminal.finish().exit_status, 0);
    const std::string sent = without_box_sequences(terminal.screen());
    EXPECT_NE(sent.find("END"), std::string::npos) << "the box was cut";
    return sent;
}

// Bytes in the notation of cat -v: ^X for C0 and DEL, M- before the low seven bits of the rest.
std::string cat_v(const std::string& bytes) {
    std::string shown;
    for (const char signed_byte : bytes) {
        const auto byte = static_cast<unsigned char>(signed_byte);
        if (byte >= 0x80) shown += "M-";
        const unsigned char low = byte & 0x7F;
        if (low < 0x20 || low == 0x7F) shown += {'^', static_cast<char>(low ^ 0x40)};
        else shown += static_cast<char>(low);
    }
    return shown;
}

// Every format character is drawn byte by byte, whether the C library gives it a column or none.
TEST(CodePages, FormatCharactersAreDrawnVisibly) {
    ASSERT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "C", "UTF-8")) << e2e::localedef_missing;
    const std::vector<std::string> format_characters = {
        "\xD8\x80", "\xD8\x85", "\xDB\x9D", "\xDC\x8F", "\xE0\xA3\xA2",       // U+0600, 0605, 06DD, 070F, 08E2
        "\xF0\x91\x82\xBD", "\xF0\x93\x90\xB0",                               // U+110BD, U+13430
        "\xF0\x9B\xB2\xA0", "\xF0\x9B\xB2\xA3", "\xF0\x9D\x85\xB3", "\xF0\x9D\x85\xBA",  // U+1BCA0, 1BCA3, 1D173, 1D17A
        "\xE2\x80\x8B", "\xE2\x80\x8F", "\xE2\x81\xA6", "\xEF\xBB\xBF", "\xC2\xAD",   // U+200B, 200F, 2066, FEFF, 00AD
    };
    std::vector<std::string> parameters;
    for (const std::string& character : format_characters) parameters.push_back("<" + character + ">");
    const std::string screen =
        sent_by_box(e2e::made_locale_environment(e2e::own_locale_folder(), "C", "UTF-8"), parameters);
    for (const std::string& character : format_characters) {
        SCOPED_TRACE(testing::PrintToString(character));
        EXPECT_EQ(screen.find(character), std::string::npos);
        EXPECT_NE(screen.find("<" + cat_v(character) + ">"), std::string::npos);
    }
}

// What reaches the terminal from a box of hostile text: once the box's own sequences (the alternate
// screen, the cursor, clearing and placing its rows) are taken out, no control byte is left, C0, DEL
// or C1, under any code page. Each code page's characters are told apart here by its own rules.
struct TerminalCodePage {
    std::uint32_t code_page;
    const char* charmap;  // the locale made for it with source, or none for the C locale and C.UTF-8
    const char* source;
    std::vector<std::pair<unsigned char, unsigned char>> lead;
    std::vector<std::pair<unsigned char, unsigned char>> second;
    std::vector<std::pair<unsigned char, unsigned char>> single;  // bytes from 0x80 that are characters alone
};

const TerminalCodePage terminal_code_pages[] = {
    {1252, nullptr, "C", {}, {}, {}},
    {65001, nullptr, "C.UTF-8", {}, {}, {}},
    {932, "SHIFT_JIS", "ja_JP", {{0x81, 0x9F}, {0xE0, 0xFC}}, {{0x40, 0x7E}, {0x80, 0xFC}}, {{0xA1, 0xDF}}},
    {936, "GBK", "zh_CN", {{0x81, 0xFE}}, {{0x40, 0x7E}, {0x80, 0xFE}}, {{0x80, 0x80}}},  // the euro sign
    {949, "EUC-KR", "ko_KR", {{0x81, 0xFE}}, {{0x41, 0x5A}, {0x61, 0x7A}, {0x81, 0xFE}}, {}},
    {950, "BIG5", "zh_TW", {{0x81, 0xFE}}, {{0x40, 0x7E}, {0xA1, 0xFE}}, {}},
};

bool in(const std::vector<std::pair<unsigned char, unsigned char>>& ranges, unsigned char byte) {
    for (const auto& [low, high] : ranges)
        if (byte >= low && byte <= high) return true;
    return false;
}

// The length of the UTF-8 character at bytes[at], by its code point: 0 for one that is overlong, a
// surrogate, beyond U+10FFFF or cut short.
std::size_t utf8_character(const std::string& bytes, std::size_t at) {
    const auto first = static_cast<unsigned char>(bytes[at]);
    const std::size_t length = first < 0x80 ? 1 : (first & 0xE0) == 0xC0 ? 2 : (first & 0xF0) == 0xE0 ? 3
                               : (first & 0xF8) == 0xF0 ? 4 : 0;
    if (length == 0 || at + length > bytes.size()) return 0;
    std::uint32_t code_point = length == 1 ? first : first & (0x3F >> (length - 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto next = static_cast<unsigned char>(bytes[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        code_point = code_point << 6 | (next & 0x3F);
    }
    const std::uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < least[length] || (code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) return 0;
    return length;
}

// Fails for each control byte the terminal would see in bytes under the code page.
void expect_no_control(const std::string& bytes, const TerminalCodePage& page) {
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        std::size_t length = 1;
        bool control = byte < 0x20 || byte == 0x7F;
        if (page.code_page == 65001) {
            length = utf8_character(bytes, at);
            control = length == 0 || control ||
                      (length == 2 && byte == 0xC2 && static_cast<unsigned char>(bytes[at + 1]) < 0xA0);
        } else if (byte >= 0x80 && page.lead.empty()) {
            control = byte < 0xA0;
        } else if (byte >= 0x80) {
            const bool pair = in(page.lead, byte) && at + 1 < bytes.size() &&
                              in(page.second, static_cast<unsigned char>(bytes[at + 1]));
            length = pair ? 2 : 1;
            control = !pair && !in(page.single, byte);
        }
        if (control) {
            ADD_FAILURE() << "control byte " << int{byte} << " at " << at << " in "
                          << testing::PrintToString(bytes.substr(at > 20 ? at - 20 : 0, 40));
            return;
        }
        at += length ? length : 1;
    }
}

// Runs argbox with the parameters on a terminal under the code page and checks what the terminal was
// sent.
void expect_box_sends_no_control(const TerminalCodePage& page, const std::vector<std::string>& parameters) {
    const std::string locale = page.charmap == nullptr ? page.source : std::string(page.source) + "." + page.charmap;
    const std::string sent = sent_by_box({"LOCPATH=" + locale_folder.string(), "LC_ALL=" + locale}, parameters);
    expect_no_control(sent, page);
}

TEST_F(DoubleByteLocales, HostileTextReachesTheTerminalOnlyAsCharactersOrVisibly) {
    std::vector<unsigned char> controls;
    for (int byte = 0x01; byte <= 0x1F; ++byte) controls.push_back(static_cast<unsigned char>(byte));
    for (int byte = 0x7F; byte <= 0x9F; ++byte) controls.push_back(static_cast<unsigned char>(byte));
    for (const TerminalCodePage& page : terminal_code_pages) {
        SCOPED_TRACE(page.code_page);
        // A lead byte before each control byte, each quoted so that the control stays in the text.
        for (const unsigned char lead : {0x81, 0xC3, 0xE0, 0xFE}) {
            SCOPED_TRACE(int{lead});
            std::vector<std::string> pieces;
            for (const unsigned char control : controls)
                pieces.push_back(std::string("\"") + static_cast<char>(lead) + static_cast<char>(control) + "x\"");
            expect_box_sends_no_control(page, pieces);
        }
        expect_box_sends_no_control(page, {
            // overlong forms, surrogates, beyond U+10FFFF, bytes that begin nothing
            "\xC0\x9B\xC1\x9B", "\xE0\x82\x9B", "\xE0\x80\x9B", "\xF0\x80\x82\x9B", "\xED\xA0\x80\xED\xBF\xBF",
            "\xF4\x90\x80\x80", "\xF5\x9B", "\xFF\x9B\xFE\x9B",
            // OSC and CSI sequences, in 7 and 8 bits, and as UTF-8 C1 characters
            "\"\x1b]0;owned\x07\"", "\"\x1b]52;c;aGk=\x1b\\\"", "\"\x1b[2J\x1b[31m\"", "\x9b" "2J", "\x9d" "0;t\x9c",
            "\xC2\x9B" "2J", "\xC2\x9D" "0;t\xC2\x9C",
            // lone C1 bytes, and after lead bytes
            "\x84\x85\x8D\x8E\x8F\x90\x98\x9A\x9E\x9F", "\x81\x9B\x81", "\xA4\x9B",
        });
    }
}

// Where a character set has no byte 0x80-0x9F in any character (EUC-KR, GB2312), no such byte
// reaches the terminal, after a lead byte or alone; where it has them (Johab), only inside its own
// characters: a lead byte before a byte that makes no character with it is drawn visibly.
TEST_F(DoubleByteLocales, EightBitControlsAreNeverPartOfACharacter) {
    const struct {
        const char* charmap;
        const char* source;
        std::vector<std::string> parameters;
        std::vector<std::string> shown;  // on the screen
    } cases[] = {
        {"EUC-KR", "ko_KR", {"\x9b" "H\x9b" "J", "\x81\x9b" "2J", "\xB0\x9b" "1m", "\xB0\xA1"},
         {"M-^[HM-^[J", "M-^AM-^[2J", "M-0M-^[1m", "\xB0\xA1"}},
        {"GB2312", "zh_CN", {"\x9b" "H\x9b" "J", "\x81\x9b" "2J", "\xB0\x9b" "1m", "\xB0\xA1"},
         {"M-^[HM-^[J", "M-^AM-^[2J", "M-0M-^[1m", "\xB0\xA1"}},
        {"JOHAB", "ko_KR", {"\x88\x31\x88\x40", "\x88\x61\x88\x3F"}, {"M-^H1M-^H@", "\x88\x61M-^H?"}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.charmap);
        const std::string sent =
            sent_by_box(e2e::made_locale_environment(locale_folder, row.source, row.charmap), row.parameters);
        for (const std::string& shown : row.shown) EXPECT_NE(sent.find(" " + shown + " "), std::string::npos) << shown;
        if (std::string(row.charmap) == "JOHAB") continue;
        for (const char byte : sent)
            EXPECT_FALSE(static_cast<unsigned char>(byte) >= 0x80 && static_cast<unsigned char>(byte) <= 0x9F)
                << int{static_cast<unsigned char>(byte)};
    }
}

}  // namespace
