// The explanation of a line: for every byte of the text a rule set walks, the element the byte went to,
// whether it was copied there and the role it played. It is made by the very walks that argcon and
// argbox run (console/console_walk.h, dialog/dialog_walk.h), observed, and stepped by the lead bytes
// the caller gives instead of the process's own. Nothing here calls the platform or allocates: the
// caller hands over the room (explanation_room) and the result points into it. Each call keeps what it
// works on in its own thread, so calls from several threads at once do not meet.
//
// What a caller may rely on:
// - bytes holds exactly one record per byte of text, in order; text is NUL-terminated.
// - For every element k, the bytes whose record says element k and copied, taken in order, are exactly
//   element k as the program cuts it (for the dialog rules element 0 is the program name as the rules
//   consume it, not the module file name that param_at(0) reports).
// - A record's element is -1 only for a byte of no element: a separator between elements, a skipped
//   pair of quotes, a last quote that opens the empty parameter (kind_quote_last).
// - Role names (role_name) are stable lower-case words joined by '-', the names the documentation and
//   the page's API use.
// - A sentence (write_sentence) is plain ASCII without quotes or backslashes, at most longest_sentence
//   bytes, no NUL written; it depends on the rules and the record's role, quote, byte and run alone.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/byte_role.h"
#include "common/command_line.h"
#include "console/console_args.h"

enum RuleSet : std::uint8_t { kind_console_rules, kind_dialog_rules };

// What one byte of the walked text became.
struct ByteExplanation {
    std::int32_t element;       // 0 the program name, 1... the arguments or parameters, -1 none
    std::uint32_t run_index;    // a backslash of a run: its place in the run, 0 the first; 0 otherwise
    std::uint32_t run_length;   // a backslash of a run: the backslashes in it; 0 for every other byte
    ByteRole role;
    ByteRole quote;             // a backslash of a run: the role of the quote after it, kind_backslash
                                // when no quote follows; for every other byte the same as role
    bool copied;                // copied into element
    std::uint8_t byte;          // the byte itself
};

struct Explanation {
    const char* text;           // the text walked, NUL-terminated
    std::uint32_t length;       // its bytes, the NUL not counted
    ByteExplanation* bytes;     // length records
    ArgumentList elements;      // the elements cut, element 0 first, as split_command_line lays them out
};

// The program's own file path as the console rules walk it in place of an empty line: what argcon's
// buffer keeps of it (module_file_name_kept in console/console_args.h), and how long it was.
struct KeptPath {
    char bytes[module_file_name_size];  // the bytes kept, NUL-terminated
    std::uint32_t length;               // the whole path's bytes
    std::uint32_t kept;                 // the bytes kept, the NUL not counted; below length when cut
};

// What argcon keeps of path (NUL-terminated).
KeptPath keep_program_path(const char* path);

// The bytes of room an explanation of text (NUL-terminated) needs, aligned as malloc aligns.
std::size_t explanation_room(const char* text);

// The console rules on text (the RawCommandLine, or what split_text in console/console_args.h chooses
// in its place: for an empty line, a KeptPath's bytes), stepping by lead_bytes: 256 flags, one per
// byte value. room: explanation_room bytes.
Explanation explain_console(const char* text, const bool* lead_bytes, void* room);

// The dialog rules on line, stepping by lead_bytes, into room as for explain_console: element 0 and
// every parameter that param_count counts.
Explanation explain_dialog(const char* line, const bool* lead_bytes, void* room);

// The bytes of room a split of text (NUL-terminated) needs, aligned as malloc aligns.
std::size_t split_room(const char* text);

// The elements alone that explain_console (rules kind_console_rules) or explain_dialog gives for text,
// cut by the same walk without a record of the bytes, into room of split_room bytes.
ArgumentList split_by(RuleSet rules, const char* text, const bool* lead_bytes, void* room);

// The stable name of role ("quote-opens").
const char* role_name(ByteRole role);

inline constexpr std::size_t longest_sentence = 200;

// Writes the sentence for people that tells what record's byte is under rules ("the 2nd of 4
// backslashes before a quote, kept: 4 become 2, and the quote opens a quoted stretch") to destination,
// which has room for longest_sentence bytes; returns the bytes written.
std::size_t write_sentence(RuleSet rules, const ByteExplanation& record, char* destination);
