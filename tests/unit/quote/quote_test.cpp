// The quoting of both rule sets, checked against the real splitting: argcon's split_command_line and
// argbox's param_count and param_at over the test double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "tests/byte_notation.h"
#include "quote/quote_line.h"
#include "tests/quote_round_trip.h"

namespace {

using round_trip::Rules;
using round_trip::Strings;

class Quote : public testing::Test {
protected:
    void SetUp() override { platform_double::reset(); }
};

Strings all_from_notation(const Strings& notations) {
    Strings bytes;
    for (const std::string& notation : notations) bytes.push_back(from_notation(notation));
    return bytes;
}

// What the rules give back for a list: the path first, then the arguments.
Strings elements_of(const std::string& path, const Strings& arguments) {
    Strings elements{path};
    elements.insert(elements.end(), arguments.begin(), arguments.end());
    return elements;
}

struct LineCase {
    std::uint32_t code_page;
    std::string path;
    Strings arguments;
    std::string line;   // the line expected, in the {hh} notation like the rest
};

// Lines that the console rules cut back into path and arguments, each as short as the rules allow.
const LineCase console_cases[] = {
    {1252, "C:\\tools\\argcon.exe", {}, "C:\\tools\\argcon.exe"},
    {1252, "C:\\Program Files\\x\\argcon.exe", {"a"}, "\"C:\\Program Files\\x\\argcon.exe\" a"},
    {1252, "C:\\tab{09}dir\\argcon.exe", {}, "\"C:\\tab{09}dir\\argcon.exe\""},
    {1252, "", {}, "\"\""},
    {1252, "", {"x"}, "\"\" x"},
    {1252, "pr\"og", {"a"}, "pr\"og a"},
    {1252, "C:\\dir\\", {"a"}, "C:\\dir\\ a"},
    {1252, "p", {"a b", "c"}, "p \"a b\" c"},
    {1252, "p", {"a{09}b"}, "p \"a{09}b\""},
    {1252, "p", {""}, "p \"\""},
    {1252, "p", {"", "", "x"}, "p \"\" \"\" x"},
    {1252, "p", {" "}, "p \" \""},
    {1252, "p", {"{01}", "a{0A}b"}, "p {01} a{0A}b"},
    {1252, "p", {"a\"b"}, "p a\\\"b"},
    {1252, "p", {"\""}, "p \\\""},
    {1252, "p", {"\"\""}, "p \\\"\\\""},
    {1252, "p", {"a\\\"b"}, "p a\\\\\\\"b"},
    {1252, "p", {"a\\\\\"b"}, "p a\\\\\\\\\\\"b"},
    {1252, "p", {"a\\b", "\\\\server\\share", "a\\"}, "p a\\b \\\\server\\share a\\"},
    {1252, "p", {"a\\ b"}, "p \"a\\ b\""},
    // A quoted stretch is closed before the backslashes that end the argument, which then need no
    // doubling; or by "" at the first quote after the last space, which gives that quote.
    {1252, "p", {"a b\\"}, "p \"a b\"\\"},
    {1252, "p", {"a b\\\\\\"}, "p \"a b\"\\\\\\"},
    {1252, "p", {"a \\\\"}, "p \"a \"\\\\"},
    {1252, "p", {"a b\""}, "p \"a b\"\""},
    {1252, "p", {"a b\\\"c"}, "p \"a b\\\\\"\"c"},
    {1252, "p", {"say \"hi\""}, "p \"say \"\"hi\\\""},
    {1252, "p", {"a \"b"}, "p \"a \"\"b"},
    {1252, "p", {"\"a b\" c"}, "p \"\\\"a b\\\" c\""},
    {1252, "p", {"a\\\" b"}, "p \"a\\\\\\\" b\""},
    // Code page 932: a second byte 0x5C is no backslash, 0x22 no quote and 0x20 no space.
    {932, "p", {"{81}\\\"a b"}, "p \"{81}\\\\\"a b\""},
    {932, "p", {"a b{81}\\"}, "p \"a b{81}\\\""},
    {1252, "p", {"a b{81}\\"}, "p \"a b{81}\"\\"},
    {932, "p", {"{81}\"", "{81} ", "{81}\\"}, "p {81}\" {81}  {81}\\"},
    {932, "p", {"{81}\\\\\"x"}, "p {81}\\\\\\\\\"x"},
    {932, "C:\\{81}\\ x\\p.exe", {"a"}, "\"C:\\{81}\\ x\\p.exe\" a"},
    {932, "a {81}\"", {"b"}, "\"a {81}\"\" b"},
    // A lead byte with nothing after it takes the next byte along, so it may only end the line, and
    // a quoted stretch around it stays open.
    {932, "p", {"x", "{81}"}, "p x {81}"},
    {932, "p", {"x", "a b{81}"}, "p x \"a b{81}"},
    {932, "p", {"a\"b{81}"}, "p a\\\"b{81}"},
    {932, "ab{81}", {}, "ab{81}"},
    {932, "a b{81}", {}, "\"a b{81}"},
};

TEST_F(Quote, ConsoleLinesComeBackExactly) {
    for (const LineCase& row : console_cases) {
        SCOPED_TRACE(row.line);
        round_trip::use_code_page(row.code_page);
        const std::string path = from_notation(row.path);
        const Strings arguments = all_from_notation(row.arguments);
        const round_trip::Quoted quoted = round_trip::quote(Rules::console, path, arguments);
        ASSERT_TRUE(quoted.made) << quoted.reason;
        EXPECT_EQ(quoted.line, from_notation(row.line));
        EXPECT_EQ(round_trip::cut(Rules::console, quoted.line), elements_of(path, arguments));
    }
}

struct DialogCase {
    std::uint32_t code_page;
    std::string path;
    Strings arguments;
    std::string line;
    std::string name;   // the program name the rules make of the path's part of the line
};

// Lines whose parameters by the dialog rules are the arguments, after a program name that takes up
// the whole of the path's part of the line.
const DialogCase dialog_cases[] = {
    {1252, "C:\\Program Files\\argbox.exe", {"a", "b c"}, "\"C:\\Program Files\\argbox.exe\" a \"b c\"",
     "C:\\Program Files\\argbox.exe"},
    {1252, "C:\\tools\\argbox.exe", {}, "C:\\tools\\argbox.exe", "C:\\tools\\argbox.exe"},
    {1252, "", {}, "", ""},
    {1252, "p", {"a\\b", "a\\", "\\\\"}, "p a\\b a\\ \\\\", "p"},
    {1252, "p", {"a{01}b", "{0D}{0A}", "{09}"}, "p \"a{01}b\" \"{0D}{0A}\" \"{09}\"", "p"},
    {1252, "p", {"a{7F}b", "{A0}", "'x'"}, "p a{7F}b {A0} 'x'", "p"},
    {1252, "p", {" "}, "p \" \"", "p"},
    {932, "p", {"{81}\"", "{81} ", "{81}{01}"}, "p {81}\" {81}  {81}{01}", "p"},
    {932, "p", {"x", "{81}"}, "p x {81}", "p"},
    {932, "p", {"x", "a b{81}"}, "p x \"a b{81}", "p"},
    {932, "a b{81}", {}, "\"a b{81}", "a b{81}"},
    {936, "p", {"{FE}\" x"}, "p \"{FE}\" x\"", "p"},
    // A path's own quotes: the stretch that they leave open is closed, a run between them with a
    // separator outside a stretch gets one opened at its head, and one inside their stretch needs
    // nothing.
    {1252, "C:\\a\"b.exe", {"x"}, "C:\\a\"b.exe\" x", "C:\\ab.exe"},
    {1252, "C:\\a\"b.exe", {}, "C:\\a\"b.exe\"", "C:\\ab.exe"},
    {1252, "a\"b c\"d", {"x"}, "a\"b c\"d x", "ab cd"},
    {1252, "a\" b\" c", {"x"}, "a\" b\"\" c\" x", "a b c"},
    {1252, "my dir\\\"x", {"y"}, "\"my dir\\\"x y", "my dir\\x"},
    {1252, "\"\"p", {"x"}, "\"\"p x", "p"},
    {1252, "\"\" p", {"x"}, "\"\"\" p\" x", " p"},
    {1252, "\"", {}, "\"\"", ""},
    {1252, "{01}p", {"x"}, "\"{01}p\" x", "{01}p"},
    // A path ending in a lone lead byte before arguments: a space for that byte to take along.
    {932, "p{81}", {"y"}, "p{81}  y", "p{81} "},
    {932, "a b{81}", {"y"}, "\"a b{81} \" y", "a b{81} "},
    {932, "C:\\{81}\" x", {"y"}, "\"C:\\{81}\" x\" y", "C:\\{81}\" x"},
};

TEST_F(Quote, DialogLinesShowExactlyTheArguments) {
    for (const DialogCase& row : dialog_cases) {
        SCOPED_TRACE(row.line);
        round_trip::use_code_page(row.code_page);
        const std::string path = from_notation(row.path);
        const Strings arguments = all_from_notation(row.arguments);
        const round_trip::Quoted quoted = round_trip::quote(Rules::dialog, path, arguments);
        ASSERT_TRUE(quoted.made) << quoted.reason;
        EXPECT_EQ(quoted.line, from_notation(row.line));
        EXPECT_EQ(round_trip::cut(Rules::dialog, quoted.line), elements_of(from_notation(row.name), arguments));
    }
}

struct ProblemCase {
    Rules rules;
    std::uint32_t code_page;
    std::string path;
    Strings arguments;
    std::int32_t element;          // the first one that cannot be written; -1 the path
    std::string reason_part;       // a word the sentence must hold
};

const ProblemCase problem_cases[] = {
    {Rules::console, 1252, "C:\\my \"prog\".exe", {"a"}, -1, "quoted program path"},
    {Rules::console, 1252, "\"prog", {}, -1, "begins with a double quote"},
    {Rules::console, 932, "ab{81}", {"x"}, -1, "two-byte"},
    {Rules::console, 932, "a b{81}", {"x"}, -1, "two-byte"},
    {Rules::console, 1252, "p", {"a", "b{00}c"}, 1, "zero byte"},
    {Rules::console, 1252, "p{00}", {}, -1, "zero byte"},
    {Rules::console, 932, "p", {"x", "{81}", "y"}, 1, "two-byte"},
    {Rules::console, 932, "p", {"a b{81}", "y"}, 0, "two-byte"},
    {Rules::dialog, 1252, "p", {"a", ""}, 1, "empty"},
    {Rules::dialog, 1252, "p", {"a", "b", "c\"d"}, 2, "double quote"},
    {Rules::dialog, 1252, "p", {"\"", ""}, 0, "double quote"},
    {Rules::dialog, 1252, "", {"x"}, -1, "program name"},
    {Rules::dialog, 1252, "\"\"", {"x"}, -1, "nothing but double quotes"},
    {Rules::dialog, 1252, "\"", {"x"}, -1, "nothing but double quotes"},
    {Rules::dialog, 1252, "p{00}", {}, -1, "zero byte"},
    {Rules::dialog, 1252, "p", {"{00}"}, 0, "zero byte"},
    {Rules::dialog, 932, "p", {"{81}", "y"}, 0, "two-byte"},
};

TEST_F(Quote, ListsTheRulesCannotExpressNameTheFirstOffender) {
    for (const ProblemCase& row : problem_cases) {
        SCOPED_TRACE(row.path + " " + std::to_string(row.element));
        round_trip::use_code_page(row.code_page);
        const round_trip::Quoted quoted =
            round_trip::quote(row.rules, from_notation(row.path), all_from_notation(row.arguments));
        EXPECT_FALSE(quoted.made) << quoted.line;
        EXPECT_EQ(quoted.element, row.element);
        EXPECT_NE(quoted.reason.find(row.reason_part), std::string::npos) << quoted.reason;
    }
}

// A line may be as long as a process's command line can be, and not a byte longer.
TEST_F(Quote, LinesStopAtTheLongestCommandLine) {
    round_trip::use_code_page(1252);
    for (const Rules rules : {Rules::console, Rules::dialog}) {
        const std::string fits(longest_command_line - 2, 'a');
        const round_trip::Quoted made = round_trip::quote(rules, "p", {fits});
        ASSERT_TRUE(made.made);
        EXPECT_EQ(made.line.size(), longest_command_line);
        const round_trip::Quoted too_long = round_trip::quote(rules, "p", {"x", fits});
        EXPECT_FALSE(too_long.made);
        EXPECT_EQ(too_long.element, 1);
        const round_trip::Quoted long_path = round_trip::quote(rules, std::string(longest_command_line + 1, 'p'), {});
        EXPECT_FALSE(long_path.made);
        EXPECT_EQ(long_path.element, program_path_index);
    }
}

// Every string of up to length bytes over alphabet.
Strings all_strings(const std::string& alphabet, std::size_t length) {
    Strings all{""};
    for (std::size_t begin = 0; all.back().size() < length;) {
        const std::size_t end = all.size();
        for (std::size_t i = begin; i < end; ++i)
            for (const char byte : alphabet) all.push_back(all[i] + byte);
        begin = end;
    }
    return all;
}

bool lone_lead_byte_at_end(const std::string& text) {
    const ByteString bytes{text.data(), static_cast<std::uint32_t>(text.size())};
    return ends_in_lone_lead_byte(bytes, platform_double::code_page.lead_bytes);
}

struct SearchCase {
    Rules rules;
    std::uint32_t code_page;
    std::string alphabet;       // every byte that has a meaning to the rules, and a letter
    std::size_t argument_length;
    std::size_t line_length;    // candidates searched: every string of up to this many bytes
};

const SearchCase search_cases[] = {
    {Rules::console, 1252, "a \"\\", 5, 9},
    {Rules::console, 932, "a \"\\\x81", 4, 8},
    {Rules::dialog, 1252, "a \"\x01", 4, 8},
    {Rules::dialog, 932, "a \"\x01\x81", 3, 7},
};

// For every short argument, the quoting gives a line no longer than the shortest one that a search of
// every candidate finds: after "p ", a candidate gives the argument when the rules cut the line into
// p and it, and it can be followed by more when "p candidate x" gives p, it and x as well. An
// argument ending in a lone lead byte can only end the line, so it needs only the first. And where the
// dialog rules refuse an argument, no candidate gives it.
TEST_F(Quote, EveryShortArgumentIsWrittenAsShortlyAsTheRulesAllow) {
    for (const SearchCase& row : search_cases) {
        SCOPED_TRACE(std::string(row.rules == Rules::console ? "console " : "dialog ") + std::to_string(row.code_page));
        round_trip::use_code_page(row.code_page);
        std::map<std::string, std::size_t> shortest_ending;   // by argument: the shortest that ends the line
        std::map<std::string, std::size_t> shortest_followed; // ... and the shortest that more may follow
        for (const std::string& candidate : all_strings(row.alphabet, row.line_length)) {
            const Strings alone = round_trip::cut(row.rules, "p " + candidate);
            if (alone.size() != 2 || alone[0] != "p") continue;
            shortest_ending.emplace(alone[1], candidate.size());
            if (round_trip::cut(row.rules, "p " + candidate + " x") == Strings{"p", alone[1], "x"})
                shortest_followed.emplace(alone[1], candidate.size());
        }
        std::size_t compared = 0;
        for (const std::string& argument : all_strings(row.alphabet, row.argument_length)) {
            SCOPED_TRACE(argument);
            const round_trip::Quoted quoted = round_trip::quote(row.rules, "p", {argument});
            const bool lone = lone_lead_byte_at_end(argument);
            const auto& shortest = lone ? shortest_ending : shortest_followed;
            const auto found = shortest.find(argument);
            if (!quoted.made) {
                EXPECT_EQ(shortest_ending.count(argument), 0U) << "the rules can express it";
                ++compared;
                continue;
            }
            const std::size_t length = quoted.line.size() - 2;
            ASSERT_TRUE(length <= row.line_length || found == shortest.end()) << quoted.line;
            if (found == shortest.end()) continue;
            ++compared;
            EXPECT_EQ(length, found->second) << quoted.line;
            EXPECT_EQ(round_trip::cut(row.rules, quoted.line), (Strings{"p", argument}));
            if (!lone) {
                const round_trip::Quoted followed = round_trip::quote(row.rules, "p", {argument, "x"});
                EXPECT_EQ(followed.line, quoted.line + " x");
            }
        }
        // Nearly every argument is compared: only those whose line the search does not reach are not.
        EXPECT_GT(compared, all_strings(row.alphabet, row.argument_length).size() / 2);
    }
}

// quote_room's promise, element by element, for every short element of the bytes that cost the most
// (quotes and backslashes, doubled and escaped; separators, which need quotes): written as an argument,
// as the path alone and as the path before an argument, no element takes more than twice its bytes and
// three more, the space before it included.
TEST_F(Quote, NoElementTakesMoreRoomThanQuoteRoomGivesIt) {
    for (const SearchCase& row : search_cases) {
        SCOPED_TRACE(std::string(row.rules == Rules::console ? "console " : "dialog ") + std::to_string(row.code_page));
        round_trip::use_code_page(row.code_page);
        std::size_t largest = 0;   // the most that any element took beyond its own bytes
        for (const std::string& text : all_strings(row.alphabet, row.argument_length + 1)) {
            SCOPED_TRACE(text);
            // What quote_room gives the element, as a path with nothing after it.
            const std::size_t room = quote_room({{text.data(), static_cast<std::uint32_t>(text.size())}, nullptr, 0, nullptr});
            const round_trip::Quoted argument = round_trip::quote(row.rules, "p", {text});
            const round_trip::Quoted path = round_trip::quote(row.rules, text, {});
            const round_trip::Quoted path_first = round_trip::quote(row.rules, text, {"x"});
            for (const auto& [quoted, others] : {std::pair{&argument, 1U}, std::pair{&path, 0U}, std::pair{&path_first, 2U}}) {
                if (!quoted->made) continue;
                const std::size_t taken = quoted->line.size() - others;
                EXPECT_LE(taken, room) << quoted->line;
                largest = std::max(largest, taken - text.size());
            }
        }
        // Some element takes more than three bytes beyond its own: the doubling is needed.
        EXPECT_GT(largest, 3U);
    }
}

}  // namespace

