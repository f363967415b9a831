// The dialog splitting rules on the test double: the line comes from process.command_line, the
// character stepping from code_page.lead_bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/dialog_params.h"
#include "platform/double/platform_double.h"

namespace {

using platform_double::process;

std::string text_of(const Text& text) { return text.bytes == nullptr ? "" : std::string(text.bytes, text.length); }

std::string param(std::int32_t index) {
    Text result{};
    param_at(index, result);
    const std::string bytes = text_of(result);
    release_text(result);
    return bytes;
}

// Every parameter param_at gives from 1 to param_count().
std::vector<std::string> params() {
    std::vector<std::string> all;
    const std::int32_t count = param_count();
    for (std::int32_t i = 1; i <= count; ++i) all.push_back(param(i));
    return all;
}

class DialogParams : public testing::Test {
protected:
    void SetUp() override { platform_double::reset(); }
};

struct LineCase {
    std::string line;
    std::vector<std::string> parameters;
};

const LineCase line_cases[] = {
    {"prog a b", {"a", "b"}},
    {"\"C:\\my prog.exe\" x", {"x"}},
    {"prog \"a b\"c", {"a bc"}},
    {"prog a\"b c\"d", {"ab cd"}},
    {"prog \"a b\" \"c d\"", {"a b", "c d"}},
    {"prog x \"\" y", {"x", "y"}},
    {"prog \"\" x", {"x"}},
    {"prog \"\" \"\" x", {"x"}},
    {"prog \"\"x", {"x"}},
    {"prog \"\"\"\"x", {"x"}},
    {"prog a\"\"b", {"ab"}},
    {"prog \"a\"\"b\"", {"ab"}},
    {"prog \"x\"\" y\"", {"x y"}},
    {"prog \"\"\"x\"", {"x"}},
    {"prog \"abc", {"abc"}},
    {"prog a \"\"\" b", {"a", " b"}},
    {"prog a\\\"b", {"a\\b"}},
    {"prog 'a b'", {"'a", "b'"}},
    {"prog a\tb", {"a", "b"}},
    {"prog a\x01" "b", {"a", "b"}},
    {"prog a\x1f" "b", {"a", "b"}},
    {"prog\ta\r\nb", {"a", "b"}},
    {"prog\x01" "a", {"a"}},
    {"prog a\x7f" "b", {"a\x7f" "b"}},
    {"prog a\xa0" "b", {"a\xa0" "b"}},
    {"prog \" \"", {" "}},
    {"prog \"a\x01" "b\"", {"a\x01" "b"}},
    {"prog a \" ", {"a", " "}},
    {"prog a \"", {"a"}},
    {"prog \"", {}},
    {"prog \"\"", {}},
    {"prog \"\"\"", {}},
    {"prog \"\"\"\"", {}},
    {"", {}},
    {"prog", {}},
    {"prog   ", {}},
    {"    ", {}},
    {"\"\" prog a", {"a"}},
    {"\"\"prog a", {"a"}},
    // Every separator byte inside one quoted stretch, and the first parameter taken as the name.
    {"prog \"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
     "\x19\x1a\x1b\x1c\x1d\x1e\x1f \" z",
     {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18"
      "\x19\x1a\x1b\x1c\x1d\x1e\x1f ",
      "z"}},
    {"first second", {"second"}},
};

TEST_F(DialogParams, LinesSplitByTheDialogRules) {
    for (const LineCase& c : line_cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        process.command_line = c.line;
        EXPECT_EQ(param_count(), static_cast<std::int32_t>(c.parameters.size()));
        EXPECT_EQ(params(), c.parameters);
        EXPECT_EQ(param(static_cast<std::int32_t>(c.parameters.size()) + 1), "");
    }
}

struct LeadByteCase {
    std::string line;
    std::vector<std::string> with_lead_byte;  // 0x81 a lead byte
    std::vector<std::string> single_byte;     // no lead bytes
};

const LeadByteCase lead_byte_cases[] = {
    // The quote after the lead byte is its second byte, so the stretch stays open to the end.
    {"prog \"a\x81\"b", {"a\x81\"b"}, {"a\x81" "b"}},
    // A lead byte before the NUL is a character of one byte.
    {"prog a\x81", {"a\x81"}, {"a\x81"}},
    // A separator as the second byte does not end the parameter.
    {"prog \x81 b", {"\x81 b"}, {"\x81", "b"}},
    {"pro\x81 g x", {"x"}, {"g", "x"}},
    // The first quote is the lead byte's second byte, so the second one opens a stretch to the end.
    {"prog \x81\"\" x", {"\x81\" x"}, {"\x81", "x"}},
};

TEST_F(DialogParams, TwoByteCharactersStepAsOne) {
    for (const LeadByteCase& c : lead_byte_cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        process.command_line = c.line;
        platform_double::code_page.lead_bytes[0x81] = true;
        EXPECT_EQ(params(), c.with_lead_byte);
        platform_double::code_page.lead_bytes[0x81] = false;
        EXPECT_EQ(params(), c.single_byte);
    }
}

TEST_F(DialogParams, NextParamStopsOnTheByteThatEndedIt) {
    const char line[] = "ab \t\"c d\"e\x01\"\"  ";
    Text text{};
    std::size_t p = next_param(line, 0, text);
    EXPECT_EQ(text_of(text), "ab");
    EXPECT_EQ(p, 2u);
    p = next_param(line, p, text);
    EXPECT_EQ(text_of(text), "c de");
    EXPECT_EQ(p, 10u);
    p = next_param(line, p, text);
    EXPECT_EQ(text_of(text), "");
    EXPECT_EQ(p, sizeof line - 1);
    // At the NUL the scan stays there.
    EXPECT_EQ(next_param(line, p, text), sizeof line - 1);
    release_text(text);
}

TEST_F(DialogParams, TextIsSizedOnceToTheMeasuredLength) {
    Text text{};
    process.allocation_sizes.clear();
    next_param("\"a b\"\"\"cd\" x", 0, text);
    EXPECT_EQ(text_of(text), "a bcd x");
    EXPECT_EQ(process.allocation_sizes, std::vector<std::size_t>{8});  // the bytes and a NUL
    EXPECT_EQ(text.bytes[text.length], '\0');
    release_text(text);
}

TEST_F(DialogParams, TextIsResizedOnlyWhenItsBlockIsTooSmall) {
    Text text{};
    next_param("abcd", 0, text);
    process.allocation_sizes.clear();
    // A shorter parameter keeps the block; the length and the NUL are exact all the same.
    next_param("a", 0, text);
    EXPECT_TRUE(process.allocation_sizes.empty());
    EXPECT_EQ(text_of(text), "a");
    EXPECT_EQ(text.bytes[1], '\0');
    next_param("", 0, text);
    EXPECT_TRUE(process.allocation_sizes.empty());
    EXPECT_EQ(text.length, 0u);
    EXPECT_EQ(text.bytes[0], '\0');
    // A longer one than the block holds: one resize, to exactly its bytes and a NUL.
    next_param("abcdefg", 0, text);
    EXPECT_EQ(process.allocation_sizes, std::vector<std::size_t>{8});
    EXPECT_EQ(text_of(text), "abcdefg");
    EXPECT_EQ(text.bytes[7], '\0');
    release_text(text);
}

TEST_F(DialogParams, IndexZeroIsTheModuleFileName) {
    process.command_line = "";
    EXPECT_EQ(param(0), "C:\\tools\\prog.exe");
    EXPECT_EQ(process.command_line_calls, 0u);

    process.module_file_name_fails = true;
    EXPECT_EQ(param(0), "");

    // A name that does not fit: the bytes the platform reports, never more than 261.
    process.module_file_name_fails = false;
    process.module_file_name = std::string(300, 'n');
    process.module_file_name_unterminated = true;
    EXPECT_EQ(param(0), std::string(261, 'n'));
    process.module_file_name_unterminated = false;
    std::string terminated(261, 'n');
    terminated.back() = '\0';
    EXPECT_EQ(param(0), terminated);
}

TEST_F(DialogParams, IndexesOutsideTheParametersGiveTheEmptyText) {
    process.command_line = "prog a b";
    for (const std::int32_t index : {3, 4, 1000, -1, -2, INT32_MIN}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(param(index), "");
    }
}

TEST_F(DialogParams, EveryCallFetchesTheLineAfresh) {
    process.command_line = "prog a b";
    EXPECT_EQ(param_count(), 2);
    EXPECT_EQ(param(2), "b");
    process.command_line = "prog x y z";
    EXPECT_EQ(param_count(), 3);
    EXPECT_EQ(param(2), "y");
    EXPECT_EQ(process.command_line_calls, 4u);
}

TEST_F(DialogParams, NoMemoryForTheParameterEndsWithError203) {
    process.command_line = "prog abc";
    process.fail_allocations_from = 0;
    Text text{};
    try {
        next_param(process.command_line.c_str(), 0, text);
        FAIL() << "next_param returned without memory";
    } catch (const platform_double::ProcessExit& exit) {
        EXPECT_EQ(exit.status, 203u);
    }
    ASSERT_EQ(platform_double::window.boxes.size(), 1u);
    EXPECT_EQ(platform_double::window.boxes[0].caption, "Error");
}

}  // namespace
