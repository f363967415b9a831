// The explain module: a line explained by both programs' walks, for the page to read. Like a run, a
// call of explain is made on a module instantiated for it (the page hands the line and the module name
// over in blocks from "reserve"):
//
//   explain(line, module_name, code_page) -> i32: 1 when both explanations were made, 0 when there was
//     no memory for them. line and module_name are NUL-terminated; the console rules walk what
//     argcon keeps of module_name (module_file_name_kept) in place of an empty line. code_page
//     chooses the lead bytes of both walks.
//   text(rules), text_length(rules), records(rules): the text walked and its records, one per byte, laid
//     out as the "explanation.*" numbers say; rules is one of the "rules.*" numbers.
//   element_count(rules), element(rules, index): the elements cut, each NUL-terminated.
//   sentence(rules, record) -> address, sentence_length() -> u32: the sentence for the record at the
//     address record, in ASCII; readable until the next call.
//   role_name(role) -> address: the NUL-terminated name of each role, 0 to "roles.count" - 1.
#include <stddef.h>

#include "console/console_args.h"
#include "explain/explain.h"
#include "platform/known_code_pages.h"
#include "platform/process.h"
#include "platform/wasm/wasm_page.h"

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
    {nullptr, 0},
};

Explanation explanations[2];
KeptPath program_path;
char sentence_bytes[longest_sentence];
std::size_t sentence_bytes_length;

// Room from the heap for explaining text; null when there is none.
void* room_for(const char* text) {
    return platform::HeapAlloc(platform::GetProcessHeap(), explanation_room(text));
}

}  // namespace

extern "C" {

__attribute__((export_name("page_numbers"))) const PageNumber* exported_page_numbers() { return page_numbers; }

__attribute__((export_name("explain"))) std::int32_t explain(const char* line, const char* module_name,
                                                             std::uint32_t code_page) {
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
    program_path = keep_program_path(module_name);
    const char* console_text = split_text(line, program_path.bytes);
    void* console_room = room_for(console_text);
    void* dialog_room = room_for(line);
    if (console_room == nullptr || dialog_room == nullptr) return 0;
    explanations[kind_console_rules] = explain_console(console_text, lead.flags, console_room);
    explanations[kind_dialog_rules] = explain_dialog(line, lead.flags, dialog_room);
    return 1;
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
__attribute__((export_name("element"))) const char* element(std::uint32_t rules, int index) {
    return explanations[rules].elements.elements[index];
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

}  // extern "C"
