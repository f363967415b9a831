// The explanation of any line, held to the programs' own cut: for both rule sets and every element k,
// the bytes the explanation marks copied into element k are, in order, exactly element k as argcon's
// split_command_line and argbox's next_param cut it. The first input byte chooses the lead bytes (no
// code page's, 932's, 936's or 1361's); the rest, up to a NUL, is the line.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_check.h"
#include "platform/known_code_pages.h"
#include "tests/explained_split.h"

namespace {

// The first input byte modulo the array's length is the index, so a byte of 6 picks 936.
constexpr std::uint32_t code_pages[] = {1252, 932, 936, 1361};

// What holds for every record, whatever the line.
void check_records(RuleSet rules, const Explanation& explanation) {
    // A sentence may fill the whole array, so no NUL can be relied on; only the length that
    // write_sentence returns says how many bytes to read.
    char sentence[longest_sentence];
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        const ByteExplanation& record = explanation.bytes[index];
        check(record.role < byte_role_count, "every byte has a role");
        check(record.byte == static_cast<std::uint8_t>(explanation.text[index]), "a record holds its byte");
        check(record.element >= -1 && record.element < explanation.elements.count, "an element of the list or none");
        const bool between = record.role == kind_separator || record.role == kind_quote_pair_skipped ||
                             record.role == kind_quote_last;
        check(between == (record.element == -1), "a byte of no element is one between elements");
        check(!between || !record.copied, "a byte of no element is not copied");
        const bool in_run = record.role == kind_backslash_kept || record.role == kind_backslash_dropped ||
                            record.role == kind_backslash;
        // A run_length of 0 marks a byte outside any run. Inside one, run_index counts from 0, so
        // three backslashes have places 0, 1 and 2.
        check(in_run == (record.run_length > 0), "only a backslash is of a run");
        check(!in_run || (record.run_index < record.run_length && record.byte == '\\'), "a run's place within it");
        // The roles whose byte is left out are listed, so a role added later counts as copied
        // unless it is named here or in between.
        check(record.copied == (record.role != kind_backslash_dropped && record.role != kind_program_name_quote &&
                                record.role != kind_quote_opens && record.role != kind_quote_closes &&
                                record.role != kind_quote_doubled && !between),
              "the role says whether the byte is copied");
        const std::size_t length = write_sentence(rules, record, sentence);
        check(length > 0 && length <= longest_sentence, "every byte has a sentence");
        for (std::size_t at = 0; at < length; ++at) {
            check(sentence[at] >= 0x20 && sentence[at] < 0x7F, "sentences are printable ASCII");
            check(sentence[at] != '"' && sentence[at] != '\\', "sentences hold no quote or backslash");
        }
        // Role, byte and run stay as they are while the element moves on by one (-1 becomes 0) and
        // copied flips. A sentence built from either of these changes here. Comparing lengths
        // first keeps memcmp to bytes that both calls wrote.
        ByteExplanation elsewhere = record;
        elsewhere.element = record.element + 1;
        elsewhere.copied = !record.copied;
        char other[longest_sentence];
        check(write_sentence(rules, elsewhere, other) == length && std::memcmp(other, sentence, length) == 0,
              "a sentence does not depend on the element or the copy");
    }
}

// Goes from single bytes to the whole line: each record is checked alone, then the element list
// and the joined copied bytes are each compared with one cut by the program. A wrong copied flag
// can thus show even when the list is right.
void check_rules(RuleSet rules, const std::string& line, const bool* lead_bytes) {
    const ExplainedText explained(rules, line, lead_bytes);
    const Explanation& explanation = explained.explanation;
    // The extra byte compared is the ending NUL. The length test comes first so that memcmp runs
    // only over texts of equal length.
    check(explanation.length == line.size() && std::memcmp(explanation.text, line.c_str(), line.size() + 1) == 0,
          "the text walked is the line");
    check_records(rules, explanation);
    const Elements cut = rules == kind_console_rules ? argcon_elements(line) : argbox_elements(line);
    check(explained_elements(explanation) == cut, "the explanation cuts the elements the program cuts");
    check(copied_elements(explanation) == cut, "the bytes copied into element k are element k");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The fuzzer calls this function many times in one process, so the doubles' state has to start
    // afresh for each input.
    platform_double::reset();
    const std::uint32_t code_page = code_pages[data[0] % (sizeof code_pages / sizeof code_pages[0])];
    // With a single input byte the bound is 0 and nothing after it is read; the line is then
    // empty. The bytes 01 61 00 62 give the line "a" under 932.
    const std::string line(reinterpret_cast<const char*>(data + 1), strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    // The programs' splitting takes no table as an argument, while the explanation is handed
    // lead.flags; both must use the same table for the cuts to be comparable.
    use_lead_bytes(lead.flags);
    check_rules(kind_console_rules, line, lead.flags);
    check_rules(kind_dialog_rules, line, lead.flags);
    return 0;
}
