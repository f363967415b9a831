// argbox's text for running out of memory: "Runtime error 203 at " and the address, eight upper-case
// hexadecimal digits.
#pragma once

#include <cstddef>
#include <string_view>

inline constexpr std::string_view runtime_error_203 = "Runtime error 203 at ";
inline constexpr std::size_t runtime_error_203_size = runtime_error_203.size() + 8;

// True when text is that error text and nothing else.
inline bool is_runtime_error_203(std::string_view text) {
    if (text.size() != runtime_error_203_size || !text.starts_with(runtime_error_203)) return false;
    for (const char digit : text.substr(runtime_error_203.size()))
        if (!((digit >= '0' && digit <= '9') || (digit >= 'A' && digit <= 'F'))) return false;
    return true;
}

// True when the error text stands anywhere in text.
inline bool holds_runtime_error_203(std::string_view text) {
    for (std::size_t at = text.find(runtime_error_203); at != std::string_view::npos;
         at = text.find(runtime_error_203, at + 1))
        if (is_runtime_error_203(text.substr(at, runtime_error_203_size))) return true;
    return false;
}
