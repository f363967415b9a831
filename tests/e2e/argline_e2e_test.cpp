// The built argline as scripts and people run it: the lines `argline quote` writes, proven by running
// the real argcon and argbox on them, and what it refuses and why; `argline explain` as JSON, held to
// what the real programs show for the same lines, and as a view for people, coloured or plain, that
// lets no byte of the line act on the terminal; its usage errors, --help and --version.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/byte_notation.h"
#include "tests/e2e/console_text.h"
#include "tests/e2e/json_value.h"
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
        // A code page is a decimal number, any leading zeros and all.
        {{"quote", "--code-page=0932", "--program", "prog", "{81}\"a b"}, "prog \"{81}\"a b\""},
        {{"quote", "--code-page", "00000932", "--program", "prog", "{81}\"a b"}, "prog \"{81}\"a b\""},
        {{"quote", "--code-page", "0000000000001252", "--program", "prog", "{81}\"a b"}, "prog \"{81}\\\"a b\""},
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
        {{}, "no command: quote or explain"},
        {{"split", "a"}, "unknown command split: quote or explain"},
        {{"--rules", "console", "quote"}, "unknown command --rules: quote or explain"},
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
        {{"explain"}, "explain needs LINE: the raw command line, as one argument"},
        {{"explain", "--json", "--"}, "explain needs LINE: the raw command line, as one argument"},
        {{"explain", "a", "b"},
         "explain takes one LINE, the raw command line as one argument, not 2: quote the whole line as one word"},
        // An option after LINE is the mistake, unless "--" said that every word after it is meant as LINE.
        {{"explain", "x", "--json"}, "--json comes after LINE, where it is no option: explain takes its options before LINE"},
        {{"explain", "--rules", "console", "p a", "b", "-x\x1b"},
         "-x{1b} comes after LINE, where it is no option: explain takes its options before LINE"},
        {{"explain", "--", "x", "--json"},
         "explain takes one LINE, the raw command line as one argument, not 2: quote the whole line as one word"},
        {{"explain", "x", "-"},
         "explain takes one LINE, the raw command line as one argument, not 2: quote the whole line as one word"},
        {{"explain", "--code-page", "000000", "x"},
         "--code-page 000000 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"explain", "--code-page", "009320", "x"},
         "--code-page 009320 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"explain", "--code-page", "0000004294968228", "x"},
         "--code-page 0000004294968228 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        // A program path is a path: at most what Windows gives a program as its own.
        {{"explain", "--program", std::string(32768, 'p'), ""},
         "--program is 32768 bytes: a Windows program path holds at most 32767"},
        {{"quote", "--program", std::string(40000, 'p')},
         "--program is 40000 bytes: a Windows program path holds at most 32767"},
        {{"explain", "--rules", "all", "x"}, "--rules all is not one of console, dialog, both"},
        {{"explain", "--code-page", "0", "x"},
         "--code-page 0 is not a known code page: one of 932, 936, 949, 950, 1361, 65001, 1252"},
        {{"explain", "--color", "x"}, "--color needs a value: --color=auto, =always or =never"},
        {{"explain", "--color=blue", "x"}, "--color=blue is not one of auto, always, never"},
        {{"explain", "--json=yes", "x"}, "unknown option --json=yes for argline explain"},
    };
    for (const UsageCase& row : cases) {
        SCOPED_TRACE(traced(row.words).substr(0, 200));
        const e2e::Outcome outcome = argline(row.words);
        EXPECT_EQ(outcome.standard_output, "");
        EXPECT_EQ(outcome.standard_error.substr(0, outcome.standard_error.find('\n')), "argline: " + row.problem);
        EXPECT_NE(outcome.standard_error.find("\nUsage: argline quote "), std::string::npos);
        EXPECT_EQ(outcome.exit_status, 2);
    }
}

