// The explanation of a line: each byte's element, copy and role under both rule sets, and the
// explanation held to the programs' own splitting.
#include "explain/explain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/known_code_pages.h"
#include "tests/byte_notation.h"
#include "tests/explained_split.h"

namespace {

// One letter per role, so that a table row shows a line's roles under its bytes.
char letter_of(ByteRole role) {
    constexpr char letters[byte_role_count + 1] = "PQ_sOLTl()DdeKXbpz";
    return letters[role];
}

// One character per byte's element: '-' for none, '0'... for the elements (all rows have fewer than 10).
char element_letter(std::int32_t element) { return element < 0 ? '-' : static_cast<char>('0' + element); }

struct Explained {
    Elements elements;
    std::string roles;    // letter_of each byte's role
    std::string places;   // element_letter of each byte's element
    Elements copied;      // the bytes marked copied into each element, in order
};

Explained explained(RuleSet rules, const std::string& text, std::uint32_t code_page) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    const ExplainedText made(rules, text, lead.flags);
    const Explanation& explanation = made.explanation;
    EXPECT_EQ(explanation.length, text.size());
    EXPECT_EQ(explanation.elements.elements[explanation.elements.count], nullptr);
    Explained result{explained_elements(explanation), "", "", copied_elements(explanation)};
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        EXPECT_EQ(explanation.bytes[index].byte, static_cast<std::uint8_t>(text[index])) << "byte " << index;
        result.roles += letter_of(explanation.bytes[index].role);
        result.places += element_letter(explanation.bytes[index].element);
    }
    return result;
}

struct Row {
    const char* text;          // in {hh} notation
    std::uint32_t code_page;
    const char* roles;         // letter_of each byte's role
    const char* places;        // element_letter of each byte's element
    Elements elements;
};

void check_rows(RuleSet rules, const std::vector<Row>& rows) {
    for (const Row& row : rows) {
        const std::string text = from_notation(row.text);
        SCOPED_TRACE(std::string(row.text) + " under " + std::to_string(row.code_page));
        const Explained result = explained(rules, text, row.code_page);
        EXPECT_EQ(result.roles, row.roles);
        EXPECT_EQ(result.places, row.places);
        EXPECT_EQ(result.elements, row.elements);
        EXPECT_EQ(result.copied, row.elements) << "the copied bytes are the elements";
    }
}

// Letters: P program name, Q quote around it, _ separator, s separator in a stretch, O ordinary,
// L lead byte, T second byte, l lone lead byte, ( opens, ) closes, D first of "" in a stretch, d its
// second, e quote after an odd run, K backslash kept, X backslash dropped, b backslash before no quote,
// p skipped pair, z last quote.
TEST(ExplainConsole, RolesOfEachByte) {
    check_rows(kind_console_rules, {
        {"prog a b", 1252, "PPPP_O_O", "0000-1-2", {"prog", "a", "b"}},
        {"\"C:\\my p\" x", 1252, "QPPPPPPPQ_O", "000000000-1", {"C:\\my p", "x"}},
        {"\"p\"x", 1252, "QPQO", "0001", {"p", "x"}},
        {"\"pr\\\"og\" a", 1252, "QPPPQOO(sO", "0000011111", {"pr\\", "og a"}},
        {"p\"a b\"", 1252, "PPP_O(", "000-11", {"p\"a", "b"}},
        {"   ", 1252, "___", "---", {""}},
        {"p  a \t b\t", 1252, "P__O___O_", "0--1---2-", {"p", "a", "b"}},
        {"p \"a\tb\"", 1252, "P_(OsO)", "0-11111", {"p", "a\tb"}},
        {"p \"\" \"\"", 1252, "P_()_()", "0-11-22", {"p", "", ""}},
        {"p \"a\"\"b\" c", 1252, "P_(ODdO(sO", "0-11111111", {"p", "a\"b c"}},
        {"p \"\"\"\"\"\"", 1252, "P_(Dd(Dd", "0-111111", {"p", "\"\""}},
        {"p a\\\"b", 1252, "P_OXeO", "0-1111", {"p", "a\"b"}},
        {"p a\\\\\\\"b", 1252, "P_OKXXeO", "0-111111", {"p", "a\\\"b"}},
        {"p a\\\\\"b c\"", 1252, "P_OKX(OsO)", "0-11111111", {"p", "a\\b c"}},
        {"p a\\\\\\\\\"b\"", 1252, "P_OKKXX(O)", "0-11111111", {"p", "a\\\\b"}},
        {"p \"a\\\\\" b", 1252, "P_(OKX)_O", "0-11111-2", {"p", "a\\", "b"}},
        {"p \"a\\\\\"\"b", 1252, "P_(OKXDdO", "0-1111111", {"p", "a\\\"b"}},
        {"p a\\ b\\\\", 1252, "P_Ob_Obb", "0-11-222", {"p", "a\\", "b\\\\"}},
        {"p \\\\s\\x", 1252, "P_bbObO", "0-11111", {"p", "\\\\s\\x"}},
        {"p {01} {0A}", 1252, "P_O_O", "0-1-2", {"p", "\x01", "\x0A"}},
    });
}

