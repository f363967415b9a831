// The C++ package and argline on the same input: orvanel::explain and orvanel::split against
// `argline explain --json`, orvanel::quote against `argline quote`, for a table of lines and lists and
// random ones, in every code page.
#include <orvanel/rules.h>

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/known_code_pages.h"
#include "tests/e2e/json_value.h"
#include "tests/e2e/process_runner.h"

namespace {

using Strings = std::vector<std::string>;
using orvanel::Rules;

// The words go in as separate argv entries behind the program name, so a line with spaces, quotes
// or backslashes reaches argline as one entry.
e2e::Outcome argline(const Strings& words) {
    Strings argv = {"argline"};
    argv.insert(argv.end(), words.begin(), words.end());
    return e2e::run_detached({.program = ARGLINE_PATH, .argv = argv, .environment = {"LC_ALL=C"}});
}

// The JSON holds texts and elements as arrays of byte values, so 112, 32, 97 becomes "p a", and a
// byte such as \x81 can be compared without being valid text.
std::string bytes_of(const json::Value& numbers) {
    std::string bytes;
    for (const json::Value& number : numbers.items) bytes += static_cast<char>(number.number);
    return bytes;
}

// An empty module_name is handed on as it is, which makes the library use its own default program
// path.
orvanel::Options options_of(Rules rules, unsigned code_page, const std::string& module_name) {
    orvanel::Options options;
    options.rules = rules;
    options.code_page = code_page;
    options.module_name = module_name;
    return options;
}

// What argline explains for line, each rule set beside the library's explanation and split of it.
void explains_as_argline(const std::string& line, unsigned code_page, const std::string& module_name) {
    Strings words = {"explain", "--json", "--code-page", std::to_string(code_page)};
    // Without a module name the option is left out altogether, so the default paths of both sides
    // are compared too.
    if (!module_name.empty()) words.insert(words.end(), {"--program", module_name});
    words.insert(words.end(), {"--", line});
    const e2e::Outcome outcome = argline(words);
    // A failed ASSERT leaves only this function: nothing is parsed from a failed run, and the
    // calling test goes on with its next line.
    ASSERT_EQ(outcome.exit_status, 0) << outcome.standard_error;
    // One run of argline answers for both rule sets, so the process starts once per line while the
    // library is called for each set.
    const json::Value both = json::parse(outcome.standard_output);
    for (const Rules rules : {Rules::console, Rules::dialog}) {
        const json::Value& expected = both[rules == Rules::console ? "console" : "dialog"];
        const std::string where = std::string(rules == Rules::console ? "console" : "dialog") + ", code page " +
                                  std::to_string(code_page) + ": [" + line + "]";
        const orvanel::Options options = options_of(rules, code_page, module_name);
        const orvanel::Explained explained = orvanel::explain(line, options);
        EXPECT_EQ(explained.text, bytes_of(expected["text"])) << where;
        Strings elements;
        for (const json::Value& element : expected["elements"].items) elements.push_back(bytes_of(element));
        EXPECT_EQ(explained.elements, elements) << where;
        // split is held to argline's elements as well, not just to what explain returned.
        EXPECT_EQ(orvanel::split(line, options), elements) << where;
        const std::vector<json::Value>& bytes = expected["bytes"].items;
        // The loop below indexes both lists by the library's size, so unequal sizes must stop
        // here.
        ASSERT_EQ(explained.bytes.size(), bytes.size()) << where;
        for (std::size_t index = 0; index < bytes.size(); ++index) {
            const orvanel::ExplainedByte& byte = explained.bytes[index];
            // Bytes that belong to no element, such as separators, carry -1.
            EXPECT_EQ(byte.element, bytes[index]["element"].number) << where << " byte " << index;
            EXPECT_EQ(byte.copied, bytes[index]["copied"].boolean) << where << " byte " << index;
            EXPECT_EQ(byte.role, bytes[index]["role"].string) << where << " byte " << index;
            EXPECT_EQ(byte.sentence, bytes[index]["sentence"].string) << where << " byte " << index;
        }
    }
}

// What argline quote writes for arguments beside the library's quote: the line and a line feed, or
// status 1 and the reason, naming the same argument.
void quotes_as_argline(Rules rules, const Strings& arguments, unsigned code_page, const std::string& module_name) {
    Strings words = {"quote", "--rules", rules == Rules::console ? "console" : "dialog", "--code-page", std::to_string(code_page)};
    if (!module_name.empty()) words.insert(words.end(), {"--program", module_name});
    words.push_back("--");
    words.insert(words.end(), arguments.begin(), arguments.end());
    const e2e::Outcome outcome = argline(words);
    const orvanel::Quoted quoted = orvanel::quote(arguments, options_of(rules, code_page, module_name));
    // The list may be empty, so its first argument is read only after a check.
    const std::string where = std::string(rules == Rules::console ? "console" : "dialog") + ", code page " +
                              std::to_string(code_page) + ", first argument [" + (arguments.empty() ? "" : arguments[0]) + "]";
    // The library's verdict picks the expected outcome; if argline decides otherwise, the exit
    // status already differs.
    if (quoted.ok) {
        EXPECT_EQ(outcome.exit_status, 0) << where << ": " << outcome.standard_error;
        EXPECT_EQ(outcome.standard_output, quoted.line + "\n") << where;
        return;
    }
    EXPECT_EQ(outcome.exit_status, 1) << where;
    // quoted.argument counts from 0 and is negative for the program path, while argline counts
    // from 1: a refusal at index 1 must begin with "argline: argument 2 (".
    const std::string element = quoted.argument < 0 ? "argline: the program path (" : "argline: argument " + std::to_string(quoted.argument + 1) + " (";
    // rfind from position 0 matches only at the very start. What argline prints between this
    // prefix and the reason is not compared.
    EXPECT_EQ(outcome.standard_error.rfind(element, 0), 0u) << where << ": " << outcome.standard_error;
    EXPECT_TRUE(outcome.standard_error.ends_with(": " + quoted.reason + "\n")) << where << ": " << outcome.standard_error;
}

TEST(OrvanelAndArgline, ExplainTheSameLinesAlike) {
    const Strings lines = {"p a\\\"b c", "\"C:\\my files\\a.txt\" /x c\\\"d", "p \"a \"\"b\" \"\" c \"", "",
                           "p\ta\\\\\\\\\"b c\"\\", "p \x81\"a b\xE3\x81\x82 \x01x"};
    // The module names matter most for the empty line, which the console rules replace by them:
    // the one with a space is cut in two, and the one of 303 bytes exceeds the 259 that are kept.
    for (const platform::KnownCodePage& page : platform::known_code_pages)
        for (const std::string& line : lines)
            for (const std::string& module_name : {std::string(), std::string("C:\\tools\\x y.exe"), "C:\\" + std::string(300, 'p')})
                explains_as_argline(line, page.id, module_name);
}

TEST(OrvanelAndArgline, QuoteTheSameListsAlike) {
    // The lists mix writable and refused cases: the dialog rules refuse the quote in x"y, and
    // "a\x81" is refused where \x81 is a lead byte but written in 1252.
    const std::vector<Strings> lists = {
        {"a b", "x\"y", "C:\\my dir\\", ""}, {}, {"a\x81", "b"}, {"a", "", "b"}, {"tab\there", "\\\\\"", "a\x81"},
    };
    // The last module name holds both a space and a quote, which the console rules refuse, so the
    // branch for the program path is reached.
    for (const platform::KnownCodePage& page : platform::known_code_pages)
        for (const Rules rules : {Rules::console, Rules::dialog})
            for (const Strings& list : lists)
                for (const char* module_name : {"", "C:\\x.exe", "C:\\a b\"c.exe"})
                    quotes_as_argline(rules, list, page.id, module_name);
}

// Random lines and lists of the bytes that matter to either rule set.
TEST(OrvanelAndArgline, AgreeOnRandomLinesAndLists) {
    // Quotes and backslashes stand twice to be drawn twice as often. There is no 0 byte, which the
    // library refuses by an exception and an argv entry cannot hold.
    static const char alphabet[] = {'a', ' ', '\t', '"', '"', '\\', '\\', '\x01', '\x81', '\xE3', '\xD8'};
    std::mt19937 random(949);
    const auto random_bytes = [&](std::size_t most) {
        // The length runs from 0 to most inclusive, so empty lines and arguments occur.
        std::string bytes(random() % (most + 1), 'a');
        for (char& byte : bytes) byte = alphabet[random() % sizeof alphabet];
        return bytes;
    };
    for (const platform::KnownCodePage& page : platform::known_code_pages) {
        for (int round = 0; round < 12; ++round) {
            // The added p keeps the name from being empty in odd rounds, where random_bytes may
            // return nothing.
            explains_as_argline(random_bytes(20), page.id, round % 2 == 0 ? "" : random_bytes(6) + "p");
            // Rules alternate every 2 rounds and the empty name comes every 3, so each pairing
            // occurs within 6 rounds: console without a name in round 0, dialog without one in
            // round 3.
            quotes_as_argline(round % 2 == 0 ? Rules::console : Rules::dialog, {random_bytes(6), random_bytes(6), random_bytes(6)},
                              page.id, round % 3 == 0 ? "" : random_bytes(6) + "p");
        }
    }
}

}  // namespace
