// Comparing byte strings in tests, with a failure a person can read: the length of each, the first
// offset where they part and a short escaped window of each around it, not the whole of both.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

namespace same_bytes_detail {

// Bytes as a C string literal writes them: printable ASCII as it is, every other byte as \xHH.
inline std::string escaped(std::string_view bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == '\\' || value == '"') {
            text += '\\';
            text += byte;
        } else if (value >= 0x20 && value < 0x7F) {
            text += byte;
        } else {
            text += "\\x";
            text += digits[value >> 4];
            text += digits[value & 15];
        }
    }
    return text;
}

inline constexpr std::size_t before_difference = 16;
inline constexpr std::size_t from_difference = 32;

// The window of bytes around at, escaped and quoted, with ... where it is cut from the rest.
inline std::string window(std::string_view bytes, std::size_t at) {
    const std::size_t first = at > before_difference ? at - before_difference : 0;
    const std::size_t end = std::min(bytes.size(), at + from_difference);
    std::string text = first > 0 ? "...\"" : "\"";
    text += escaped(bytes.substr(first, end - first));
    text += end < bytes.size() ? "\"..." : "\"";
    return text;
}

}  // namespace same_bytes_detail

// A predicate-formatter for EXPECT_PRED_FORMAT2: success when both hold the same bytes.
inline testing::AssertionResult same_bytes(const char* actual_expression, const char* expected_expression,
                                           std::string_view actual, std::string_view expected) {
    if (actual == expected) return testing::AssertionSuccess();
    const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    const auto at = static_cast<std::size_t>(parted.first - actual.begin());
    return testing::AssertionFailure()
           << actual_expression << " (" << actual.size() << " bytes) and " << expected_expression << " ("
           << expected.size() << " bytes) differ from byte " << at << " on:\n  "
           << same_bytes_detail::window(actual, at) << "\n  " << same_bytes_detail::window(expected, at);
}

#define EXPECT_SAME_BYTES(actual, expected) EXPECT_PRED_FORMAT2(same_bytes, actual, expected)
#define ASSERT_SAME_BYTES(actual, expected) ASSERT_PRED_FORMAT2(same_bytes, actual, expected)
