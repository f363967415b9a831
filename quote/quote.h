// Quoting: a program path and a list of arguments turned into the raw command line that a rule set
// cuts back into exactly them, or the first element that the rule set cannot express and why.
//
// Both rule sets write the program path first, then every argument after one space. Each element is
// written as it is wherever the rules keep it whole, and otherwise with the fewest quotes and
// backslashes that the rules need (see console_quote.cpp and dialog_quote.cpp for each set's rules).
// Every element but the last can be followed by more: only an element ending in a lead byte with no
// byte after it is left open, and that one can only end the line.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/command_line.h"

// A byte string and its length. On wasm32 this is two 32-bit words, the layout in which the page hands
// the arguments over.
struct ByteString {
    const char* bytes;
    std::uint32_t length;
};

struct QuoteList {
    ByteString program_path;
    const ByteString* arguments;
    std::uint32_t count;
    const bool* lead_bytes;   // 256 flags, one per byte value: the lead bytes of the code page
};

// The element a problem names when it is the program path rather than an argument.
inline constexpr std::int32_t program_path_index = -1;

struct QuoteResult {
    std::uint32_t length;   // the bytes of the line; 0 when reason is set
    std::int32_t element;   // when reason is set: the index of the argument, or program_path_index
    const char* reason;     // null when the line was made; otherwise a sentence saying why it cannot be
};

// The most bytes the line of list can take by either rule set: no element is written with more than
// twice its bytes and three more (the space before it and the quotes around it), so a line can be
// written into a block of this size without being measured first.
inline std::size_t quote_room(const QuoteList& list) {
    std::size_t room = 2 * std::size_t{list.program_path.length} + 3;
    for (std::uint32_t i = 0; i < list.count; ++i) room += 2 * std::size_t{list.arguments[i].length} + 3;
    return room;
}

// The line that argcon's rules cut into the program path (element 0) and the arguments. One and the
// same walk measures it and writes as much of it as fits in capacity bytes at destination (no NUL):
// length is that of the whole line, so a line longer than capacity is written again into more room.
// A null destination with capacity 0 only measures.
QuoteResult quote_console(const QuoteList& list, char* destination, std::uint32_t capacity);

// The line whose parameters by argbox's rules are the arguments, in order, and nothing more; measured
// and written like quote_console.
QuoteResult quote_dialog(const QuoteList& list, char* destination, std::uint32_t capacity);
