// The built argline as scripts and people run it: the lines `argline quote` writes, proven by running
// the real argcon and argbox on them; what it refuses and why; its usage errors, --help and --version.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/byte_notation.h"
#include "tests/e2e/console_text.h"
#include "tests/e2e/made_locale.h"
#include "tests/e2e/process_runner.h"

namespace {

using Words = std::vector<std::string>;

const Words c_locale = {"LC_ALL=C"};

// argline run with words after its name, standard output to a pipe.
e2e::Outcome argline(const Words& words, const Words& environment = c_locale) {
    Words argv = {"argline"};
    argv.insert(argv.end(), words.begin(), words.end());
    return e2e::run_detached(
        {.program = ARGLINE_PATH, .argv = argv, .output = e2e::StandardOutput::pipe, .environment = environment});
}

// The words in the tests' byte notation, for the traces.
std::string traced(const Words& words) {
    std::string text;
    for (const std::string& word : words) {
        text += " [";
        for (const char byte : word) {
            const auto value = static_cast<unsigned char>(byte);
            text += value >= 0x20 && value < 0x7F ? std::string(1, byte) : "{" + std::to_string(value) + "}";
        }
        text += "]";
    }
    return text;
}

struct QuoteCase {
    Words words;         // after "argline", in byte notation
    std::string output;  // in byte notation; a line feed follows
};

TEST(ArglineQuote, WritesTheLineThatTheRulesCutBack) {
    const QuoteCase cases[] = {
        // Defaults: the console rules and argcon's installed path.
        {{"quote", "a", "b c"}, "\"C:\\Program Files\\Orvanel\\argcon.exe\" a \"b c\""},
        {{"quote", "--rules", "dialog", "a", "b c"}, "\"C:\\Program Files\\Orvanel\\argbox.exe\" a \"b c\""},
        {{"quote", "--rules=console", "--program", "prog", "a\\", "b c\\\\", "x\\\"y", "p q\"r", ""},
         "prog a\\ \"b c\"\\\\ x\\\\\\\"y \"p q\"\"r \"\""},
        {{"quote", "--program", "C:\\my prog.exe", "a{09}b"}, "\"C:\\my prog.exe\" \"a{09}b\""},
        {{"quote", "--program=prog"}, "prog"},
        {{"quote", "--program", "prog", "--", "--rules", "-"}, "prog --rules -"},
        {{"quote", "--program", "prog", "-"}, "prog -"},
        {{"quote", "--rules", "dialog", "--program", "p", "a\\", "{01}x", "'y z'"}, "p a\\ \"{01}x\" \"'y z'\""},
        // A lead byte of 932 is an ordinary byte under 1252, and may end the last argument under 932.
        {{"quote", "--code-page", "1252", "--program", "prog", "{81}", "x"}, "prog {81} x"},
        {{"quote", "--code-page", "932", "--program", "prog", "x", "{81}"}, "prog x {81}"},
        {{"quote", "--code-page=932", "--program", "prog", "{81}\"a b"}, "prog \"{81}\"a b\""},
        {{"quote", "--code-page", "1252", "--program", "prog", "{81}\"a b"}, "prog \"{81}\\\"a b\""},
    };
    for (const QuoteCase& row : cases) {
        Words words;
        for (const std::string& word : row.words) words.push_back(from_notation(word));
        SCOPED_TRACE(traced(words));
        const e2e::Outcome outcome = argline(words);
        EXPECT_EQ(outcome.standard_output, from_notation(row.output) + "\n");
        EXPECT_EQ(outcome.standard_error, "");
        EXPECT_EQ(outcome.exit_status, 0);
    }
}

struct RefusalCase {
    Words words;        // after "argline", in byte notation
    std::string error;  // all of standard error
};

TEST(ArglineQuote, RefusesWhatTheRulesCannotExpressNamingTheElement) {
    const std::string long_argument(40000, 'a');
    const RefusalCase cases[] = {
        {{"quote", "--rules", "dialog", "--program", "p", "a", "b\"c"},
         "argline: argument 2 (b\"c) cannot be written by the dialog rules: it holds a double quote, which the "
         "dialog rules always remove\n"},
        {{"quote", "--rules", "dialog", "--program", "p", ""},
         "argline: argument 1 () cannot be written by the dialog rules: it is empty, and the dialog rules end the "
         "list at an empty parameter\n"},
        {{"quote", "--code-page", "932", "--program", "p", "{81}", "x"},
         "argline: argument 1 ({81}) cannot be written by the console rules: it ends in the first byte of a "
         "two-byte character, which would take the next byte of the line along\n"},
        {{"quote", "--program", "\"p", "a"},
         "argline: the program path (\"p) cannot be written by the console rules: it begins with a double quote, "
         "which would be read as the opening quote of the path\n"},
        {{"quote", "--program", "a{7b}\"b c", "a"},
         "argline: the program path (a{7b}\"b c) cannot be written by the console rules: it holds a space or a "
         "tab, so it must be quoted, and a quoted program path ends at its first double quote\n"},
        {{"quote", "--program", "p", "x", long_argument},
         "argline: argument 2 (" + std::string(64, 'a') +
             "... (40000 bytes)) cannot be written by the console rules: the command line would be longer than "
             "32767 bytes\n"},
    };
    for (const RefusalCase& row : cases) {
        Words words;
        for (const std::string& word : row.words) words.push_back(from_notation(word));
        SCOPED_TRACE(traced(words).substr(0, 200));
        const e2e::Outcome outcome = argline(words);
        EXPECT_EQ(outcome.standard_output, "");
        EXPECT_EQ(outcome.standard_error, row.error);
        EXPECT_EQ(outcome.exit_status, 1);
    }
}

struct UsageCase {
    Words words;
    std::string problem;  // the first line of standard error, after "argline: "
};

TEST(Argline, UsageErrorsNameTheProblemAndEndWithStatus2) {
    const UsageCase cases[] = {
        {{}, "no command: quote"},
        {{"split", "a"}, "unknown command split: quote"},
        {{"--rules", "console", "quote"}, "unknown command --rules: quote"},
        {{"quote", "--verbose", "a"}, "unknown option --verbose for argline quote"},
        {{"quote", "-x"}, "unknown option -x for argline quote"},
        {{"quote", "--rules", "both", "a"}, "--rules both is not one of console, dialog"},
        {{"quote", "--rules"}, "--rules needs a value"},
        {{"quote", "--code-page", "1250", "a"},
         "--code-page 1250 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"quote", "--code-page=utf8", "a"},
         "--code-page utf8 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"quote", "--code-page", "4294968228", "a"},
         "--code-page 4294968228 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"quote", "--code-page", "\x1b[2J"},
         "--code-page {1b}[2J is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"quote", "--json", "a"}, "unknown option --json for argline quote"},
        {{"quote", "--color=always", "a"}, "unknown option --color=always for argline quote"},
    };
    for (const UsageCase& row : cases) {
        SCOPED_TRACE(traced(row.words));
        const e2e::Outcome outcome = argline(row.words);
        EXPECT_EQ(outcome.standard_output, "");
        EXPECT_EQ(outcome.standard_error.substr(0, outcome.standard_error.find('\n')), "argline: " + row.problem);
        EXPECT_NE(outcome.standard_error.find("\nUsage: argline quote "), std::string::npos);
        EXPECT_EQ(outcome.exit_status, 2);
    }
}

TEST(Argline, HelpAndVersion) {
    for (const Words& words : {Words{"--help"}, Words{"quote", "--help"}, Words{"quote", "--rules", "dialog", "--help"}}) {
        SCOPED_TRACE(traced(words));
        const e2e::Outcome outcome = argline(words);
        EXPECT_EQ(outcome.standard_output.rfind("Usage: argline quote [--rules console|dialog]", 0), 0u);
        EXPECT_NE(outcome.standard_output.find("\nExit status: 0 done; 1 "), std::string::npos);
        EXPECT_EQ(outcome.standard_error, "");
        EXPECT_EQ(outcome.exit_status, 0);
    }
    // After "--" or an argument, --help is an argument like any other.
    EXPECT_EQ(argline({"quote", "--program", "p", "--", "--help"}).standard_output, "p --help\n");
    EXPECT_EQ(argline({"quote", "--program", "p", "a", "--help"}).standard_output, "p a --help\n");
    const e2e::Outcome version = argline({"--version"});
    EXPECT_EQ(version.standard_output, "argline " ORVANEL_VERSION "\n");
    EXPECT_EQ(version.exit_status, 0);
}

// Round trips: random lists quoted by argline, the line run through the real program, which must show
// exactly the list.

// The text argbox writes without a terminal for these parameters.
std::string argbox_text(const Words& parameters) {
    std::string text = "Orvanel.\n";
    if (parameters.empty()) text += "No parameters in command line!";
    for (const std::string& parameter : parameters) text += parameter + " ";
    return text + "\n";
}

// A random list: program path and arguments of bytes that the rules treat apart, the quote rare for
// the dialog rules, which can never write one.
struct RandomList {
    std::string path;
    Words arguments;
};

RandomList random_list(std::mt19937& random, bool dialog) {
    static const std::string console_bytes = "ab \t\"\\\\\x81\x01\n\r\xff\x5c";
    static const std::string dialog_bytes = "ab \t\\\x81\x01\n\r\xff\x7f\x1f";
    const std::string& bytes = dialog ? dialog_bytes : console_bytes;
    auto word = [&](std::size_t shortest, std::size_t longest) {
        std::string text(std::uniform_int_distribution<std::size_t>(shortest, longest)(random), ' ');
        for (char& byte : text) byte = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
        if (dialog && random() % 40 == 0) text += '"';
        return text;
    };
    RandomList list{word(1, 6), {}};
    const std::size_t count = std::uniform_int_distribution<std::size_t>(0, 4)(random);
    for (std::size_t i = 0; i < count; ++i) list.arguments.push_back(word(dialog ? 1 : 0, 7));
    return list;
}

struct RoundTripSetting {
    const char* name;
    Words quote_options;             // besides --rules and --program
    bool quote_in_program_locale;    // argline runs in the programs' locale, and takes its code page
};

class ArglineRoundTrip : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder = std::filesystem::temp_directory_path() / ("orvanel-argline-locales-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        shift_jis_made = e2e::make_locale(folder, "ja_JP", "SHIFT_JIS");
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(folder); }

    // Quotes random lists by the rules of program in the setting, runs program on each line made, and
    // checks what it shows; a list that argline refuses must be refused with its reason.
    static void round_trips(const char* program, const RoundTripSetting& setting, const Words& program_locale) {
        const bool dialog = std::string(program) == ARGBOX_PATH;
        std::mt19937 random(dialog ? 2026 : 1225);
        int made = 0;
        constexpr int lists = 150;
        for (int i = 0; i < lists; ++i) {
            const RandomList list = random_list(random, dialog);
            Words words = {"quote", "--rules", dialog ? "dialog" : "console", "--program", list.path};
            words.insert(words.end(), setting.quote_options.begin(), setting.quote_options.end());
            words.push_back("--");
            words.insert(words.end(), list.arguments.begin(), list.arguments.end());
            SCOPED_TRACE(std::string(setting.name) + ", list " + std::to_string(i) + ":" + traced(words));
            const e2e::Outcome quoted = argline(words, setting.quote_in_program_locale ? program_locale : c_locale);
            if (quoted.exit_status == 1) {
                EXPECT_EQ(quoted.standard_output, "");
                EXPECT_EQ(quoted.standard_error.rfind("argline: ", 0), 0u);
                EXPECT_NE(quoted.standard_error.find(" cannot be written by the "), std::string::npos);
                continue;
            }
            ASSERT_EQ(quoted.exit_status, 0) << quoted.standard_error;
            ASSERT_FALSE(quoted.standard_output.empty());
            ASSERT_EQ(quoted.standard_output.back(), '\n');
            const std::string line = quoted.standard_output.substr(0, quoted.standard_output.size() - 1);
            // The line as the program's whole command line: argv[0] is the line itself.
            const e2e::Outcome shown = e2e::run_detached(
                {.program = program, .argv = {line}, .output = e2e::StandardOutput::pipe, .environment = program_locale});
            SCOPED_TRACE("line:" + traced({line}));
            EXPECT_EQ(shown.standard_output,
                      dialog ? argbox_text(list.arguments) : e2e::console_text(list.arguments));
            ++made;
        }
        // Most lists can be written: the round trips are what this test is about.
        EXPECT_GT(made, lists / 2);
    }

    static std::filesystem::path folder;
    static bool shift_jis_made;
};

std::filesystem::path ArglineRoundTrip::folder;
bool ArglineRoundTrip::shift_jis_made = false;

TEST_F(ArglineRoundTrip, ArgconAndArgboxCutTheLineBackIntoTheListUnder1252) {
    for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) round_trips(program, {"1252", {}, true}, c_locale);
}

TEST_F(ArglineRoundTrip, ArgconAndArgboxCutTheLineBackIntoTheListUnder932) {
    if (!shift_jis_made) GTEST_SKIP() << "localedef could not make ja_JP.SHIFT_JIS; install it with: apt-get install -y locales";
    const Words shift_jis = e2e::made_locale_environment(folder, "ja_JP", "SHIFT_JIS");
    for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) {
        // The code page the locale gives, as the programs take it, and the same one given by --code-page.
        round_trips(program, {"932 from the locale", {}, true}, shift_jis);
        round_trips(program, {"--code-page 932", {"--code-page", "932"}, false}, shift_jis);
    }
}

}  // namespace
