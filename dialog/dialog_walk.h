// The walk of the dialog splitting rules, the one that next_param runs: the skip before a parameter and
// the walk over it. Both are templates over an observer type, whose static next_character(position)
// steps from one character to the next. An observer whose observes is true is also told what the walk
// decides for each byte:
//   note_byte(position, role)                 the byte at position belongs to no parameter's bytes and
//                                             plays role (a separator, a skipped pair, a quote);
//   note_character(position, next, quoted)    the character from position to next belongs to the
//                                             parameter, inside a quoted stretch when quoted.
// argbox's observer (ArgboxObserver) steps with the platform's CharNextA and observes nothing: the notes
// are left out by if constexpr, so that its walk is compiled exactly as the rules alone were. The
// explanation observes the same walk with lead bytes of its own.
#pragma once

#include <cstddef>

#include "common/byte_role.h"
#include "platform/code_page.h"

// Of internal linkage and in no named namespace, as the walk was when it lived in the program's own
// file: so that the compiler inlines it as it did, and the linker, which orders out-of-line copies by
// their names, places them where they were.
namespace {

struct ArgboxObserver {
    static constexpr bool observes = false;
    static const char* next_character(const char* position) { return platform::CharNextA(position); }
};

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
        const char* const next = Observer::next_character(p);
        if constexpr (Observer::observes) Observer::note_character(p, next, quoted);
        for (; p < next; ++p, ++length)
            if constexpr (copying) destination[length] = *p;
    };
    while (*p != '\0' && !is_separator(*p)) {
        if (*p != '"') {
            take_character(false);
            continue;
        }
        // A quoted stretch: everything up to the next quote or the NUL belongs; the quotes do not.
        if constexpr (Observer::observes) Observer::note_byte(p, kind_quote_opens);
        ++p;
        while (*p != '"' && *p != '\0') take_character(true);
        if (*p == '"') {
            if constexpr (Observer::observes) Observer::note_byte(p, kind_quote_closes);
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
            if constexpr (Observer::observes) Observer::note_byte(p, kind_separator);
            ++p;
        }
        if (p[0] != '"' || p[1] != '"') return p;
        if constexpr (Observer::observes) Observer::note_byte(p, kind_quote_pair_skipped);
        if constexpr (Observer::observes) Observer::note_byte(p + 1, kind_quote_pair_skipped);
        p += 2;
    }
}

}  // namespace