TEST(ExplainConsole, TwoByteCharactersUnder932) {
    check_rows(kind_console_rules, {
        // The second byte 0x5C is no backslash, so the quote after it opens a stretch.
        {"p {81}\\\"a b\"", 932, "P_LT(OsO)", "0-1111111", {"p", "\x81\\a b"}},
        // Under a single-byte code page the same bytes hold an escaped quote.
        {"p {81}\\\"a b\"", 1252, "P_OXeO_O(", "0-1111-22", {"p", "\x81\"a", "b"}},
        {"p {81}\"a b\"", 932, "P_LTO_O(", "0-111-22", {"p", "\x81\"a", "b"}},
        {"p a{81}\\\\\"b c\"", 932, "P_OLTXeO_O(", "0-111111-22", {"p", "a\x81\\\"b", "c"}},
        {"pr{81} og x", 932, "PPLTPP_O", "000000-1", {"pr\x81 og", "x"}},
        {"\"pr{81}\"og\" x", 932, "QPPLTPPQ_O", "00000000-1", {"pr\x81\"og", "x"}},
        {"p {81}", 932, "P_l", "0-1", {"p", "\x81"}},
        {"p{81}", 932, "Pl", "00", {"p\x81"}},
        // Under 65001 no byte is a lead byte: the bytes of a character are ordinary.
        {"p {E3}{81}{82}\"{E3}\"", 65001, "P_OOO(O)", "0-111111", {"p", "\xE3\x81\x82\xE3"}},
    });
}

TEST(ExplainDialog, RolesOfEachByte) {
    check_rows(kind_dialog_rules, {
        {"prog a b", 1252, "PPPP_O_O", "0000-1-2", {"prog", "a", "b"}},
        {"\"C:\\my p\" x", 1252, "(PPPPPsP)_O", "000000000-1", {"C:\\my p", "x"}},
        {"p \"a b\"c", 1252, "P_(OsO)O", "0-111111", {"p", "a bc"}},
        {"p x \"\" y", 1252, "P_O_pp_O", "0-1----2", {"p", "x", "y"}},
        {"p \"\"\"\"x", 1252, "P_ppppO", "0-----1", {"p", "x"}},
        {"p a\"\"b", 1252, "P_O()O", "0-1111", {"p", "ab"}},
        {"p \"\"\"x\"", 1252, "P_pp(O)", "0---111", {"p", "x"}},
        {"p a \"\"\" b", 1252, "P_O_pp(sO", "0-1---222", {"p", "a", " b"}},
        {"p a\\\"b", 1252, "P_OO(O", "0-1111", {"p", "a\\b"}},
        {"p a{09}b{0D}{0A}c{7F}", 1252, "P_O_O__OO", "0-1-2--33", {"p", "a", "b", "c\x7F"}},
        {"p \"a{01}b\"", 1252, "P_(OsO)", "0-11111", {"p", "a\x01" "b"}},
        {"p a \"", 1252, "P_O_z", "0-1--", {"p", "a"}},
        {"p \"\"", 1252, "P_pp", "0---", {"p"}},
        {"p \"", 1252, "P_z", "0--", {"p"}},
        {"\"", 1252, "(", "0", {""}},
        {"", 1252, "", "", {""}},
        {"\"\" p a", 1252, "pp_P_O", "---0-1", {"p", "a"}},
        {"{01}p a", 1252, "_P_O", "-0-1", {"p", "a"}},
    });
}

TEST(ExplainDialog, TwoByteCharactersUnder932) {
    check_rows(kind_dialog_rules, {
        // The quote after a lead byte is its second byte: the stretch stays open to the end.
        {"p \"a{81}\"b", 932, "P_(OLTO", "0-11111", {"p", "a\x81\"b"}},
        {"p a{81}", 932, "P_Ol", "0-11", {"p", "a\x81"}},
        {"p {81}{01}x", 932, "P_LTO", "0-111", {"p", "\x81\x01" "x"}},
        {"{81} x", 932, "LTP", "000", {"\x81 x"}},
        {"p {81}\"a b\"", 1252, "P_O(OsO)", "0-111111", {"p", "\x81" "a b"}},
        {"p {E3}{81}{82}", 65001, "P_OOO", "0-111", {"p", "\xE3\x81\x82"}},
    });
}