TEST(Argline, HelpAndVersion) {
    for (const Words& words : {Words{"--help"}, Words{"quote", "--help"}, Words{"quote", "--rules", "dialog", "--help"},
                               Words{"explain", "--json", "--help"}}) {
        SCOPED_TRACE(traced(words));
        const e2e::Outcome outcome = argline(words);
        EXPECT_EQ(outcome.standard_output.rfind("Usage: argline quote [--rules console|dialog]", 0), 0u);
        EXPECT_NE(outcome.standard_output.find("\nExit status: 0 done; 1 the rules cannot express the list"), std::string::npos);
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

class ArglineAgainstThePrograms : public testing::Test {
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

std::filesystem::path ArglineAgainstThePrograms::folder;
bool ArglineAgainstThePrograms::shift_jis_made = false;

TEST_F(ArglineAgainstThePrograms, ArgconAndArgboxCutTheLineBackIntoTheListUnder1252) {
    for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) round_trips(program, {"1252", {}, true}, c_locale);
}

TEST_F(ArglineAgainstThePrograms, ArgconAndArgboxCutTheLineBackIntoTheListUnder932) {
    if (!shift_jis_made) GTEST_SKIP() << "localedef could not make ja_JP.SHIFT_JIS; install it with: apt-get install -y locales";
    const Words shift_jis = e2e::made_locale_environment(folder, "ja_JP", "SHIFT_JIS");
    for (const char* program : {ARGCON_PATH, ARGBOX_PATH}) {
        // The code page the locale gives, as the programs take it, and the same one given by --code-page.
        round_trips(program, {"932 from the locale", {}, true}, shift_jis);
        round_trips(program, {"--code-page 932", {"--code-page", "932"}, false}, shift_jis);
    }
}

// argline explain.

// The explanation argline gives as JSON, read back.
json::Value explained(const Words& words, const Words& environment = c_locale) {
    Words all = {"explain", "--json"};
    all.insert(all.end(), words.begin(), words.end());
    const e2e::Outcome outcome = argline(all, environment);
    EXPECT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    return json::parse(outcome.standard_output);
}

std::string bytes_of(const json::Value& numbers) {
    std::string bytes;
    for (const json::Value& number : numbers.items) {
        EXPECT_EQ(number.kind, json::Value::kind_number);
        EXPECT_TRUE(number.number >= 0 && number.number <= 255) << number.number;
        bytes += static_cast<char>(number.number);
    }
    return bytes;
}

Words elements_of(const json::Value& rules) {
    Words elements;
    for (const json::Value& element : rules["elements"].items) elements.push_back(bytes_of(element));
    return elements;
}

// What holds for every explanation: a record for every byte of the text, each in an element that was
// cut or in none, copied only into an element; and the bytes copied into element k, in order, are
// exactly element k.
void expect_consistent(const json::Value& rules, const std::string& text) {
    EXPECT_EQ(bytes_of(rules["text"]), text);
    const Words elements = elements_of(rules);
    ASSERT_FALSE(elements.empty());
    const std::vector<json::Value>& records = rules["bytes"].items;
    ASSERT_EQ(records.size(), text.size());
    Words copied(elements.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE("byte " + std::to_string(i));
        const long long element = records[i]["element"].number;
        ASSERT_TRUE(element >= -1 && element < static_cast<long long>(elements.size())) << element;
        ASSERT_EQ(records[i]["copied"].kind, json::Value::kind_boolean);
        EXPECT_FALSE(records[i]["role"].string.empty());
        EXPECT_FALSE(records[i]["sentence"].string.empty());
        if (records[i]["copied"].boolean) {
            ASSERT_GE(element, 0);
            copied[static_cast<std::size_t>(element)] += text[i];
        }
    }
    EXPECT_EQ(copied, elements);
}

Words without_program_name(const Words& elements) { return Words(elements.begin() + 1, elements.end()); }

// Random lines of the bytes the rules treat apart, the lead bytes of 932 among them.
std::string random_line(std::mt19937& random) {
    static const std::string bytes = "ab  \t\"\"\\\\\x81\x01\n\xff\x9f\xe0";
    std::string line(std::uniform_int_distribution<std::size_t>(0, 16)(random), ' ');
    for (char& byte : line) byte = bytes[std::uniform_int_distribution<std::size_t>(0, bytes.size() - 1)(random)];
    return line;
}

// For random lines, the explanation of both rule sets holds together, and its elements are what the
// real argcon and argbox show for the line. Each program's file name is its own, as argcon splits it
// for the empty line.
void explanations_match_the_programs(const Words& code_page_options, const Words& program_locale) {
    std::mt19937 random(1220);
    for (int i = 0; i < 120; ++i) {
        const std::string line = i == 0 ? "" : random_line(random);
        Words words = code_page_options;
        words.insert(words.end(), {"--program", ARGCON_PATH, "--", line});
        SCOPED_TRACE("line " + std::to_string(i) + ":" + traced({line}));
        const json::Value both = explained(words, program_locale);
        ASSERT_EQ(both.members.size(), 2u);
        expect_consistent(both["console"], line.empty() ? ARGCON_PATH : line);
        expect_consistent(both["dialog"], line);
        const e2e::Outcome argcon = e2e::run_detached(
            {.program = ARGCON_PATH, .argv = {line}, .output = e2e::StandardOutput::pipe, .environment = program_locale});
        EXPECT_EQ(argcon.standard_output, e2e::console_text(without_program_name(elements_of(both["console"]))));
        const e2e::Outcome argbox = e2e::run_detached(
            {.program = ARGBOX_PATH, .argv = {line}, .output = e2e::StandardOutput::pipe, .environment = program_locale});
        EXPECT_EQ(argbox.standard_output, argbox_text(without_program_name(elements_of(both["dialog"]))));
    }
}

TEST(ArglineExplain, TheJsonHoldsTogetherAndGivesWhatTheProgramsShowUnder1252) {
    explanations_match_the_programs({"--code-page", "1252"}, c_locale);
}

TEST_F(ArglineAgainstThePrograms, TheJsonHoldsTogetherAndGivesWhatTheProgramsShowUnder932) {
    if (!shift_jis_made) GTEST_SKIP() << "localedef could not make ja_JP.SHIFT_JIS; install it with: apt-get install -y locales";
    // The code page from the locale, as the programs take it.
    explanations_match_the_programs({}, e2e::made_locale_environment(folder, "ja_JP", "SHIFT_JIS"));
}

TEST(ArglineExplain, RulesLeavesTheOtherKeyOutAndTheEmptyLineIsTheProgramsFileName) {
    const json::Value console = explained({"--rules", "console", ""});
    ASSERT_EQ(console.members.size(), 1u);
    expect_consistent(console["console"], "C:\\Program Files\\Orvanel\\argcon.exe");
    EXPECT_EQ(elements_of(console["console"]), (Words{"C:\\Program", "Files\\Orvanel\\argcon.exe"}));
    const json::Value given = explained({"--rules=console", "--program", "D:\\x.exe", ""});
    EXPECT_EQ(elements_of(given["console"]), Words{"D:\\x.exe"});
    const json::Value dialog = explained({"--rules", "dialog", "--program", "D:\\x.exe", "p \"\" a"});
    ASSERT_EQ(dialog.members.size(), 1u);
    expect_consistent(dialog["dialog"], "p \"\" a");
    EXPECT_EQ(elements_of(dialog["dialog"]), (Words{"p", "a"}));
}

// One record of the view, as JSON gives it, for the expected rows.
struct ViewRow {
    const char* picture;  // the byte's column after its hex
    const char* mark;     // copied, dropped, or nothing for a byte of no element
    const char* role;
};

struct ViewCase {
    Words words;                   // after "argline explain --color=never"
    std::string text;              // the line, or what the rules walked in its place
    std::string heading;           // every line before the first byte's row, each ending in a line feed
    std::vector<std::pair<int, std::string>> groups;  // the byte each element's heading comes before, and it
    std::vector<ViewRow> rows;
};

// The view of one rule set, built from the case, with the sentences JSON gives for the same line.
std::string expected_view(const ViewCase& view, const json::Value& rules) {
    std::string text = view.heading;
    // Wide enough for the last byte's offset.
    const std::string width = std::to_string(std::to_string(view.text.size() - 1).size());
    std::size_t group = 0;
    for (std::size_t i = 0; i < view.rows.size(); ++i) {
        if (group < view.groups.size() && view.groups[group].first == static_cast<int>(i))
            text += "  " + view.groups[group++].second + "\n";
        char row[160];
        std::snprintf(row, sizeof row, ("  %" + width + "zu  %02x %-3s  %-7s %-18s  ").c_str(), i,
                      static_cast<unsigned char>(view.text[i]), view.rows[i].picture, view.rows[i].mark, view.rows[i].role);
        text += row + rules["bytes"].items[i]["sentence"].string + "\n";
    }
    return text;
}

TEST(ArglineExplain, TheViewShowsEachElementWithItsBytesTheirRolesAndSentences) {
    const ViewCase cases[] = {
        {{"--rules", "console", "--code-page", "1252", "p \"a b\"x\\\"y"},
         "p \"a b\"x\\\"y",
         "argcon, console rules, code page 1252: the program name and 1 argument\n"
         "  program name: [p]\n"
         "  argument 1: [a bx\"y]\n",
         {{0, "program name"}, {1, "of no element"}, {2, "argument 1"}},
         {{"p", "copied", "program-name"},
          {"SP", "", "separator"},
          {"\"", "dropped", "quote-opens"},
          {"a", "copied", "ordinary"},
          {"SP", "copied", "separator-quoted"},
          {"b", "copied", "ordinary"},
          {"\"", "dropped", "quote-closes"},
          {"x", "copied", "ordinary"},
          {"\\", "dropped", "backslash-dropped"},
          {"\"", "copied", "quote-escaped"},
          {"y", "copied", "ordinary"}}},
        {{"--rules", "dialog", "--code-page", "932", "p \"\"\t\x81\"{\x7f \"c"},
         "p \"\"\t\x81\"{\x7f \"c",
         "argbox, dialog rules, code page 932: the program name and 2 parameters\n"
         "  program name: [p]\n"
         "  parameter 1: [{81}\"{7b}{7f}]\n"
         "  parameter 2: [c]\n",
         {{0, "program name"}, {1, "of no element"}, {5, "parameter 1"}, {9, "of no element"}, {10, "parameter 2"}},
         {{"p", "copied", "program-name"},
          {"SP", "", "separator"},
          {"\"", "", "quote-pair-skipped"},
          {"\"", "", "quote-pair-skipped"},
          {"^I", "", "separator"},
          {"", "copied", "lead-byte"},
          {"\"", "copied", "second-byte"},
          {"{", "copied", "ordinary"},
          {"DEL", "copied", "ordinary"},
          {"SP", "", "separator"},
          {"\"", "dropped", "quote-opens"},
          {"c", "copied", "ordinary"}}},
        // Ten bytes: the offsets take one column.
        {{"--rules", "dialog", "--code-page", "1252", "p ab\x01" "cd ef"},
         "p ab\x01" "cd ef",
         "argbox, dialog rules, code page 1252: the program name and 3 parameters\n"
         "  program name: [p]\n"
         "  parameter 1: [ab]\n"
         "  parameter 2: [cd]\n"
         "  parameter 3: [ef]\n",
         {{0, "program name"}, {1, "of no element"}, {2, "parameter 1"}, {4, "of no element"}, {5, "parameter 2"},
          {7, "of no element"}, {8, "parameter 3"}},
         {{"p", "copied", "program-name"},
          {"SP", "", "separator"},
          {"a", "copied", "ordinary"},
          {"b", "copied", "ordinary"},
          {"^A", "", "separator"},
          {"c", "copied", "ordinary"},
          {"d", "copied", "ordinary"},
          {"SP", "", "separator"},
          {"e", "copied", "ordinary"},
          {"f", "copied", "ordinary"}}},
        {{"--rules", "console", "--program", "C:\\a b", ""},
         "C:\\a b",
         "argcon, console rules, code page 1252: the program name and 1 argument\n"
         "The line is empty, so argcon cuts its own file name in its place: C:\\a b\n"
         "  program name: [C:\\a]\n"
         "  argument 1: [b]\n",
         {{0, "program name"}, {4, "of no element"}, {5, "argument 1"}},
         {{"C", "copied", "program-name"},
          {":", "copied", "program-name"},
          {"\\", "copied", "program-name"},
          {"a", "copied", "program-name"},
          {"SP", "", "separator"},
          {"b", "copied", "ordinary"}}},
    };
    for (const ViewCase& view : cases) {
        SCOPED_TRACE(traced(view.words));
        Words words = {"explain", "--color=never"};
        words.insert(words.end(), view.words.begin(), view.words.end());
        const e2e::Outcome outcome = argline(words);
        EXPECT_EQ(outcome.exit_status, 0);
        EXPECT_EQ(outcome.standard_error, "");
        const json::Value rules = explained(view.words);
        ASSERT_EQ(rules.members.size(), 1u);
        EXPECT_EQ(outcome.standard_output, expected_view(view, rules.members.begin()->second));
    }
}

TEST(ArglineExplain, BothRuleSetsAreShownConsoleFirst) {
    const e2e::Outcome both = argline({"explain", "--code-page", "1252", "p a"});
    const e2e::Outcome console = argline({"explain", "--rules", "console", "--code-page", "1252", "p a"});
    const e2e::Outcome dialog = argline({"explain", "--rules", "dialog", "--code-page", "1252", "p a"});
    EXPECT_EQ(both.standard_output, console.standard_output + "\n" + dialog.standard_output);
    EXPECT_EQ(both.exit_status, 0);
}

// The view with its colours taken out, and whether it had any.
struct Uncolored {
    std::string text;
    bool colored;
};

Uncolored without_colors(const std::string& view) {
    Uncolored uncolored{"", false};
    for (std::size_t i = 0; i < view.size(); ++i) {
        const std::size_t end = view.find_first_not_of("0123456789;", i + 2);
        if (view.compare(i, 2, "\x1b[") == 0 && end != std::string::npos && view[end] == 'm') {
            uncolored.colored = true;
            i = end;
        } else {
            uncolored.text += view[i];
        }
    }
    return uncolored;
}

// Every byte from 0x01 to 0xFF on one line, under a double-byte code page and a single-byte one: once
// the view's own colours are taken out, nothing but printable ASCII and line feeds is left.
TEST(ArglineExplain, NoByteOfTheLineReachesTheOutputAsAControl) {
    std::string line = "p ";
    for (int byte = 1; byte <= 0xFF; ++byte) line += static_cast<char>(byte);
    for (const char* code_page : {"1252", "932"}) {
        for (const char* color : {"--color=never", "--color=always"}) {
            SCOPED_TRACE(std::string(code_page) + " " + color);
            const e2e::Outcome outcome = argline({"explain", "--code-page", code_page, color, line});
            EXPECT_EQ(outcome.exit_status, 0);
            const Uncolored view = without_colors(outcome.standard_output);
            EXPECT_EQ(view.colored, std::string(color) == "--color=always");
            std::string unsafe;
            for (const char byte : view.text)
                if (byte != '\n' && (byte < 0x20 || byte > 0x7E)) unsafe += traced({std::string(1, byte)});
            EXPECT_EQ(unsafe, "");
            EXPECT_NE(view.text.find("  argument 1: [{01}{02}"), std::string::npos);
        }
    }
}

struct ColorCase {
    const char* option;      // none when null
    Words environment;
    bool on_terminal;
    bool colored;
};

TEST(ArglineExplain, ColoredOnATerminalUnlessNoColorPlainInAPipe) {
    const ColorCase cases[] = {
        {nullptr, {}, true, true},
        {"--color=auto", {}, true, true},
        {nullptr, {"NO_COLOR=1"}, true, false},
        {nullptr, {"NO_COLOR="}, true, true},
        {nullptr, {"TERM=dumb"}, true, false},
        {"--color=never", {}, true, false},
        {"--color=always", {"NO_COLOR=1"}, true, true},
        {nullptr, {}, false, false},
        {"--color=auto", {}, false, false},
        {"--color=always", {}, false, true},
    };
    for (const ColorCase& row : cases) {
        Words words = {"explain"};
        if (row.option != nullptr) words.push_back(row.option);
        words.push_back("p \"a\"");
        // An empty NO_COLOR counts as none, whatever the environment the tests run in holds.
        Words environment = {"LC_ALL=C", "TERM=xterm", "NO_COLOR="};
        environment.insert(environment.end(), row.environment.begin(), row.environment.end());
        SCOPED_TRACE(traced(words) + traced(environment) + (row.on_terminal ? " on a terminal" : " in a pipe"));
        std::string output;
        if (row.on_terminal) {
            Words argv = {"argline"};
            argv.insert(argv.end(), words.begin(), words.end());
            e2e::Terminal terminal({.program = ARGLINE_PATH, .argv = argv, .output = e2e::StandardOutput::terminal,
                                    .environment = environment});
            const e2e::Outcome outcome = terminal.finish(e2e::Milliseconds{20000});
            EXPECT_TRUE(outcome.exited);
            EXPECT_EQ(outcome.exit_status, 0);
            output = outcome.standard_output;
        } else {
            const e2e::Outcome outcome = argline(words, environment);
            EXPECT_EQ(outcome.exit_status, 0);
            output = outcome.standard_output;
        }
        EXPECT_NE(output.find("quote-opens"), std::string::npos);
        EXPECT_EQ(without_colors(output).colored, row.colored);
    }
}

TEST(Argline, OutputThatCannotBeWrittenEndsWithStatus1) {
    for (const Words& words : {Words{"quote", "a"}, Words{"explain", "p a"}, Words{"explain", "--json", "p a"}}) {
        SCOPED_TRACE(traced(words));
        Words argv = {"argline"};
        argv.insert(argv.end(), words.begin(), words.end());
        const e2e::Outcome outcome = e2e::run_detached(
            {.program = ARGLINE_PATH, .argv = argv, .output = e2e::StandardOutput::dev_full, .environment = c_locale});
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.exit_status, 1);
        EXPECT_EQ(outcome.standard_error, "argline: standard output: No space left on device\n");
    }
}

TEST(ArglineExplain, ALineLongerThanAWindowsCommandLineIsRefused) {
    const e2e::Outcome longest = argline({"explain", "--json", std::string(32767, 'a')});
    EXPECT_EQ(longest.exit_status, 0);
    EXPECT_EQ(json::parse(longest.standard_output)["dialog"]["bytes"].items.size(), 32767u);
    const e2e::Outcome refused = argline({"explain", std::string(32768, 'a')});
    EXPECT_EQ(refused.exit_status, 126);
    EXPECT_EQ(refused.standard_output, "");
    EXPECT_EQ(refused.standard_error,
              "argline: command line of 32768 bytes refused: a Windows command line holds at most 32767 bytes\n");
}

// A copy of argcon at a path longer than the 260 bytes of its buffer, started with no argv, so that it
// splits its own path: what argline explains for the empty line with that path is what this argcon
// shows, and the explanation says where the path was cut.
TEST(ArglineExplain, TheEmptyLineWalksWhatArgconKeepsOfALongProgramPath) {
    const std::string base = (std::filesystem::temp_directory_path() / "argline_e2e_XXXXXX").string();
    std::vector<char> pattern(base.begin(), base.end());
    pattern.push_back('\0');
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::string top = pattern.data();
    ASSERT_LT(top.size(), 250u) << "a temporary folder this long leaves no room for the path";
    // The space of "a b" falls inside the 259 bytes kept, and the last byte kept is the "b".
    const std::size_t padding = 259 - top.size() - std::string("/").size() - std::string("/a b").size();
    const std::string folder = top + "/" + std::string(padding, 'd') + "/a b";
    ASSERT_EQ(folder.size(), 259u);
    std::filesystem::create_directories(folder);
    const std::string copy = folder + "/argcon";
    std::filesystem::copy_file(ARGCON_PATH, copy);

    e2e::Run run{.program = copy, .argv = {}, .output = e2e::StandardOutput::file, .environment = c_locale};
    const e2e::Outcome shown = e2e::run_detached(run);
    const json::Value explanation = explained({"--rules", "console", "--code-page", "1252", "--program", copy, ""});
    const e2e::Outcome view = argline({"explain", "--rules", "console", "--code-page", "1252", "--program", copy, ""});
    std::filesystem::remove_all(top);

    const Words elements = elements_of(explanation["console"]);
    EXPECT_EQ(elements, (Words{folder.substr(0, folder.size() - 2), "b"}));
    EXPECT_EQ(shown.standard_output, e2e::console_text(without_program_name(elements)));
    expect_consistent(explanation["console"], folder);
    EXPECT_EQ(explanation["console"]["path"]["length"].number, static_cast<double>(copy.size()));
    EXPECT_EQ(explanation["console"]["path"]["kept"].number, 259);
    EXPECT_EQ(view.exit_status, 0);
    EXPECT_NE(view.standard_output.find("\nThe line is empty, so argcon cuts its own file name in its place: " + folder + "\n"
                                        "The file name is " + std::to_string(copy.size()) +
                                        " bytes, more than argcon's 260-byte buffer holds with its NUL: argcon keeps "
                                        "bytes 0 to 258 and cuts those alone, leaving out the last 7: [/argcon]\n"),
              std::string::npos)
        << view.standard_output.substr(0, 1000);
    // A path that fits is walked whole, and the JSON says so; a line of its own has no path.
    const json::Value fits = explained({"--rules", "console", "--program", "C:\\a b", ""});
    EXPECT_EQ(fits["console"]["path"]["length"].number, 6);
    EXPECT_EQ(fits["console"]["path"]["kept"].number, 6);
    const json::Value longest = explained({"--rules", "console", "--program", std::string(32767, 'p'), ""});
    EXPECT_EQ(longest["console"]["path"]["length"].number, 32767);
    EXPECT_EQ(bytes_of(longest["console"]["text"]), std::string(259, 'p'));
    EXPECT_EQ(explained({"--program", "C:\\a b", "p"}).members.at("console").members.count("path"), 0u);
}

// The view's lines as a terminal of columns shows them, colours taken out.
std::vector<std::string> view_on_terminal(const Words& words, int columns) {
    Words argv = {"argline", "explain"};
    argv.insert(argv.end(), words.begin(), words.end());
    e2e::Terminal terminal({.program = ARGLINE_PATH, .argv = argv, .output = e2e::StandardOutput::terminal,
                            .environment = {"LC_ALL=C", "TERM=xterm", "NO_COLOR=", "COLUMNS="}, .columns = columns,
                            .rows = 24});
    const e2e::Outcome outcome = terminal.finish(e2e::Milliseconds{60000});
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.exit_status, 0);
    std::vector<std::string> lines;
    std::string line;
    for (const char byte : without_colors(outcome.standard_output).text) {
        if (byte == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (byte != '\r') {
            line += byte;
        }
    }
    EXPECT_EQ(line, "");
    return lines;
}

// On a terminal narrower than the view, no line is wider than the terminal, and each byte's row keeps
// its columns: its sentence, word for word the one JSON gives, stands beside the row in a column of its
// own, or, where the terminal leaves it too little room, below the row. In a pipe nothing is fitted.
TEST(ArglineExplain, TheViewFitsTheTerminalItIsShownOn) {
    const std::string folder = "C:\\" + std::string(250, 'd') + "\\a b c";
    struct WidthCase {
        int columns;
        Words words;          // after "argline explain"
        std::size_t indent;   // the column of the sentences' further lines
    };
    const WidthCase cases[] = {
        {80, {"--code-page", "1252", "p \"a b\"\\\\\\\"c"}, 42},
        {100, {"--code-page", "1252", "p \"a b\"\\\\\\\"c"}, 42},
        {80, {"--color=always", "--rules", "console", "--program", folder + "\\argcon.exe", ""}, 43},
        {50, {"--rules", "dialog", "--code-page", "932", "p \"\"\t\x81\"{\x7f \"c"}, 6},
    };
    for (const WidthCase& row : cases) {
        SCOPED_TRACE(std::to_string(row.columns) + " columns:" + traced(row.words));
        const std::vector<std::string> lines = view_on_terminal(row.words, row.columns);
        ASSERT_GT(lines.size(), 5u);
        for (const std::string& line : lines) EXPECT_LE(line.size(), static_cast<std::size_t>(row.columns)) << line;
        Words json_words;
        for (const std::string& word : row.words)
            if (word.rfind("--color", 0) != 0) json_words.push_back(word);
        const json::Value both = explained(json_words);
        std::size_t checked = 0;
        // Each record's row, then its sentence's lines, in the order of the records, the console rules'
        // first.
        std::size_t at = 0;
        for (const char* rules : {"console", "dialog"}) {
            if (both.members.count(rules) == 0) continue;
            const std::vector<json::Value>& records = both[rules]["bytes"].items;
            const std::string width = std::to_string(std::to_string(records.size() - 1).size());
            for (std::size_t i = 0; i < records.size(); ++i) {
                char start[32];
                std::snprintf(start, sizeof start, ("  %" + width + "zu  ").c_str(), i);
                while (at < lines.size() && lines[at].rfind(start, 0) != 0) ++at;
                ASSERT_LT(at, lines.size()) << "no row for byte " << i;
                std::string sentence =
                    row.indent > 6 ? lines[at].substr(std::min(lines[at].size(), row.indent)) : std::string();
                const std::string indent(row.indent, ' ');
                while (at + 1 < lines.size() && lines[at + 1].rfind(indent, 0) == 0 && lines[at + 1][row.indent] != ' ') {
                    if (!sentence.empty()) sentence += ' ';
                    sentence.append(lines[++at], row.indent);
                }
                EXPECT_EQ(sentence, records[i]["sentence"].string) << "byte " << i;
                ++checked;
            }
        }
        EXPECT_GT(checked, 10u);
    }
    // In a pipe the view stays as it is, whatever COLUMNS says: one line for every row.
    const e2e::Outcome piped = argline({"explain", "--code-page", "1252", "p \"a b\"\\\\\\\"c"}, {"LC_ALL=C", "COLUMNS=40"});
    EXPECT_NE(piped.standard_output.find("\n   2  22 \"    dropped quote-opens         a quote that opens a quoted stretch: "
                                         "dropped; spaces and tabs up to the closing quote stay in the argument\n"),
              std::string::npos);
}

// A reader that has gone ends argline by SIGPIPE, silently, as it ends cat and the other filters;
// where SIGPIPE is ignored, the failed write is output lost: status 1, and a word on standard error.
TEST(Argline, AReaderThatHasGoneEndsItAsItEndsOtherFilters) {
    for (const Words& words : {Words{"quote", "a"}, Words{"explain", "--", "p a"}, Words{"explain", "--json", "p a"}}) {
        SCOPED_TRACE(traced(words));
        Words argv = {"argline"};
        argv.insert(argv.end(), words.begin(), words.end());
        const e2e::Outcome signalled = e2e::run_detached(
            {.program = ARGLINE_PATH, .argv = argv, .output = e2e::StandardOutput::broken_pipe, .environment = c_locale});
        EXPECT_FALSE(signalled.exited);
        EXPECT_EQ(signalled.exit_status, SIGPIPE);
        EXPECT_EQ(signalled.standard_error, "");

        Words script = {"sh", "-c", "trap '' PIPE; exec \"$0\" \"$@\"", ARGLINE_PATH};
        script.insert(script.end(), words.begin(), words.end());
        const e2e::Outcome ignored = e2e::run_detached(
            {.program = "/bin/sh", .argv = script, .output = e2e::StandardOutput::broken_pipe, .environment = c_locale});
        EXPECT_TRUE(ignored.exited);
        EXPECT_EQ(ignored.exit_status, 1);
        EXPECT_EQ(ignored.standard_error, "argline: standard output: Broken pipe\n");
    }
}

}  // namespace
