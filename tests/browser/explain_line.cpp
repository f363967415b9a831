// The native explanation of lines, for the browser tests to compare the page's orvanel.explain with.
// Reads one case a line from standard input, "CODE_PAGE HEX_LINE HEX_MODULE_NAME" (an empty line or
// module name as "-"), and writes for each one line of JSON in the shape orvanel.explain resolves to,
// every byte string as an array of numbers:
//   {"console":{"text":[...],"elements":[[...],...],"bytes":[{"element":0,"copied":true,"role":"...",
//    "sentence":"..."},...]},"dialog":{...}}
// Usage: explain_line < CASES
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console/console_args.h"
#include "explain/explain.h"
#include "platform/known_code_pages.h"

namespace {

std::string from_hex(const std::string& hex) {
    std::string bytes;
    if (hex == "-") return bytes;
    for (std::size_t at = 0; at + 1 < hex.size(); at += 2) bytes += static_cast<char>(std::stoi(hex.substr(at, 2), nullptr, 16));
    return bytes;
}

void write_bytes(std::ostream& out, const char* bytes, std::size_t length) {
    out << '[';
    for (std::size_t at = 0; at < length; ++at) out << (at > 0 ? "," : "") << static_cast<unsigned>(static_cast<unsigned char>(bytes[at]));
    out << ']';
}

void write_explanation(std::ostream& out, RuleSet rules, const Explanation& explanation) {
    out << "{\"text\":";
    write_bytes(out, explanation.text, explanation.length);
    out << ",\"elements\":[";
    for (int index = 0; index < explanation.elements.count; ++index) {
        const std::string element = explanation.elements.elements[index];
        if (index > 0) out << ',';
        write_bytes(out, element.data(), element.size());
    }
    out << "],\"bytes\":[";
    char sentence[longest_sentence];
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        const ByteExplanation& record = explanation.bytes[index];
        // Sentences are ASCII without quotes or backslashes, so they go into JSON as they are.
        const std::size_t length = write_sentence(rules, record, sentence);
        out << (index > 0 ? "," : "") << "{\"element\":" << record.element << ",\"copied\":" << (record.copied ? "true" : "false")
            << ",\"role\":\"" << role_name(record.role) << "\",\"sentence\":\"" << std::string(sentence, length) << "\"}";
    }
    out << "]}";
}

}  // namespace

int main() {
    std::string case_line;
    while (std::getline(std::cin, case_line)) {
        std::istringstream fields(case_line);
        std::uint32_t code_page = 0;
        std::string line_hex, module_hex;
        if (!(fields >> code_page >> line_hex >> module_hex)) {
            std::cerr << "explain_line: a case is CODE_PAGE HEX_LINE HEX_MODULE_NAME, not: " << case_line << '\n';
            return 2;
        }
        const std::string line = from_hex(line_hex);
        const std::string module_name = from_hex(module_hex);
        const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);
        const char* console_text = split_text(line.c_str(), module_name.c_str());
        std::vector<std::max_align_t> console_room(explanation_room(console_text) / sizeof(std::max_align_t) + 1);
        std::vector<std::max_align_t> dialog_room(explanation_room(line.c_str()) / sizeof(std::max_align_t) + 1);
        std::cout << "{\"console\":";
        write_explanation(std::cout, kind_console_rules, explain_console(console_text, lead.flags, console_room.data()));
        std::cout << ",\"dialog\":";
        write_explanation(std::cout, kind_dialog_rules, explain_dialog(line.c_str(), lead.flags, dialog_room.data()));
        std::cout << "}\n";
    }
    return 0;
}
