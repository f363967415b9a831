// The explanation: both programs' walks observed, one record per byte of the text walked.
#include "explain/explain.h"

#include "console/console_walk.h"
#include "dialog/dialog_walk.h"
#include "platform/known_code_pages.h"

namespace {

// The explanation being made: one at a time in each thread, which makes each call of explain_console,
// explain_dialog and split_by its thread's own (the C++ package runs them from any number at once). A
// wasm module runs in one thread and has no thread-local storage without a shared memory: there it is
// the module's.
struct Explaining {
    const unsigned char* text;
    ByteExplanation* records;
    platform::LeadByteFlags lead;
    std::int32_t element;
};

#if defined(__wasm__)
Explaining explaining;
#else
thread_local Explaining explaining;
#endif

ByteExplanation& record_at(const void* position) {
    return explaining.records[static_cast<const unsigned char*>(position) - explaining.text];
}

void set_role(const void* position, ByteRole role, bool copied) {
    ByteExplanation& record = record_at(position);
    const bool between = role == kind_separator || role == kind_quote_pair_skipped || role == kind_quote_last;
    record.element = between ? -1 : explaining.element;
    record.role = role;
    record.quote = role;
    record.copied = copied;
}

// The observers of the two walks: they step by the lead bytes given and, observing, record what the
// walk decides at the byte it decides it for; a split observes nothing and has no records.
template <bool observing>
struct ConsoleExplained {
    static constexpr bool observes = observing;
    static bool lead_byte(unsigned char byte) { return explaining.lead.flags[byte]; }
    static void note_element(int element) { explaining.element = element; }
    static void note_byte(const unsigned char* position, ByteRole role) { set_role(position, role, false); }
    static void note_copied(const unsigned char* position, ByteRole role) { set_role(position, role, true); }

    static void note_backslashes(const unsigned char* start, std::size_t length, ByteRole quote) {
        const bool halved = quote != kind_backslash;
        for (std::size_t index = 0; index < length; ++index) {
            const bool kept = !halved || index < length / 2;
            set_role(start + index, halved ? (kept ? kind_backslash_kept : kind_backslash_dropped) : kind_backslash, kept);
            ByteExplanation& record = record_at(start + index);
            record.run_index = static_cast<std::uint32_t>(index);
            record.run_length = static_cast<std::uint32_t>(length);
            record.quote = quote;
        }
    }
};

template <bool observing>
struct DialogExplained {
    static constexpr bool observes = observing;
    static const char* next_character(const char* position) { return platform::next_character(explaining.lead, position); }
    static void note_byte(const char* position, ByteRole role) { set_role(position, role, false); }

