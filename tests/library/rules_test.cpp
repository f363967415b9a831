// The C++ package's three calls: tables of known results, the programs' own splitting of random lines
// and the quoting's round trip through split, the refusals, and calls from several threads at once.
#include <orvanel/rules.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/known_code_pages.h"
#include "tests/byte_notation.h"
#include "tests/explained_split.h"

namespace {

using Strings = std::vector<std::string>;
using orvanel::Rules;

const char* name_of(Rules rules) { return rules == Rules::console ? "console" : "dialog"; }

orvanel::Options options_of(Rules rules, unsigned code_page = 1252, std::string module_name = {}) {
    orvanel::Options options;
    options.rules = rules;
    options.code_page = code_page;
    options.module_name = std::move(module_name);
    return options;
}

// All bytes in {hh} notation.
Strings from_notations(const Strings& notations) {
    Strings bytes;
    for (const std::string& notation : notations) bytes.push_back(from_notation(notation));
    return bytes;
}

struct SplitRow {
    Rules rules;
    unsigned code_page;
    const char* module_name;
    const char* line;   // in {hh} notation
    Strings elements;   // in {hh} notation
};

TEST(OrvanelSplit, CutsLinesAsTheProgramsDo) {
    const std::vector<SplitRow> rows = {
        {Rules::console, 1252, "", "p a\\\"b c", {"p", "a\"b", "c"}},
        {Rules::console, 1252, "", "\"C:\\my files\\a.txt\" /x c\\\"d", {"C:\\my files\\a.txt", "/x", "c\"d"}},
        // An even run of backslashes before a quote is halved and the quote opens a stretch.
        {Rules::console, 1252, "", "p a\\\\\\\\\"b c\"", {"p", "a\\\\b c"}},
        // Two quotes inside a stretch close it and leave one.
        {Rules::console, 1252, "", "p \"a \"\"b\"", {"p", "a \"b"}},
        {Rules::console, 1252, "", "p\ta\t\tb", {"p", "a", "b"}},
        // The empty line: module_name is cut in its place, argcon's own path by default.
        {Rules::console, 1252, "C:\\x.exe", "", {"C:\\x.exe"}},
        {Rules::console, 1252, "", "", {"C:\\Program", "Files\\Orvanel\\argcon.exe"}},
        // A lead byte takes the quote after it into its character; 1252 and 65001 have no lead bytes.
        {Rules::console, 932, "", "p {81}\"a b", {"p", "{81}\"a", "b"}},
        {Rules::console, 1252, "", "p {81}\"a b", {"p", "{81}a b"}},
        {Rules::console, 65001, "", "p {E3}\"a b", {"p", "{E3}a b"}},
        {Rules::console, 932, "", "p a{81}", {"p", "a{81}"}},
        {Rules::dialog, 1252, "", "p a\\\"b c", {"p", "a\\b c"}},
        // A lone pair of quotes yields nothing; a last quote ends the list.
        {Rules::dialog, 1252, "", "\"a b\" \"\" c", {"a b", "c"}},
        {Rules::dialog, 1252, "", "p a \"", {"p", "a"}},
        {Rules::dialog, 1252, "", "p a{01}b{7F}", {"p", "a", "b{7F}"}},
        {Rules::dialog, 1252, "", "p \"\"a\"\"", {"p", "a"}},
        {Rules::dialog, 932, "", "p {81}\"a b", {"p", "{81}\"a", "b"}},
        // Of a path longer than its 260-byte buffer holds with the NUL, argcon keeps the first 259 bytes:
        // here up to the x. of x.exe.
        {Rules::console, 1252, "C:\\" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
                               "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
                               "ccccccccccccccccccccccccccccccccccccccccccccccccccccc x.exe", "",
         {"C:\\" "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
          "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb"
          "ccccccccccccccccccccccccccccccccccccccccccccccccccccc", "x."}},
        // The dialog rules walk the line as it is, the empty one too.
        {Rules::dialog, 1252, "C:\\x.exe", "", {""}},
    };
    for (const SplitRow& row : rows) {
        const std::string line = from_notation(row.line);
        EXPECT_EQ(orvanel::split(line, options_of(row.rules, row.code_page, row.module_name)), from_notations(row.elements))
            << name_of(row.rules) << " rules, code page " << row.code_page << ": " << row.line;
    }
    EXPECT_EQ(orvanel::split("p a\\\"b c"), (Strings{"p", "a\"b", "c"})) << "the default options: console rules, 1252";
}

// A random line of the bytes that matter to either rule set, lead bytes of every code page included.
std::string random_line(std::mt19937& random) {
    static const char alphabet[] = {'a', 'b', ' ', '\t', '"', '"', '\\', '\\', '\x01', '\x81', '\xE3', '\x9F', '\xD8'};
    std::string line(random() % 24, 'a');
    for (char& byte : line) byte = alphabet[random() % sizeof alphabet];
    return line;
}

// split and explain agree with the programs' own splitting (argcon's split_command_line, argbox's
// next_param over the test double) on random lines in every code page.
TEST(OrvanelSplit, GivesTheProgramsOwnElementsAndTheExplanations) {
    std::mt19937 random(23);
    for (const platform::KnownCodePage& page : platform::known_code_pages) {
        use_lead_bytes(platform::lead_bytes_of(page.id).flags);
        for (int round = 0; round < 2000; ++round) {
            const std::string line = random_line(random);
            const std::string text = line.empty() ? "C:\\m.exe" : line;
            for (const Rules rules : {Rules::console, Rules::dialog}) {
                const orvanel::Options options = options_of(rules, page.id, "C:\\m.exe");
                const Strings elements = orvanel::split(line, options);
                const Strings programs = rules == Rules::console ? argcon_elements(text) : argbox_elements(line);
                ASSERT_EQ(elements, programs) << name_of(rules) << ", code page " << page.id << ": " << line;
                const orvanel::Explained explained = orvanel::explain(line, options);
                ASSERT_EQ(explained.elements, elements) << name_of(rules) << ", code page " << page.id << ": " << line;
                ASSERT_EQ(explained.text, rules == Rules::console ? text : line);
                // The bytes copied into each element, in order, are the element.
                Strings copied(elements.size());
                ASSERT_EQ(explained.bytes.size(), explained.text.size());
                for (std::size_t index = 0; index < explained.bytes.size(); ++index) {
                    const orvanel::ExplainedByte& byte = explained.bytes[index];
                    ASSERT_FALSE(byte.role.empty());
                    ASSERT_FALSE(byte.sentence.empty());
                    if (byte.copied) copied.at(static_cast<std::size_t>(byte.element)) += explained.text[index];
                }
                ASSERT_EQ(copied, elements) << name_of(rules) << ", code page " << page.id << ": " << line;
            }
        }
    }
}

struct QuoteRow {
    Rules rules;
    unsigned code_page;
    const char* module_name;
    Strings arguments;    // in {hh} notation
    bool ok;
    const char* line;     // ok: the line
    int argument;         // not ok
    const char* reason;   // not ok
};

TEST(OrvanelQuote, WritesTheLineOrSaysWhichArgumentCannotBeWritten) {
    const std::vector<QuoteRow> rows = {
        {Rules::console, 1252, "C:\\x.exe", {"a b", "x\"y", "C:\\my dir\\", ""}, true,
         "C:\\x.exe \"a b\" x\\\"y \"C:\\my dir\"\\ \"\"", 0, ""},
        {Rules::console, 1252, "", {}, true, "\"C:\\Program Files\\Orvanel\\argcon.exe\"", 0, ""},
        {Rules::dialog, 1252, "", {"a b", "c"}, true, "\"C:\\Program Files\\Orvanel\\argbox.exe\" \"a b\" c", 0, ""},
        {Rules::dialog, 1252, "p", {"a", "x\"y"}, false, "", 1, "it holds a double quote, which the dialog rules always remove"},
        {Rules::dialog, 1252, "p", {"a", ""}, false, "", 1,
         "it is empty, and the dialog rules end the list at an empty parameter"},
        {Rules::console, 1252, "C:\\a b\"c.exe", {"a"}, false, "", -1,
         "it holds a space or a tab, so it must be quoted, and a quoted program path ends at its first double quote"},
        {Rules::console, 1252, "p", {std::string(32765, 'a')}, true, "", 0, ""},
        {Rules::console, 1252, "p", {std::string(32766, 'a')}, false, "", 0, "the command line would be longer than 32767 bytes"},
        {Rules::console, 932, "p", {"a{81}", "b"}, false, "", 0,
         "it ends in the first byte of a two-byte character, which would take the next byte of the line along"},
        {Rules::console, 1252, "p", {"a{81}", "b"}, true, "p a{81} b", 0, ""},
    };
    for (const QuoteRow& row : rows) {
        const orvanel::Quoted quoted =
            orvanel::quote(from_notations(row.arguments), options_of(row.rules, row.code_page, row.module_name));
        const std::string where = std::string(name_of(row.rules)) + " rules, code page " + std::to_string(row.code_page);
        ASSERT_EQ(quoted.ok, row.ok) << where << ": " << quoted.reason;
        if (row.ok) {
            if (row.line[0] != '\0') {
                EXPECT_EQ(quoted.line, from_notation(row.line)) << where;
            }
            EXPECT_EQ(orvanel::split(quoted.line, options_of(row.rules, row.code_page)),
                      [&] {
                          Strings elements = from_notations(row.arguments);
                          const std::string path = row.module_name[0] != '\0' ? row.module_name
                                                   : row.rules == Rules::console ? "C:\\Program Files\\Orvanel\\argcon.exe"
                                                                                 : "C:\\Program Files\\Orvanel\\argbox.exe";
                          elements.insert(elements.begin(), path);
                          return elements;
                      }())
                << where << ": " << quoted.line.substr(0, 80);
        } else {
            EXPECT_EQ(quoted.argument, row.argument) << where;
            EXPECT_EQ(quoted.reason, row.reason) << where;
            EXPECT_EQ(quoted.line, "") << where;
        }
    }
}

// Random lists quoted and cut back by split give the path and the arguments, or a reason; under the
// dialog rules the path holds no quote, so that the name the rules read is the path itself (but for
// the space that a lone lead byte at its end takes along).
TEST(OrvanelQuote, RandomListsComeBackThroughSplit) {
    std::mt19937 random(1361);
    int written = 0;
    for (const platform::KnownCodePage& page : platform::known_code_pages) {
        for (int round = 0; round < 1500; ++round) {
            for (const Rules rules : {Rules::console, Rules::dialog}) {
                std::string path = random_line(random);
                if (rules == Rules::dialog) std::erase(path, '"');
                if (path.empty()) path = "p";
                Strings arguments(random() % 5);
                for (std::string& argument : arguments) argument = random_line(random).substr(0, random() % 8);
                const orvanel::Options options = options_of(rules, page.id, path);
                const orvanel::Quoted quoted = orvanel::quote(arguments, options);
                if (!quoted.ok) {
                    ASSERT_FALSE(quoted.reason.empty());
                    ASSERT_TRUE(quoted.argument >= -1 && quoted.argument < static_cast<int>(arguments.size()));
                    continue;
                }
                ++written;
                Strings elements = orvanel::split(quoted.line, options);
                ASSERT_FALSE(elements.empty());
                // argbox never shows element 0, and a path that ends in a lone lead byte takes the
                // space after it into its last character there.
                if (rules == Rules::dialog && elements[0] == path + ' ') elements[0] = path;
                arguments.insert(arguments.begin(), path);
                ASSERT_EQ(elements, arguments) << name_of(rules) << ", code page " << page.id << ": " << quoted.line;
            }
        }
    }
    EXPECT_GT(written, 5000) << "a third of the random lists at least can be written";
}

struct ExplainedRow {
    Rules rules;
    const char* line;
    Strings elements;
    // One per byte: element, copied, role.
    std::vector<std::tuple<int, bool, const char*>> bytes;
};

TEST(OrvanelExplain, NamesEachBytesElementCopyAndRole) {
    const std::vector<ExplainedRow> rows = {
        {Rules::console, "p \"a b\"\\\"", {"p", "a b\""},
         {{0, true, "program-name"}, {-1, false, "separator"}, {1, false, "quote-opens"}, {1, true, "ordinary"},
          {1, true, "separator-quoted"}, {1, true, "ordinary"}, {1, false, "quote-closes"},
          {1, false, "backslash-dropped"}, {1, true, "quote-escaped"}}},
        {Rules::dialog, "p \"\" x \"", {"p", "x"},
         {{0, true, "program-name"}, {-1, false, "separator"}, {-1, false, "quote-pair-skipped"},
          {-1, false, "quote-pair-skipped"}, {-1, false, "separator"}, {1, true, "ordinary"}, {-1, false, "separator"},
          {-1, false, "quote-last"}}},
    };
    for (const ExplainedRow& row : rows) {
        const orvanel::Explained explained = orvanel::explain(row.line, options_of(row.rules, 1252, "C:\\p.exe"));
        EXPECT_EQ(explained.text, row.line);
        EXPECT_EQ(explained.elements, row.elements);
        ASSERT_EQ(explained.bytes.size(), row.bytes.size()) << row.line;
        for (std::size_t index = 0; index < row.bytes.size(); ++index) {
            const auto& [element, copied, role] = row.bytes[index];
            EXPECT_EQ(explained.bytes[index].element, element) << row.line << " byte " << index;
            EXPECT_EQ(explained.bytes[index].copied, copied) << row.line << " byte " << index;
            EXPECT_EQ(explained.bytes[index].role, role) << row.line << " byte " << index;
        }
    }
    // The sentence the page's API documents for the backslash of the first row.
    EXPECT_EQ(orvanel::explain("p \"a b\"\\\"").bytes[7].sentence,
              "the one backslash before a quote, dropped: 1 becomes 0, and the quote is copied as a quote");
    // The console rules explain module_name, or argcon's own path, in place of the empty line.
    EXPECT_EQ(orvanel::explain("", options_of(Rules::console, 1252, "C:\\p.exe")).text, "C:\\p.exe");
    EXPECT_EQ(orvanel::explain("").text, "C:\\Program Files\\Orvanel\\argcon.exe");
    EXPECT_EQ(orvanel::explain("", options_of(Rules::dialog)).text, "");
}

struct Refusal {
    std::function<void()> call;
    const char* message;
};

TEST(OrvanelRefusals, BadInputThrowsInvalidArgumentNamingTheFault) {
    using namespace std::string_literals;
    const std::string zero_byte = ": its bytes must be 1-255, a 0 would end it";
    const std::string pages = "one of 932, 936, 949, 950, 1361, 65001, 1252, not ";
    const std::vector<Refusal> refusals = {
        {[] { orvanel::split("a\0b"s); }, "orvanel::split: line holds a 0 byte at index 1"},
        {[] { orvanel::explain("\0"s, options_of(Rules::dialog)); }, "orvanel::explain: line holds a 0 byte at index 0"},
        {[] { orvanel::split(std::string(32768, 'a')); },
         "orvanel::split: line is 32768 bytes: a Windows command line holds at most 32767"},
        {[] { orvanel::explain(std::string(40000, 'a'), options_of(Rules::dialog)); },
         "orvanel::explain: line is 40000 bytes: a Windows command line holds at most 32767"},
        {[] { orvanel::split("a", options_of(Rules::console, 1234)); }, "orvanel::split: code_page must be "},
        {[] { orvanel::quote({"a"}, options_of(Rules::dialog, 0)); }, "orvanel::quote: code_page must be "},
        {[] { orvanel::explain("a", options_of(Rules::console, 1250)); }, "orvanel::explain: code_page must be "},
        {[] { orvanel::explain("", options_of(Rules::console, 1252, "C:\\a\0b"s)); },
         "orvanel::explain: module_name holds a 0 byte at index 4"},
        {[] { orvanel::split("a", options_of(Rules::console, 1252, std::string(32768, 'm'))); },
         "orvanel::split: module_name is 32768 bytes: a Windows program path holds at most 32767"},
        {[] { orvanel::quote({}, options_of(Rules::dialog, 1252, std::string(40000, 'm'))); },
         "orvanel::quote: module_name is 40000 bytes: a Windows program path holds at most 32767"},
        {[] { orvanel::quote({"a", "b\0"s}); }, "orvanel::quote: arguments[1] holds a 0 byte at index 1"},
        // After an argument that cannot be written, a 0 byte is still bad input.
        {[] { orvanel::quote({"x\"y", "b\0"s}, options_of(Rules::dialog)); }, "orvanel::quote: arguments[1] holds a 0 byte at index 1"},
        {[] { orvanel::quote({"a"}, options_of(Rules::dialog, 1252, "\"\"\0"s)); }, "orvanel::quote: module_name holds a 0 byte at index 2"},
        {[] { orvanel::quote({}, options_of(Rules::dialog, 1252, "\0"s)); }, "orvanel::quote: module_name holds a 0 byte at index 0"},
        {[] { orvanel::split("a", options_of(static_cast<Rules>(7))); },
         "orvanel::split: rules must be Rules::console or Rules::dialog, not 7"},
    };
    for (const Refusal& refusal : refusals) {
        std::string expected = refusal.message;
        if (expected.find(" 0 byte ") != std::string::npos) expected += zero_byte;
        if (expected.ends_with("code_page must be ")) expected += pages;
        try {
            refusal.call();
            ADD_FAILURE() << "no exception for: " << expected;
        } catch (const std::invalid_argument& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(expected)) << error.what() << "\nnot\n" << expected;
        }
    }
    // The numbers of the code pages in their messages.
    for (const auto& [call, code_page] : {std::pair<const char*, unsigned>{"split", 1234}, {"quote", 0}, {"explain", 1250}})
        for (const Refusal& refusal : refusals)
            if (std::string(refusal.message) == std::string("orvanel::") + call + ": code_page must be ") {
                try {
                    refusal.call();
                } catch (const std::invalid_argument& error) {
                    EXPECT_EQ(error.what(), std::string("orvanel::") + call + ": code_page must be " + pages + std::to_string(code_page));
                }
            }
    // At the limits: no refusal.
    EXPECT_EQ(orvanel::split(std::string(32767, 'a')).size(), 1u);
    EXPECT_EQ(orvanel::split("a", options_of(Rules::console, 1252, std::string(32767, 'm'))).size(), 1u);
    EXPECT_EQ(orvanel::explain("", options_of(Rules::console, 1252, std::string(32767, 'm'))).text, std::string(259, 'm'));
    EXPECT_FALSE(orvanel::quote({std::string(40000, 'a')}).ok) << "a list too long for a line is no refusal";
}

