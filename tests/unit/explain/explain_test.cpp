// The explanation of a line: each byte's element, copy and role under both rule sets, and the
// explanation held to the programs' own splitting.
#include "explain/explain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console_args.h"
#include "dialog/dialog_params.h"
#include "platform/double/platform_double.h"
#include "platform/known_code_pages.h"
#include "tests/byte_notation.h"

namespace {

using Elements = std::vector<std::string>;

// One letter per role, so that a table row shows a line's roles under its bytes.
char letter_of(ByteRole role) {
    constexpr char letters[byte_role_count + 1] = "PQ_sOLTl()DdeKXbpz";
    return letters[role];
}

// One character per byte's element: '-' for none, '0'... for the elements (all rows have fewer than 10).
char element_letter(std::int32_t element) { return element < 0 ? '-' : static_cast<char>('0' + element); }

struct Explained {
    Elements elements;
    std::string roles;      // letter_of each byte's role
    std::string places;     // element_letter of each byte's element
    std::vector<ByteExplanation> records;
    Elements copied;        // the bytes marked copied into each element, in order
};

Explained explained(RuleSet rules, const std::string& text, std::uint32_t code_page) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    std::vector<std::max_align_t> room(explanation_room(text.c_str()) / sizeof(std::max_align_t) + 1);
    const Explanation explanation = rules == kind_console_rules ? explain_console(text.c_str(), lead.flags, room.data())
                                                                : explain_dialog(text.c_str(), lead.flags, room.data());
    Explained result;
    EXPECT_EQ(explanation.length, text.size());
    EXPECT_GE(explanation.elements.count, 1);
    EXPECT_EQ(explanation.elements.elements[explanation.elements.count], nullptr);
    for (int index = 0; index < explanation.elements.count; ++index)
        result.elements.emplace_back(explanation.elements.elements[index]);
    result.copied.resize(result.elements.size());
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        const ByteExplanation& record = explanation.bytes[index];
        EXPECT_EQ(record.byte, static_cast<std::uint8_t>(text[index])) << "byte " << index;
        result.records.push_back(record);
        result.roles += letter_of(record.role);
        result.places += element_letter(record.element);
        if (record.copied) {
            EXPECT_GE(record.element, 0) << "byte " << index;
            EXPECT_LT(record.element, explanation.elements.count) << "byte " << index;
            result.copied.at(static_cast<std::size_t>(record.element)) += text[index];
        }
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

}  // namespace