    static void note_character(const char* position, const char* next, bool quoted) {
        if (next - position == 2) {
            set_role(position, kind_lead_byte, true);
            set_role(position + 1, kind_second_byte, true);
        } else if (explaining.lead.flags[static_cast<unsigned char>(*position)]) {
            set_role(position, kind_lone_lead_byte, true);
        } else if (quoted && is_separator(*position)) {
            set_role(position, kind_quoted_separator, true);
        } else {
            set_role(position, explaining.element == 0 ? kind_program_name : kind_ordinary, true);
        }
    }
};

// The parts of an explanation's room: the records (none for a split), then the element pointers, then
// the elements' bytes.
struct Room {
    ByteExplanation* records;
    char** elements;
    char* bytes;
};

std::size_t length_of(const char* text) {
    std::size_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// The most elements a text of length bytes yields, the null entry after them included: element 0 may
// be empty, every further one takes at least one byte of the text.
std::size_t pointers_for(std::size_t length) { return length + 2; }
// The most bytes its elements hold, the NUL after each included: no byte of the text is copied twice.
std::size_t bytes_for(std::size_t length) { return 2 * length + 2; }
std::size_t records_for(std::size_t length, bool observing) { return observing ? length : 0; }

// Lays out room for text, every record a byte of no element until the walk says more, and makes the
// explanation of text the one being made.
template <bool observing>
Room begin_explaining(const char* text, std::size_t length, const bool* lead_bytes, void* room) {
    auto* records = static_cast<ByteExplanation*>(room);
    auto** elements = reinterpret_cast<char**>(records + records_for(length, observing));
    Room laid_out{records, elements, reinterpret_cast<char*>(elements + pointers_for(length))};
    if constexpr (observing)
        for (std::size_t index = 0; index < length; ++index)
            records[index] = {-1, 0, 0, kind_ordinary, kind_ordinary, false, static_cast<std::uint8_t>(text[index])};
    explaining.text = reinterpret_cast<const unsigned char*>(text);
    explaining.records = records;
    __builtin_memcpy(explaining.lead.flags, lead_bytes, sizeof explaining.lead.flags);
    explaining.element = 0;
    return laid_out;
}

template <bool observing>
Explanation walk_console(const char* text, const bool* lead_bytes, void* room) {
    const std::size_t length = length_of(text);
    const Room laid_out = begin_explaining<observing>(text, length, lead_bytes, room);
    SplitWalk walk{laid_out.bytes, laid_out.elements, 0, 0};
    walk_command_line<kind_copying, ConsoleExplained<observing>>(walk, explaining.text);
    laid_out.elements[walk.element_count] = nullptr;
    return {text, static_cast<std::uint32_t>(length), laid_out.records, {walk.element_count, laid_out.elements}};
}

template <bool observing>
Explanation walk_dialog(const char* line, const bool* lead_bytes, void* room) {
    using Observer = DialogExplained<observing>;
    const std::size_t length = length_of(line);
    const Room laid_out = begin_explaining<observing>(line, length, lead_bytes, room);
    char* bytes = laid_out.bytes;
    int count = 0;
    const char* position = line;
    // As param_count walks the line: the program name, then parameters up to the empty one, which only
    // a last quote can have walked over.
    for (;;) {
        explaining.element = count;
        const char* start = skip_to_param<Observer>(position);
        const ParamWalk walked = walk_param<true, Observer>(start, bytes);
        if (count > 0 && walked.length == 0) {
            if constexpr (observing)
                for (const char* quote = start; quote < walked.end; ++quote) set_role(quote, kind_quote_last, false);
            break;
        }
        laid_out.elements[count++] = bytes;
        bytes[walked.length] = '\0';
        bytes += walked.length + 1;
        position = walked.end;
    }
    laid_out.elements[count] = nullptr;
    return {line, static_cast<std::uint32_t>(length), laid_out.records, {count, laid_out.elements}};
}

}  // namespace

KeptPath keep_program_path(const char* path) {
    KeptPath kept{};
    kept.length = static_cast<std::uint32_t>(length_of(path));
    kept.kept = module_file_name_kept(kept.length);
    for (std::uint32_t index = 0; index < kept.kept; ++index) kept.bytes[index] = path[index];
    kept.bytes[kept.kept] = '\0';
    return kept;
}

std::size_t explanation_room(const char* text) {
    const std::size_t length = length_of(text);
    return records_for(length, true) * sizeof(ByteExplanation) + pointers_for(length) * sizeof(char*) +
           bytes_for(length);
}

Explanation explain_console(const char* text, const bool* lead_bytes, void* room) {
    return walk_console<true>(text, lead_bytes, room);
}

Explanation explain_dialog(const char* line, const bool* lead_bytes, void* room) {
    return walk_dialog<true>(line, lead_bytes, room);
}

std::size_t split_room(const char* text) {
    const std::size_t length = length_of(text);
    return pointers_for(length) * sizeof(char*) + bytes_for(length);
}

ArgumentList split_by(RuleSet rules, const char* text, const bool* lead_bytes, void* room) {
    return rules == kind_console_rules ? walk_console<false>(text, lead_bytes, room).elements
                                       : walk_dialog<false>(text, lead_bytes, room).elements;
}
