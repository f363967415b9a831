// The roles' names and the sentences that tell people what a byte became.
#include "explain/explain.h"

#include "console/console_walk.h"
#include "dialog/dialog_walk.h"

namespace {

// Indexed by the value of a ByteRole, so the order here must be the order of the roles in
// common/byte_role.h. Two names swapped still compile and give wrong answers from role_name.
constexpr const char* role_names[byte_role_count] = {
    "program-name",
    "program-name-quote",
    "separator",
    "separator-quoted",
    "ordinary",
    "lead-byte",
    "second-byte",
    "lone-lead-byte",
    "quote-opens",
    "quote-closes",
    "quote-doubled",
    "quote-literal",
    "quote-escaped",
    "backslash-kept",
    "backslash-dropped",
    "backslash",
    "quote-pair-skipped",
    "quote-last",
};
// An array given too few initialisers is filled up with null pointers, so a look at the last entry
// is enough to find a missing name; too many do not compile.
static_assert(role_names[byte_role_count - 1] != nullptr, "a name for every role");

// A sentence written piece by piece, never past longest_sentence bytes.
struct Sentence {
    // The caller's buffer, which has no NUL after the sentence: length alone tells where it ends.
    char* bytes;
    std::size_t length;
};

// A sentence that would run over the limit is cut there without notice, so new wording has to fit
// into longest_sentence bytes together with its numbers.
void add(Sentence& sentence, const char* text) {
    for (; *text != '\0' && sentence.length < longest_sentence; ++text) sentence.bytes[sentence.length++] = *text;
}

void add_number(Sentence& sentence, std::uint32_t number) {
    // Ten digits hold the largest 32-bit number, 4294967295. They are collected last digit first
    // and written out backwards.
    char digits[10];
    int count = 0;
    // The body runs once before the test so that 0 is written as "0" and not as nothing.
    do {
        digits[count++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0 && sentence.length < longest_sentence) sentence.bytes[sentence.length++] = digits[--count];
}

// 1st, 2nd, 3rd, 4th, ..., 11th, 12th, 13th, ..., 21st.
void add_ordinal(Sentence& sentence, std::uint32_t number) {
    add_number(sentence, number);
    // The last two digits decide first: 112 leaves 12 and keeps "th", while 21 falls outside 11 to
    // 13 and takes "st" from its last digit.
    const std::uint32_t tens = number % 100;
    const char* suffix = "th";
    if (tens < 11 || tens > 13) {
        if (number % 10 == 1) suffix = "st";
        if (number % 10 == 2) suffix = "nd";
        if (number % 10 == 3) suffix = "rd";
    }
    add(sentence, suffix);
}

void add_hex(Sentence& sentence, std::uint8_t byte) {
    const char digits[] = "0123456789ABCDEF";
    // The high four bits pick the first digit and the low four the second, so 0x5C gives "0x5C"
    // and 9 gives "0x09".
    const char text[] = {'0', 'x', digits[byte >> 4], digits[byte & 15], '\0'};
    add(sentence, text);
}

// What the quote after a run of backslashes does, ending the backslash's sentence.
const char* quote_effect(ByteRole quote) {
    switch (quote) {
        case kind_quote_opens: return "the quote opens a quoted stretch";
        case kind_quote_closes: return "the quote closes the quoted stretch";
        case kind_quote_doubled: return "the quote closes the quoted stretch and the quote after it is copied";
        default: return "the quote is copied as a quote";
    }
}

// A run before a quote is halved, rounding down. In a run of 5 the byte with run_index 1 reads
// "the 2nd of 5 backslashes before a quote, kept: 5 become 2", and quote_effect adds what the
// quote does.
void add_backslash(Sentence& sentence, const ByteExplanation& record) {
    const std::uint32_t length = record.run_length;
    if (record.role == kind_backslash) {
        add(sentence, length == 1 ? "a backslash before no quote: copied as it is"
                                  : "a backslash of a run before no quote: every one of them is copied as it is");
        return;
    }
    // Half of 1 rounds down to 0, so a single backslash before a quote is never kept and its role
    // need not be looked at.
    if (length == 1) {
        add(sentence, "the one backslash before a quote, dropped: 1 becomes 0, and ");
    } else {
        add(sentence, "the ");
        add_ordinal(sentence, record.run_index + 1);
        add(sentence, " of ");
        add_number(sentence, length);
        add(sentence, record.role == kind_backslash_kept ? " backslashes before a quote, kept: "
                                                         : " backslashes before a quote, dropped: ");
        add_number(sentence, length);
        add(sentence, " become ");
        // Must round as note_backslashes does, which keeps the bytes whose index is below length /
        // 2; otherwise the number told would differ from the bytes marked as kept.
        add_number(sentence, length / 2);
        add(sentence, ", and ");
    }
    add(sentence, quote_effect(record.quote));
}

// The second byte of a two-byte character, and what its value would have been on its own.
void add_second_byte(Sentence& sentence, RuleSet rules, std::uint8_t byte) {
    add(sentence, "the second byte of a two-byte character: copied whatever it is");
    // Stays null when the value would mean nothing special on its own; the sentence then ends
    // after its first part.
    const char* would_be = nullptr;
    if (byte == '"') would_be = " is no quote";
    // The dialog walk gives backslashes no meaning, so 0x5C is worth a remark under the console
    // rules only.
    if (byte == '\\' && rules == kind_console_rules) would_be = " is no backslash";
    const bool separator = rules == kind_console_rules ? is_space_or_tab(byte) : is_separator(static_cast<char>(byte));
    if (separator) would_be = " is no separator";
    if (would_be == nullptr) return;
    add(sentence, "; here ");
    add_hex(sentence, byte);
    add(sentence, would_be);
}

}  // namespace

// A value past the last role gets "unknown" instead of a read beyond the table.
const char* role_name(ByteRole role) { return role < byte_role_count ? role_names[role] : "unknown"; }

// The role picks the sentence, and the rules change its wording where both walks can give that
// role. There is no default case: a role without a case of its own writes nothing and returns 0.
std::size_t write_sentence(RuleSet rules, const ByteExplanation& record, char* destination) {
    Sentence sentence{destination, 0};
    const bool console = rules == kind_console_rules;
    switch (record.role) {
        case kind_program_name:
            add(sentence, console ? "a byte of the program name (element 0): copied; backslashes mean nothing in it"
                                  : "a byte of the program name: the rules take it like a parameter, and argbox never shows it");
            break;
        case kind_program_name_quote:
            add(sentence, "a quote around the program name: dropped; the name runs to the next quote, spaces and all");
            break;
        case kind_separator:
            add(sentence, console ? "a space or tab between elements: of no element"
                                  : "a separator between parameters (every control byte and the space): of no parameter");
            break;
        case kind_quoted_separator:
            add(sentence, console ? "a space or tab inside a quoted stretch: copied, the argument goes on"
                                  : "a separator inside a quoted stretch: copied, the parameter goes on");
            break;
        case kind_ordinary: add(sentence, "an ordinary byte: copied as it is"); break;
        case kind_lead_byte: add(sentence, "the lead byte of a two-byte character: copied with the byte after it"); break;
        case kind_second_byte: add_second_byte(sentence, rules, record.byte); break;
        case kind_lone_lead_byte:
            add(sentence, "a lead byte right before the end of the line: a character of one byte, copied");
            break;
        case kind_quote_opens:
            add(sentence, console ? "a quote that opens a quoted stretch: dropped; spaces and tabs up to the closing quote stay in the argument"
                                  : "a quote that opens a quoted stretch: dropped; separators up to the next quote stay in the parameter");
            break;
        case kind_quote_closes:
            add(sentence, console ? "a quote that closes the quoted stretch: dropped; the argument goes on up to a space or tab"
                                  : "a quote that closes the quoted stretch: dropped; the parameter goes on up to a separator");
            break;
        // The dialog walk never notes this role, nor the literal and escaped quotes or the
        // backslashes below, so these have one wording for both rule sets.
        case kind_quote_doubled:
            add(sentence, "the first of two quotes inside a quoted stretch: dropped, it closes the stretch, and the second is copied");
            break;
        case kind_quote_literal:
            add(sentence, "the second of two quotes inside a quoted stretch: copied as a quote, after the stretch has closed");
            break;
        case kind_quote_escaped:
            add(sentence, "a quote after an odd run of backslashes: copied as a quote; the stretch stays as it was");
            break;
        case kind_backslash_kept:
        case kind_backslash_dropped:
        case kind_backslash: add_backslash(sentence, record); break;
        // Only pairs met before a parameter starts get here: in a""b the dialog walk is already
        // inside the parameter and notes the two quotes as opening and closing.
        case kind_quote_pair_skipped:
            add(sentence, "one of a pair of quotes before a parameter: the pair is skipped and yields no parameter");
            break;
        // explain_dialog puts this role over the kind_quote_opens noted first, once the walk from
        // that quote has turned out empty.
        case kind_quote_last:
            add(sentence, "a last quote with nothing after it: it opens an empty parameter, and the empty parameter ends them all");
            break;
    }
    return sentence.length;
}
