// The explain module: a line explained by both programs' walks, its elements alone, and the lines that
// both programs' rules cut back into a list, for the page to read. The page keeps one instance of it
// and clears its memory before every call, as process.cpp's static_end and heap_end say (it hands the
// line, the module name and the list over in blocks from "reserve"):
//
//   explain(line, module_name, code_page) -> i32: 1 when both explanations were made, 0 when there was
//     no memory for them. line and module_name are NUL-terminated; the console rules walk what
//     argcon keeps of module_name (module_file_name_kept) in place of an empty line. code_page
//     chooses the lead bytes of both walks.
//   text(rules), text_length(rules), records(rules): the text walked and its records, one per byte, laid
//     out as the "explanation.*" numbers say; rules is one of the "rules.*" numbers.
//   element_count(rules), elements(rules): the elements cut: their count and the address of their
//     addresses, each element NUL-terminated.
//   split(line, module_name, code_page, rules) -> i32: the elements alone that rules cut, by the same
//     walk observed by nothing, then read with elements(rules) as after explain; their count, -1 when
//     there was no memory for them.
//   sentence(rules, record) -> address, sentence_length() -> u32: the sentence for the record at the
//     address record, in ASCII; readable until the next call.
//   role_name(role) -> address: the NUL-terminated name of each role, 0 to "roles.count" - 1.
//   quote(rules, path, path_length, arguments, count, code_page) -> i32: the line that rules cut back
//     into the program path and the arguments, stepping by code_page's lead bytes (an unknown code page
//     has none). path, path_length: the program path's bytes; arguments: count records of two 32-bit
//     words each, laid out as the "byte_string.*" numbers say: the address of the argument's bytes and
//     their count. No NUL is needed anywhere. Returns 1 when the line was made, 0 when the rules cannot
//     express the list, -1 when there was no memory for the line. The results of each rule set stay
//     readable until the next call that clears the memory, so both can be made on the same records:
//   quoted_line(rules) -> address, quoted_length(rules) -> u32: the line's bytes (no NUL), after a 1.
//   problem_argument(rules) -> i32: after a 0, the index of the first argument that cannot be written,
//     or "quote.program_path" (-1) for the program path.
//   problem_reason(rules) -> address, problem_reason_length(rules) -> u32: after a 0, a sentence in
//     ASCII saying why ("it holds a double quote, which the dialog rules always remove").
#include <stddef.h>

#include "console/console_args.h"
#include "explain/explain.h"
#include "platform/known_code_pages.h"
#include "platform/process.h"
#include "platform/wasm/wasm_page.h"
#include "quote/quote.h"

// The layout of the argument records the page writes: the address of the bytes, then their count.
static_assert(sizeof(ByteString) == 8 && offsetof(ByteString, length) == 4);

namespace {

using platform_wasm::PageNumber;

// The layout of the records and the numbers of the rule sets and roles, read by the page as it reads
// the programs' numbers.
const PageNumber page_numbers[] = {
    {"explanation.size", sizeof(ByteExplanation)},
    {"explanation.element", offsetof(ByteExplanation, element)},
    {"explanation.run_index", offsetof(ByteExplanation, run_index)},
    {"explanation.run_length", offsetof(ByteExplanation, run_length)},
    {"explanation.role", offsetof(ByteExplanation, role)},
    {"explanation.quote", offsetof(ByteExplanation, quote)},
    {"explanation.copied", offsetof(ByteExplanation, copied)},
    {"explanation.byte", offsetof(ByteExplanation, byte)},
    {"roles.count", byte_role_count},
    {"rules.console", kind_console_rules},
    {"rules.dialog", kind_dialog_rules},
    {"byte_string.size", sizeof(ByteString)},
    {"byte_string.bytes", offsetof(ByteString, bytes)},
    {"byte_string.length", offsetof(ByteString, length)},
    {"quote.program_path", static_cast<std::uint32_t>(program_path_index)},
    {nullptr, 0},
};

Explanation explanations[2];
KeptPath program_path;
char sentence_bytes[longest_sentence];
std::size_t sentence_bytes_length;

// The quoting's result by each rule set, and the line when it was made.
struct Quoted {
    QuoteResult result;
    const char* line;
};
Quoted quoted[2];

std::uint32_t length_of(const char* text) {
    std::uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

// Room of size bytes from the heap; null when there is none.
void* room_of(std::size_t size) { return platform::HeapAlloc(platform::GetProcessHeap(), size); }

// What the console rules walk for line: line, or what argcon keeps of module_name in place of an empty
// line (kept in program_path).
const char* console_text(const char* line, const char* module_name) {
    program_path = keep_program_path(module_name);
    return split_text(line, program_path.bytes);
}

}  // namespace

extern "C" {

__attribute__((export_name("page_numbers"))) const PageNumber* exported_page_numbers() { return page_numbers; }

__attribute__((export_name("explain"))) std::int32_t explain(const char* line, const char* module_name,
                                                             std::uint32_t code_page) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    const char* walked = console_text(line, module_name);
    void* console_room = room_of(explanation_room(walked));
    void* dialog_room = room_of(explanation_room(line));
    if (console_room == nullptr || dialog_room == nullptr) return 0;
    explanations[kind_console_rules] = explain_console(walked, lead.flags, console_room);
    explanations[kind_dialog_rules] = explain_dialog(line, lead.flags, dialog_room);
    return 1;
}

__attribute__((export_name("split"))) std::int32_t split(const char* line, const char* module_name, std::uint32_t code_page,
                                                         std::uint32_t rules) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    const char* text = rules == kind_console_rules ? console_text(line, module_name) : line;
    void* room = room_of(split_room(text));
    if (room == nullptr) return -1;
    explanations[rules].elements = split_by(static_cast<RuleSet>(rules), text, lead.flags, room);
    return explanations[rules].elements.count;
}