// Every call from several threads at once gives what it gives in one.
TEST(OrvanelThreads, CallsFromSeveralThreadsGiveWhatOneThreadGives) {
    struct Call {
        std::function<std::string()> result;
    };
    // Each result as one string of its parts.
    const auto joined = [](const Strings& parts) {
        std::string all;
        for (const std::string& part : parts) all += part + '\x01';
        return all;
    };
    std::vector<Call> calls;
    std::mt19937 random(950);
    for (int index = 0; index < 120; ++index) {
        const unsigned code_page = platform::known_code_pages[index % 7].id;
        const Rules rules = index % 2 == 0 ? Rules::console : Rules::dialog;
        const std::string line = random_line(random) + random_line(random);
        const Strings arguments = {random_line(random), random_line(random), random_line(random)};
        const orvanel::Options options = options_of(rules, code_page, index % 3 == 0 ? "C:\\a b.exe" : "");
        calls.push_back({[=] { return joined(orvanel::split(line, options)); }});
        calls.push_back({[=] {
            const orvanel::Quoted quoted = orvanel::quote(arguments, options);
            return quoted.ok ? quoted.line : std::to_string(quoted.argument) + quoted.reason;
        }});
        calls.push_back({[=, &joined] {
            const orvanel::Explained explained = orvanel::explain(line, options);
            std::string all = explained.text + '\x02' + joined(explained.elements);
            for (const orvanel::ExplainedByte& byte : explained.bytes)
                all += std::to_string(byte.element) + (byte.copied ? "+" : "-") + byte.role + byte.sentence + '\x01';
            return all;
        }});
    }
    Strings one_thread;
    for (const Call& call : calls) one_thread.push_back(call.result());

    constexpr int thread_count = 8;
    std::vector<Strings> results(thread_count);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < thread_count; ++thread) {
        threads.emplace_back([&, thread] {
            // Each thread walks the table from its own place, so that different calls meet.
            for (int round = 0; round < 20; ++round)
                for (std::size_t step = 0; step < calls.size(); ++step) {
                    const std::size_t index = (step + static_cast<std::size_t>(thread) * 37) % calls.size();
                    const std::string result = calls[index].result();
                    if (result != one_thread[index]) results[static_cast<std::size_t>(thread)].push_back(std::to_string(index));
                }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int thread = 0; thread < thread_count; ++thread)
        EXPECT_EQ(results[static_cast<std::size_t>(thread)], Strings{}) << "thread " << thread << ": the calls that differed";
}

}  // namespace