TEST(ExplainConsole, TheEmptyLineExplainsTheModuleFileName) {
    const std::string module = "C:\\Program Files\\x\\argcon.exe";
    const std::string text = split_text("", module.c_str());
    ASSERT_EQ(text, module);
    const Explained result = explained(kind_console_rules, text, 1252);
    EXPECT_EQ(result.elements, (Elements{"C:\\Program", "Files\\x\\argcon.exe"}));
    EXPECT_EQ(result.roles, "PPPPPPPPPP_OOOOObObOOOOOOOOOO");
    EXPECT_EQ(result.places, "0000000000-111111111111111111");
    // A line of its own is walked, not the module file name.
    EXPECT_EQ(split_text("p", module.c_str()), std::string("p"));
}

// The empty line with a program path near and past the 260 bytes of argcon's buffer, a space or a tab
// around the cut: the explanation walks exactly what argcon's own collect_arguments splits, and says
// how long the path was and how much of it was kept.
TEST(ExplainConsole, TheEmptyLineWalksWhatArgconKeepsOfItsPath) {
    struct PathRow {
        std::string path;
        std::uint32_t kept;
        Elements last_elements;  // argcon's last elements, element 0's end or the arguments after it
    };
    const std::string folder = "C:\\" + std::string(250, 'd');   // 253 bytes
    const PathRow rows[] = {
        {"C:\\t\\argcon.exe", 15, {"C:\\t\\argcon.exe"}},
        {folder + "\\a b\\x", 259, {"b\\x"}},                     // 259 bytes: all of it
        {folder + "\\a b\\xy", 259, {"b\\x"}},                    // 260: one byte too many
        {folder + "\\a b\\argcon", 259, {"b\\a"}},
        {folder + "\\a b\\a\t\"q r\"", 259, {"b\\a"}},          // the tab and the quotes left out
        {folder + "\\abcde f", 259, {folder + "\\abcde"}},         // the space is the first byte left out
        {folder + "\\\"" + std::string(400, 'q') + "\" z", 259, {folder + "\\\"qqqq"}},
        // Quoted: the closing quote is left out, so the name runs to the end of what is kept.
        {"\"" + folder + "\\p q r\" s", 259, {folder + "\\p q "}},
    };
    raw_command_line = "";
    process_heap = platform_double::private_heap;
    for (const PathRow& row : rows) {
        SCOPED_TRACE(std::to_string(row.path.size()) + " bytes, ending " + row.path.substr(row.path.size() - 15));
        const KeptPath kept = keep_program_path(row.path.c_str());
        EXPECT_EQ(kept.length, row.path.size());
        EXPECT_EQ(kept.kept, row.kept);
        EXPECT_EQ(std::string(kept.bytes), row.path.substr(0, row.kept));
        platform_double::process.module_file_name = row.path;
        collect_arguments();
        const Elements argcon(argument_list.elements, argument_list.elements + argument_list.count);
        platform::HeapFree(process_heap, argument_list.elements);
        const std::string walked = split_text("", kept.bytes);
        const ExplainedText made(kind_console_rules, walked, lead_byte_table);
        EXPECT_EQ(made.explanation.length, row.kept);
        EXPECT_EQ(explained_elements(made.explanation), argcon);
        EXPECT_EQ(copied_elements(made.explanation), argcon);
        if (!row.last_elements.empty()) {
            ASSERT_GE(argcon.size(), row.last_elements.size());
            EXPECT_EQ(Elements(argcon.end() - static_cast<std::ptrdiff_t>(row.last_elements.size()), argcon.end()),
                      row.last_elements);
        }
    }
}

// The sentence of the byte at index of text under rules.
std::string sentence_of(RuleSet rules, const std::string& text, std::uint32_t code_page, std::size_t index) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    const ExplainedText made(rules, text, lead.flags);
    char sentence[longest_sentence];
    const std::size_t length = write_sentence(rules, made.explanation.bytes[index], sentence);
    return std::string(sentence, length);
}