namespace {

// A line written into less room than it takes: the walk writes the bytes that fit, exactly those of
// the whole line, nothing past the room, and says how long the whole line is.
TEST_F(Quote, ALineIntoLessRoomGetsItsFirstBytesAndItsWholeLength) {
    const std::string path = "C:\\a b\\p.exe";
    const platform::LeadByteFlags lead = platform::lead_bytes_of(1252);
    // The dialog rules can write neither a double quote nor an empty parameter.
    const std::vector<std::pair<QuoteResult (*)(const QuoteList&, char*, std::uint32_t), Strings>> cases = {
        {quote_console, {"a b", "x\"y", "C:\\my dir\\", "", "\\\\\"", "tab\there"}},
        {quote_dialog, {"a b", "C:\\my dir\\", "tab\there", "x"}},
    };
    for (const auto& [quote_by, arguments] : cases) {
        std::vector<ByteString> list_arguments;
        for (const std::string& argument : arguments)
            list_arguments.push_back({argument.data(), static_cast<std::uint32_t>(argument.size())});
        const QuoteList list{{path.data(), static_cast<std::uint32_t>(path.size())}, list_arguments.data(),
                             static_cast<std::uint32_t>(list_arguments.size()), lead.flags};
        const QuoteResult measured = quote_by(list, nullptr, 0);
        ASSERT_EQ(measured.reason, nullptr);
        std::string whole(measured.length, '\0');
        ASSERT_EQ(quote_by(list, whole.data(), measured.length).length, measured.length);
        for (std::uint32_t room = 0; room <= measured.length; ++room) {
            std::string written(measured.length + 1, '#');
            EXPECT_EQ(quote_by(list, written.data(), room).length, measured.length) << "room " << room;
            EXPECT_EQ(written, whole.substr(0, room) + std::string(measured.length + 1 - room, '#')) << "room " << room;
        }
    }
}

}  // namespace
