// What a splitting walk made of one byte of the text it walked. Both programs' walks name the roles at
// the places where they decide them; the programs' own builds observe nothing, so the names cost them
// no code. explain/explain.h turns them into records and sentences.
#pragma once

#include <cstdint>

enum ByteRole : std::uint8_t {
    kind_program_name,          // a byte of the program name (element 0)
    kind_program_name_quote,    // console rules: a quote around the program name, dropped
    kind_separator,             // a separator between elements, of no element
    kind_quoted_separator,      // a separator inside a quoted stretch, copied
    kind_ordinary,              // a byte copied as it is
    kind_lead_byte,             // the first byte of a two-byte character, copied
    kind_second_byte,           // the second byte of a two-byte character, copied whatever it is
    kind_lone_lead_byte,        // a lead byte right before the end of the text: a character of its own
    kind_quote_opens,           // a quote that opens a quoted stretch, dropped
    kind_quote_closes,          // a quote that closes a quoted stretch, dropped
    kind_quote_doubled,         // console rules: the first quote of "" inside a stretch: closes it, dropped
    kind_quote_literal,         // console rules: the second quote of that "", copied
    kind_quote_escaped,         // console rules: a quote after an odd run of backslashes, copied
    kind_backslash_kept,        // console rules: a backslash of a run before a quote that the halving keeps
    kind_backslash_dropped,     // console rules: a backslash of such a run that the halving drops
    kind_backslash,             // console rules: a backslash before no quote, copied
    kind_quote_pair_skipped,    // dialog rules: one of a pair of quotes skipped before a parameter
    kind_quote_last,            // dialog rules: a last quote that opens an empty parameter, ending them all
};

inline constexpr unsigned byte_role_count = kind_quote_last + 1;
