// The quoting's results, kept for the page to read.
#include "platform/wasm/wasm_quote.h"

#include <cstddef>

#include "platform/process.h"

// The layout of the page's argument records: the address of the bytes, then their count.
static_assert(sizeof(ByteString) == 8 && offsetof(ByteString, length) == 4);

namespace {

QuoteResult result;
const char* line;

std::uint32_t length_of(const char* text) {
    std::uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

}  // namespace

namespace platform_wasm {

std::int32_t quote_for_page(QuoteResult (*rules)(const QuoteList&, char*, std::uint32_t), const char* path,
                            std::uint32_t path_length, const ByteString* arguments, std::uint32_t count,
                            const bool* lead_bytes) {
    const QuoteList list{{path, path_length}, arguments, count, lead_bytes};
    result = rules(list, nullptr, 0);
    if (result.reason != nullptr) return 0;
    char* bytes = static_cast<char*>(platform::HeapAlloc(platform::GetProcessHeap(), result.length));
    // The line is at most 32767 bytes; memory that cannot grow that far is no result to report.
    if (bytes == nullptr) __builtin_trap();
    rules(list, bytes, result.length);
    line = bytes;
    return 1;
}

}  // namespace platform_wasm

extern "C" {

__attribute__((export_name("quoted_line"))) const char* quoted_line() { return line; }
__attribute__((export_name("quoted_length"))) std::uint32_t quoted_length() { return result.length; }
__attribute__((export_name("problem_argument"))) std::int32_t problem_argument() { return result.element; }
__attribute__((export_name("problem_reason"))) const char* problem_reason() { return result.reason; }
__attribute__((export_name("problem_reason_length"))) std::uint32_t problem_reason_length() {
    return result.reason == nullptr ? 0 : length_of(result.reason);
}

}  // extern "C"