__attribute__((export_name("text"))) const char* text(std::uint32_t rules) { return explanations[rules].text; }
__attribute__((export_name("text_length"))) std::uint32_t text_length(std::uint32_t rules) {
    return explanations[rules].length;
}
__attribute__((export_name("records"))) const ByteExplanation* records(std::uint32_t rules) {
    return explanations[rules].bytes;
}
__attribute__((export_name("element_count"))) int element_count(std::uint32_t rules) {
    return explanations[rules].elements.count;
}
__attribute__((export_name("elements"))) char* const* elements(std::uint32_t rules) {
    return explanations[rules].elements.elements;
}

__attribute__((export_name("sentence"))) const char* sentence(std::uint32_t rules, const ByteExplanation* record) {
    sentence_bytes_length = write_sentence(static_cast<RuleSet>(rules), *record, sentence_bytes);
    return sentence_bytes;
}
__attribute__((export_name("sentence_length"))) std::uint32_t sentence_length() {
    return static_cast<std::uint32_t>(sentence_bytes_length);
}

__attribute__((export_name("role_name"))) const char* exported_role_name(std::uint32_t role) {
    return role_name(static_cast<ByteRole>(role));
}

__attribute__((export_name("quote"))) std::int32_t quote(std::uint32_t rules, const char* path, std::uint32_t path_length,
                                                         const ByteString* arguments, std::uint32_t count,
                                                         std::uint32_t code_page) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    const QuoteList list{{path, path_length}, arguments, count, lead.flags};
    QuoteResult (*const quote_by)(const QuoteList&, char*, std::uint32_t) = rules == kind_console_rules ? quote_console : quote_dialog;
    // Written at once into a block that holds the longest line the list can make.
    const auto room = static_cast<std::uint32_t>(quote_room(list));
    char* line = static_cast<char*>(room_of(room));
    if (line == nullptr) return -1;
    Quoted& made = quoted[rules];
    made.result = quote_by(list, line, room);
    made.line = line;
    return made.result.reason == nullptr ? 1 : 0;
}

__attribute__((export_name("quoted_line"))) const char* quoted_line(std::uint32_t rules) { return quoted[rules].line; }
__attribute__((export_name("quoted_length"))) std::uint32_t quoted_length(std::uint32_t rules) {
    return quoted[rules].result.length;
}
__attribute__((export_name("problem_argument"))) std::int32_t problem_argument(std::uint32_t rules) {
    return quoted[rules].result.element;
}
__attribute__((export_name("problem_reason"))) const char* problem_reason(std::uint32_t rules) {
    return quoted[rules].result.reason;
}
__attribute__((export_name("problem_reason_length"))) std::uint32_t problem_reason_length(std::uint32_t rules) {
    return quoted[rules].result.reason == nullptr ? 0 : length_of(quoted[rules].result.reason);
}

}  // extern "C"