TEST(ExplainSentences, SayWhatTheByteBecameAndWhy) {
    struct SentenceRow {
        RuleSet rules;
        const char* text;
        std::uint32_t code_page;
        std::size_t index;
        const char* sentence;
    };
    const SentenceRow rows[] = {
        {kind_console_rules, "p a\\\\\\\\\"b\"", 1252, 4,
         "the 2nd of 4 backslashes before a quote, kept: 4 become 2, and the quote opens a quoted stretch"},
        {kind_console_rules, "p a\\\\\\\\\"b\"", 1252, 5,
         "the 3rd of 4 backslashes before a quote, dropped: 4 become 2, and the quote opens a quoted stretch"},
        {kind_console_rules, "p \"a\\\\\"", 1252, 5,
         "the 2nd of 2 backslashes before a quote, dropped: 2 become 1, and the quote closes the quoted stretch"},
        {kind_console_rules, "p \"a\\\\\"\"", 1252, 4,
         "the 1st of 2 backslashes before a quote, kept: 2 become 1, and the quote closes the quoted stretch and the quote after it is copied"},
        {kind_console_rules, "p \\\"", 1252, 2,
         "the one backslash before a quote, dropped: 1 becomes 0, and the quote is copied as a quote"},
        {kind_console_rules, "p \\\\\\\\\\\\\\\\\\\\\\\\\\\"", 1252, 12,
         "the 11th of 13 backslashes before a quote, dropped: 13 become 6, and the quote is copied as a quote"},
        {kind_console_rules, "p \\\\x", 1252, 3, "a backslash of a run before no quote: every one of them is copied as it is"},
        {kind_console_rules, "p \x81\\", 932, 3, "the second byte of a two-byte character: copied whatever it is; here 0x5C is no backslash"},
        {kind_console_rules, "p \x81\" a", 932, 3, "the second byte of a two-byte character: copied whatever it is; here 0x22 is no quote"},
        {kind_console_rules, "p \x81 a", 932, 3, "the second byte of a two-byte character: copied whatever it is; here 0x20 is no separator"},
        {kind_dialog_rules, "p \x81\x01", 932, 3, "the second byte of a two-byte character: copied whatever it is; here 0x01 is no separator"},
        {kind_dialog_rules, "p \x81\\", 932, 3, "the second byte of a two-byte character: copied whatever it is"},
        {kind_console_rules, "p \x01", 1252, 2, "an ordinary byte: copied as it is"},
        {kind_dialog_rules, "p \x01x", 1252, 2, "a separator between parameters (every control byte and the space): of no parameter"},
        {kind_dialog_rules, "p x \"\" y", 1252, 4, "one of a pair of quotes before a parameter: the pair is skipped and yields no parameter"},
        {kind_dialog_rules, "p x \"", 1252, 4,
         "a last quote with nothing after it: it opens an empty parameter, and the empty parameter ends them all"},
    };
    for (const SentenceRow& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(sentence_of(row.rules, row.text, row.code_page, row.index), row.sentence);
    }
}

TEST(ExplainSentences, EveryRoleHasASentenceUnderBothRuleSets) {
    for (unsigned role = 0; role < byte_role_count; ++role) {
        for (const RuleSet rules : {kind_console_rules, kind_dialog_rules}) {
            const ByteExplanation record{1, 0, 3, static_cast<ByteRole>(role), kind_quote_opens, true, '\\'};
            char sentence[longest_sentence];
            EXPECT_GT(write_sentence(rules, record, sentence), 20u) << role_name(record.role);
        }
    }
}

TEST(ExplainRoleNames, AreDistinctLowerCaseWords) {
    std::set<std::string> names;
    for (unsigned role = 0; role < byte_role_count; ++role) {
        const std::string name = role_name(static_cast<ByteRole>(role));
        // Lower-case words joined by single hyphens.
        bool words = !name.empty() && name.front() != '-' && name.back() != '-' && name.find("--") == std::string::npos;
        for (const char character : name) words = words && ((character >= 'a' && character <= 'z') || character == '-');
        EXPECT_TRUE(words) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), byte_role_count);
    EXPECT_EQ(std::string(role_name(kind_quote_opens)), "quote-opens");
    EXPECT_EQ(std::string(role_name(kind_quote_last)), "quote-last");
}

// Lines made of the bytes the rules care about, under each code page the programs know without asking:
// the explanation's copied bytes are the programs' own elements.
TEST(ExplainBothRules, CopiedBytesAreTheProgramsElementsForRandomLines) {
    const unsigned char interesting[] = {' ', ' ', '\t', '"', '"', '"', '\\', '\\', '\\', 'a', 0x01, 0x81, 0xE0, 0xFC, 0xD4};
    std::mt19937 random(20);
    for (const std::uint32_t code_page : {1252u, 932u, 936u, 1361u, 65001u}) {
        const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
        platform_double::reset();
        use_lead_bytes(lead.flags);
        for (int round = 0; round < 2000; ++round) {
            std::string line;
            const std::size_t length = random() % 24;
            while (line.size() < length) line += static_cast<char>(interesting[random() % sizeof interesting]);
            SCOPED_TRACE(line + " under " + std::to_string(code_page));
            const ExplainedText console(kind_console_rules, line, lead.flags);
            const ExplainedText dialog(kind_dialog_rules, line, lead.flags);
            ASSERT_EQ(copied_elements(console.explanation), argcon_elements(line));
            ASSERT_EQ(explained_elements(console.explanation), argcon_elements(line));
            ASSERT_EQ(copied_elements(dialog.explanation), argbox_elements(line));
            ASSERT_EQ(explained_elements(dialog.explanation), argbox_elements(line));
        }
    }
}

}  // namespace
