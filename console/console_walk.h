// The walk of the console splitting rules, the one that split_command_line runs. It is a template over
// the mode (counting or copying) and over an observer type, whose static lead_byte(byte) answers the
// lead-byte test. An observer whose observes is true is also told what the walk decides for each byte:
//   note_element(number)                 element number begins;
//   note_byte(position, role)            the byte at position is not copied and plays role;
//   note_copied(position, role)          the byte at position is copied into the element, playing role
//                                        (for a lead byte, and the byte after it, a second note follows);
//   note_backslashes(start, length, quote)  the run of length backslashes from start stands before a
//                                        quote that plays quote, or before none (kind_backslash); of a
//                                        run before a quote the first half is copied.
// argcon's observer (ArgconObserver) tests the process's lead-byte table and observes nothing: the notes
// are left out by if constexpr, so that its walk is compiled exactly as the rules alone were. The
// explanation observes the same walk with lead bytes of its own.
#pragma once

#include <cstddef>

#include "common/byte_role.h"
#include "common/lead_byte.h"

// Of internal linkage and in no named namespace, as the walk was when it lived in the program's own
// file: so that the compiler inlines it as it did, and the linker, which orders out-of-line copies by
// their names, places them where they were.
namespace {

struct ArgconObserver {
    static constexpr bool observes = false;
    static bool lead_byte(unsigned char byte) { return is_lead_byte(byte); }
};

// One walk of the splitting rules, in one of two modes. Counting adds up the elements and the bytes
// they need, NULs included, and writes nothing; copying also writes every element into bytes and its
// start into elements.
enum WalkMode { kind_counting, kind_copying };

struct SplitWalk {
    char* bytes;
    char** elements;
    std::size_t byte_count;
    int element_count;
};

template <WalkMode mode, typename Observer>
void begin_element(SplitWalk& walk) {
    if constexpr (Observer::observes) Observer::note_element(walk.element_count);
    if constexpr (mode == kind_copying) walk.elements[walk.element_count] = walk.bytes + walk.byte_count;
    ++walk.element_count;
}

template <WalkMode mode>
void put_byte(SplitWalk& walk, unsigned char byte) {
    if constexpr (mode == kind_copying) walk.bytes[walk.byte_count] = static_cast<char>(byte);
    ++walk.byte_count;
}

template <WalkMode mode>
void end_element(SplitWalk& walk) {
    put_byte<mode>(walk, 0);
}

inline bool is_space_or_tab(unsigned char byte) { return byte == ' ' || byte == '\t'; }

// Puts the byte at position into the element, together with the byte after it when it is a lead byte
// that the NUL does not follow; returns the position after what was put. An observer hears of a lead
// byte here, after the caller's note of the role that a byte in its place would play.
template <WalkMode mode, typename Observer>
inline const unsigned char* put_character(SplitWalk& walk, const unsigned char* position) {
    const unsigned char byte = *position;
    const bool lead = Observer::lead_byte(byte);
    put_byte<mode>(walk, byte);
    if (lead && position[1] != 0) {
        if constexpr (Observer::observes) {
            Observer::note_copied(position, kind_lead_byte);
            Observer::note_copied(position + 1, kind_second_byte);
        }
        put_byte<mode>(walk, *++position);
    } else if constexpr (Observer::observes) {
        if (lead) Observer::note_copied(position, kind_lone_lead_byte);
    }
    return position + 1;
}

// Element 0, the program name: a quoted name runs to the next double quote, which is consumed; an
// unquoted one to the first space or tab, which is consumed too. Backslashes mean nothing here.
template <WalkMode mode, typename Observer>
const unsigned char* walk_program_name(SplitWalk& walk, const unsigned char* position) {
    begin_element<mode, Observer>(walk);
    if (*position == '"') {
        if constexpr (Observer::observes) Observer::note_byte(position, kind_program_name_quote);
        ++position;
        while (*position != 0 && *position != '"') {
            if constexpr (Observer::observes) Observer::note_copied(position, kind_program_name);
            position = put_character<mode, Observer>(walk, position);
        }
        if (*position == '"') {
            if constexpr (Observer::observes) Observer::note_byte(position, kind_program_name_quote);
            ++position;
        }
    } else {
        while (*position != 0 && !is_space_or_tab(*position)) {
            if constexpr (Observer::observes) Observer::note_copied(position, kind_program_name);
            position = put_character<mode, Observer>(walk, position);
        }
        if (*position != 0) {
            if constexpr (Observer::observes) Observer::note_byte(position, kind_separator);
            ++position;
        }
    }
    end_element<mode>(walk);
    return position;
}

// One argument from position, its first byte not a separator; returns the position of the space,
// tab or NUL that ended it.
template <WalkMode mode, typename Observer>
const unsigned char* walk_argument(SplitWalk& walk, const unsigned char* position) {
    begin_element<mode, Observer>(walk);
    bool in_quotes = false;
    for (;;) {
        const unsigned char* const run = position;
        std::size_t backslashes = 0;
        while (*position == '\\') {
            ++backslashes;
            ++position;
        }
        ByteRole role = is_space_or_tab(*position) ? kind_quoted_separator : kind_ordinary;
        bool copy = true;
        if (*position == '"') {
            role = kind_quote_escaped;
            if (backslashes % 2 == 0) {
                // An even run: the quote opens or closes a quoted stretch. Two quotes inside a stretch
                // close it and leave one literal quote.
                if (in_quotes && position[1] == '"') {
                    if constexpr (Observer::observes) Observer::note_backslashes(run, backslashes, kind_quote_doubled);
                    if constexpr (Observer::observes) Observer::note_byte(position, kind_quote_doubled);
                    ++position;
                    role = kind_quote_literal;
                } else {
                    copy = false;
                    role = in_quotes ? kind_quote_closes : kind_quote_opens;
                    if constexpr (Observer::observes) Observer::note_backslashes(run, backslashes, role);
                    if constexpr (Observer::observes) Observer::note_byte(position, role);
                }
                in_quotes = !in_quotes;
            } else {
                if constexpr (Observer::observes) Observer::note_backslashes(run, backslashes, role);
            }
            backslashes /= 2;
        } else {
            if constexpr (Observer::observes) Observer::note_backslashes(run, backslashes, kind_backslash);
        }
        for (; backslashes > 0; --backslashes) put_byte<mode>(walk, '\\');
        if (*position == 0 || (!in_quotes && is_space_or_tab(*position))) break;
        if constexpr (Observer::observes)
            if (copy) Observer::note_copied(position, role);
        position = copy ? put_character<mode, Observer>(walk, position) : position + 1;
    }
    end_element<mode>(walk);
    return position;
}

// Walks the whole text. The walk state is held in a local while the rules run, so that it stays in
// registers instead of being reloaded after every byte written.
template <WalkMode mode, typename Observer>
void walk_command_line(SplitWalk& result, const unsigned char* text) {
    SplitWalk walk = result;
    const unsigned char* position = walk_program_name<mode, Observer>(walk, text);
    for (;;) {
        while (is_space_or_tab(*position)) {
            if constexpr (Observer::observes) Observer::note_byte(position, kind_separator);
            ++position;
        }
        if (*position == 0) break;
        position = walk_argument<mode, Observer>(walk, position);
    }
    result = walk;
}

}  // namespace
