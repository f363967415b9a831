// The walk of the dialog splitting rules, the one that next_param runs: the skip before a parameter and
// the walk over it. Both are templates over an observer: an empty type whose overloads of the functions
// below the walk calls with what it decides for each byte, and which also steps from one character to
// the next. argbox's observer (ArgboxObserver) steps with the platform's CharNextA and notes nothing,
// so its walk compiles to the rules alone; the explanation observes the same walk with lead bytes of
// its own.
#pragma once

#include <cstddef>

#include "common/byte_role.h"
#include "platform/code_page.h"

// Of internal linkage and in no named namespace, as the walk was when it lived in the program's own
// file: so that the compiler inlines it as it did, and the linker, which orders out-of-line copies by
// their names, places them where they were.
namespace {

struct ArgboxObserver {};

inline const char* next_character(ArgboxObserver, const char* position) { return platform::CharNextA(position); }
// The byte at position is not part of the parameter and plays role.
inline void note_byte(ArgboxObserver, const char*, ByteRole) {}
// The character from position to next belongs to the parameter; it stands inside a quoted stretch when
// quoted.
inline void note_character(ArgboxObserver, const char*, const char*, bool) {}

// Every control byte and the space separate parameters; the NUL ends the line.
inline bool is_separator(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 0x01 && value <= 0x20;
}

struct ParamWalk {
    const char* end;     // where the walk stopped: a separator or the NUL
    std::size_t length;  // bytes that belong to the parameter
};

// Walks the parameter that starts at start, stepping by characters so that the second byte of a
// two-byte character is never looked at. Every byte that belongs is counted and, when copying, copied
// to destination in order.
template <bool copying, typename Observer>
ParamWalk walk_param(const char* start, char* destination) {
    const char* p = start;
    std::size_t length = 0;
    const auto take_character = [&](bool quoted) {
        const char* const next = next_character(Observer{}, p);
        note_character(Observer{}, p, next, quoted);
        for (; p < next; ++p, ++length)
            if constexpr (copying) destination[length] = *p;
    };
    while (*p != '\0' && !is_separator(*p)) {
        if (*p != '"') {
            take_character(false);
            continue;
        }
        // A quoted stretch: everything up to the next quote or the NUL belongs; the quotes do not.
        note_byte(Observer{}, p, kind_quote_opens);
        ++p;
        while (*p != '"' && *p != '\0') take_character(true);
        if (*p == '"') {
            note_byte(Observer{}, p, kind_quote_closes);
            ++p;
        }
    }
    return {p, length};
}

// The position where the next parameter starts: separators and pairs of quotes, in any mix, skipped.
template <typename Observer>
const char* skip_to_param(const char* p) {
    for (;;) {
        while (is_separator(*p)) {
            note_byte(Observer{}, p, kind_separator);
            ++p;
        }
        if (p[0] != '"' || p[1] != '"') return p;
        note_byte(Observer{}, p, kind_quote_pair_skipped);
        note_byte(Observer{}, p + 1, kind_quote_pair_skipped);
        p += 2;
    }
}

}  // namespace
