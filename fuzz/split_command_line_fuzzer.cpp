// split_command_line on any bytes, under a single-byte and the double-byte lead-byte tables. The first
// input byte chooses the code page; the rest, up to a NUL, is the text, handed over in a heap block of
// exactly its bytes and the NUL so that a read past the NUL is caught.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/argcon.h"
#include "console/console_args.h"
#include "fuzz/fuzz_check.h"
#include "platform/double/platform_double.h"
#include "tests/subsequence.h"

namespace {

constexpr std::uint32_t code_pages[] = {1252, 932, 936, 1361};

bool is_separator(char byte) { return byte == ' ' || byte == '\t'; }

std::vector<std::string> split(const std::string& text) {
    char* block = static_cast<char*>(std::malloc(text.size() + 1));
    std::memcpy(block, text.c_str(), text.size() + 1);
    const ArgumentList list = split_command_line(block);
    std::free(block);

    check(list.elements != nullptr, "the list has its block");
    check(list.count >= 1, "element 0 is always there");
    // Every argument takes at least one byte of the text and ends at a separator or the end.
    check(static_cast<std::size_t>(list.count) <= 1 + (text.size() + 1) / 2, "element count within bounds");
    check(list.elements[list.count] == nullptr, "a null entry ends the list");
    std::vector<std::string> elements(list.elements, list.elements + list.count);
    std::free(list.elements);
    return elements;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform_double::reset();
    process_heap = platform_double::private_heap;
    const std::uint32_t code_page = code_pages[data[0] % (sizeof code_pages / sizeof code_pages[0])];
    const std::string text(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));

    fill_lead_byte_table(code_page);
    const std::vector<std::string> elements = split(text);

    std::string output;
    for (const std::string& element : elements) output += element;
    // Quotes vanish and backslash runs may be halved, but nothing is made up: every byte of every
    // element is a byte of the text, in the order of the text.
    check(is_subsequence(output, text), "output bytes come from the text in order");

    bool has_high_byte = false;
    bool has_quote_or_backslash = false;
    for (const char byte : text) {
        has_high_byte |= static_cast<unsigned char>(byte) >= 0x80;
        has_quote_or_backslash |= byte == '"' || byte == '\\';
    }

    // Lead bytes are all 0x80 or above: below that every table splits alike.
    if (!has_high_byte && code_page != 1252) {
        fill_lead_byte_table(1252);
        check(split(text) == elements, "a text without high bytes splits alike under every code page");
    }

    // Without quotes and backslashes the rules are plain cutting at spaces and tabs, under a
    // single-byte code page.
    if (!has_quote_or_backslash && (code_page == 1252 || !has_high_byte)) {
        std::vector<std::string> words(1);
        std::size_t at = 0;
        while (at < text.size() && !is_separator(text[at])) words[0] += text[at++];
        if (at < text.size()) ++at;
        for (;;) {
            while (at < text.size() && is_separator(text[at])) ++at;
            if (at == text.size()) break;
            std::string word;
            while (at < text.size() && !is_separator(text[at])) word += text[at++];
            words.push_back(word);
        }
        check(elements == words, "without quotes or backslashes, spaces and tabs alone cut");
    }
    return 0;
}
