// The code page of the native programs as the locale of their environment sets it: a UTF-8 locale
// and a single-byte one show the same bytes, each double-byte locale steps over exactly its own lead
// bytes, and the terminal box still measures characters by the locale.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/process_runner.h"

namespace {

// Every byte from 0x01 up, then lead-byte candidates before a backslash, a quote and a separator.
std::vector<std::string> bytes_that_a_code_page_could_change() {
    std::string every_byte;
    for (int value = 1; value <= 0xFF; ++value) every_byte += static_cast<char>(value);
    return {"prog", every_byte, "\x81\\\"a b\"", "\xE6\x97\xA5\"x y\"", "\xA1\\\\\"c", "\xFE\t\xFF"};
}

TEST(CodePages, Utf8LocalesShowWhatTheSingleByteLocaleShows) {
    const std::vector<std::vector<std::string>> environments = {
        {"LC_ALL=C"},
        {"LC_ALL=C.UTF-8"},
        {"LC_ALL=", "LC_CTYPE=", "LANG=C.UTF-8"},
        // Not installed: the C library stays in the C locale.
        {"LC_ALL=xx_YY.UTF-8"},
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

std::string name_of(const DoubleByteLocale& locale) { return std::string(locale.source) + "." + locale.charmap; }

std::vector<std::string> environment_of(const DoubleByteLocale& locale) {
    return {"LOCPATH=" + locale_folder.string(), "LC_ALL=" + name_of(locale)};
}

class DoubleByteLocales : public testing::Test {
protected:
    static void SetUpTestSuite() {
        locale_folder = std::filesystem::temp_directory_path() / ("orvanel-locales-" + std::to_string(getpid()));
        std::filesystem::create_directories(locale_folder);
        for (const DoubleByteLocale& locale : double_byte_locales) {
            const std::string command = "localedef --no-warnings=ascii -f " + std::string(locale.charmap) + " -i " +
                                        locale.source + " " + (locale_folder / name_of(locale)).string() +
                                        " >/dev/null 2>&1";
            const int status = std::system(command.c_str());
            if (status == -1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) locales_made = false;
        }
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

// The box as the terminal shows it, with what stands for the text replaced by the given one.
std::string box_showing(const std::string& parameter, const std::string& replacement) {
    e2e::Terminal terminal({.program = ARGBOX_PATH, .argv = {"argbox", parameter},
                            .output = e2e::StandardOutput::pipe, .environment = {"LC_ALL=C.UTF-8"}});
    EXPECT_TRUE(terminal.wait_for_text(parameter + " "));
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

}  // namespace
