// What a failed comparison of byte strings says: the lengths, the first offset where they part and
// a short escaped window of each around it.
#include "tests/same_bytes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The count constructor of std::string repeats a single char only, and an escaped byte takes four.
// Zero or negative times gives an empty string.
std::string repeated(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

TEST(SameBytes, EqualStringsPass) {
    EXPECT_TRUE(same_bytes("a", "b", "", ""));
    // The explicit length 3 keeps the NUL and the y; built from the bare literal, both strings
    // would end after x.
    EXPECT_TRUE(same_bytes("a", "b", std::string("x\0y", 3), std::string("x\0y", 3)));
}

TEST(SameBytes, AFailureNamesTheLengthsTheOffsetAndAWindowOfEach) {
    // Four printable characters, as the message spells the byte, while '\x1b' in the inputs is the
    // single byte itself.
    const std::string esc = "\\x1B";
    // Windows run from 16 bytes before the difference to 32 from it, with "..." only on a side
    // that is cut. At offset 6000 the expected side shows 16 + 2 + 30 = 48 bytes; at offset 40 of
    // 41 it starts at 24 and ends with the string.
    const struct {
        const char* what;
        std::string actual;
        std::string expected;
        std::string message;
    } cases[] = {
        {"a byte differs deep inside: 16 bytes before it, 32 from it",
         std::string(12000, '\x1b') + "abc",
         std::string(6000, '\x1b') + "\r\n" + std::string(5998, '\x1b') + "abc",
         "screen (12003 bytes) and expected (12003 bytes) differ from byte 6000 on:\n"
         "  ...\"" + repeated(esc, 48) + "\"...\n"
         "  ...\"" + repeated(esc, 16) + "\\x0D\\x0A" + repeated(esc, 30) + "\"..."},
        {"one is a prefix of the other", "abc", "abcdef",
         "screen (3 bytes) and expected (6 bytes) differ from byte 3 on:\n  \"abc\"\n  \"abcdef\""},
        {"the first byte; quotes, backslashes and NUL escaped", std::string("\"\\\0", 3), "x",
         "screen (3 bytes) and expected (1 bytes) differ from byte 0 on:\n  \"\\\"\\\\\\x00\"\n  \"x\""},
        {"near the end: the window stops there", std::string(40, 'a') + "b", std::string(40, 'a') + "c",
         "screen (41 bytes) and expected (41 bytes) differ from byte 40 on:\n"
         "  ...\"" + std::string(16, 'a') + "b\"\n  ...\"" + std::string(16, 'a') + "c\""},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Kept as a value, so the expected failure does not fail this test and its message can be
        // compared.
        const testing::AssertionResult result = same_bytes("screen", "expected", row.actual, row.expected);
        EXPECT_FALSE(result);
        EXPECT_EQ(std::string(result.message()), row.message);
    }
}

}  // namespace
