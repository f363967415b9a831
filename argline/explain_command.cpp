// argline explain: what each rule set makes of a raw line, byte by byte, as the walks of argcon and
// argbox themselves find it (explain/explain.h): a view for people, or JSON for programs.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "argline/argline.h"
#include "common/command_line.h"
#include "console/console_args.h"
#include "explain/explain.h"
#include "platform/posix/posix_start.h"

namespace {

// One rule set's explanation, in room of its own.
struct RuleExplanation {
    RuleSet rules;
    std::unique_ptr<std::max_align_t[]> room;
    Explanation explanation;
};

RuleExplanation explain_by(RuleSet rules, const char* text, const bool* lead_bytes) {
    const std::size_t words = explanation_room(text) / sizeof(std::max_align_t) + 1;
    RuleExplanation explained{rules, std::make_unique<std::max_align_t[]>(words), {}};
    void* room = explained.room.get();
    explained.explanation = rules == kind_console_rules ? explain_console(text, lead_bytes, room)
                                                        : explain_dialog(text, lead_bytes, room);
    return explained;
}

std::string sentence_of(RuleSet rules, const ByteExplanation& record) {
    char sentence[longest_sentence];
    return std::string(sentence, write_sentence(rules, record, sentence));
}

const char* program_of(RuleSet rules) { return rules == kind_console_rules ? "argcon" : "argbox"; }

// JSON: the fields of the playground's orvanel.explain, every byte string an array of numbers.

void put_byte_array(std::string& out, std::string_view bytes) {
    out += '[';
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0) out += ", ";
        out += std::to_string(static_cast<unsigned char>(bytes[i]));
    }
    out += ']';
}

void put_json_string(std::string& out, std::string_view text) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            out += {'\\', byte};
        } else if (value < 0x20 || value >= 0x7F) {
            out += {'\\', 'u', '0', '0', hex[value >> 4], hex[value & 0xF]};
        } else {
            out += byte;
        }
    }
    out += '"';
}

void put_json(std::string& out, const RuleExplanation& explained) {
    const Explanation& explanation = explained.explanation;
    out += "{\"text\": ";
    put_byte_array(out, {explanation.text, explanation.length});
    out += ", \"elements\": [";
    for (int k = 0; k < explanation.elements.count; ++k) {
        if (k > 0) out += ", ";
        put_byte_array(out, explanation.elements.elements[k]);
    }
    out += "], \"bytes\": [";
    for (std::uint32_t i = 0; i < explanation.length; ++i) {
        const ByteExplanation& record = explanation.bytes[i];
        if (i > 0) out += ", ";
        out += "{\"element\": " + std::to_string(record.element) + ", \"copied\": " + (record.copied ? "true" : "false") +
               ", \"role\": ";
        put_json_string(out, role_name(record.role));
        out += ", \"sentence\": ";
        put_json_string(out, sentence_of(explained.rules, record));
        out += '}';
    }
    out += "]}";
}

// The view for people.

// The escape sequences of the view; all empty where it is plain.
struct Palette {
    const char* heading;
    const char* copied;
    const char* dropped;  // a byte of an element that is not copied into it
    const char* between;  // a byte of no element
    const char* reset;
};

constexpr Palette plain{"", "", "", "", ""};
constexpr Palette colored{"\x1b[1m", "\x1b[32m", "\x1b[33m", "\x1b[2m", "\x1b[0m"};

bool in_color(ColorChoice choice) {
    if (choice != kind_color_auto) return choice == kind_color_always;
    const char* no_color = std::getenv("NO_COLOR");
    const char* term = std::getenv("TERM");
    const bool unwanted = (no_color != nullptr && no_color[0] != '\0') || (term != nullptr && std::strcmp(term, "dumb") == 0);
    return !unwanted && isatty(STDOUT_FILENO) == 1;
}

// A byte as a column of the view shows it: a printable ASCII character as itself, the space as SP, a
// control byte in caret notation (^A), 0x7F as DEL; nothing for the bytes from 0x80 up, whose hex
// stands beside.
std::string byte_picture(unsigned char byte) {
    if (byte == ' ') return "SP";
    if (byte > ' ' && byte < 0x7F) return std::string(1, static_cast<char>(byte));
    if (byte < ' ') return {'^', static_cast<char>(byte + '@')};
    if (byte == 0x7F) return "DEL";
    return "";
}

// What the view calls element k: the program name, or the argument or parameter by its number.
std::string element_name(std::int32_t k, const char* noun) {
    if (k == 0) return "program name";
    std::string name = noun;
    name += ' ';
    name += std::to_string(k);
    return name;
}

std::string count_of(int count, const char* noun) {
    if (count == 0) return std::string("no ") + noun + "s";
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

void put_view(std::string& out, const RuleExplanation& explained, const Options& options, bool line_empty,
              const Palette& palette) {
    const Explanation& explanation = explained.explanation;
    const bool console = explained.rules == kind_console_rules;
    const char* noun = console ? "argument" : "parameter";
    out += std::string(palette.heading) + program_of(explained.rules) + ", " + (console ? "console" : "dialog") +
           " rules, code page " + std::to_string(options.code_page) + ": the program name and " +
           count_of(explanation.elements.count - 1, noun) + palette.reset + "\n";
    if (console && line_empty)
        out += "The line is empty, so argcon cuts its own file name in its place: " +
               visible({explanation.text, explanation.length}) + "\n";
    for (int k = 0; k < explanation.elements.count; ++k)
        out += "  " + element_name(k, noun) + ": [" + visible(explanation.elements.elements[k]) + "]\n";
    const std::uint32_t last = explanation.length == 0 ? 0 : explanation.length - 1;
    const int offset_width = static_cast<int>(std::to_string(last).size());
    std::int32_t element = -2;
    for (std::uint32_t i = 0; i < explanation.length; ++i) {
        const ByteExplanation& record = explanation.bytes[i];
        if (record.element != element) {
            element = record.element;
            out += "  " + (element < 0 ? std::string("of no element") : element_name(element, noun)) + "\n";
        }
        const char* color = record.copied ? palette.copied : record.element < 0 ? palette.between : palette.dropped;
        char row[64];
        std::snprintf(row, sizeof row, "  %*u  %02x %-3s  ", offset_width, i, record.byte,
                      byte_picture(record.byte).c_str());
        char role[48];
        std::snprintf(role, sizeof role, "%-7s %-18s", record.copied ? "copied" : record.element < 0 ? "" : "dropped",
                      role_name(record.role));
        out += row + std::string(color) + role + palette.reset + "  " +
               visible(sentence_of(explained.rules, record)) + "\n";
    }
}

}  // namespace

int run_explain(const Options& options) {
    if (options.operands.empty()) usage_error("explain needs LINE: the raw command line, as one argument");
    if (options.operands.size() > 1)
        usage_error("explain takes one LINE, the raw command line as one argument, not " +
                    std::to_string(options.operands.size()) + ": quote the whole line as one word");
    const std::string& line = options.operands[0];
    if (line.size() > longest_command_line) platform_posix::refuse_command_line("argline", line.size());
    // argcon cuts its own file name in place of an empty line; argbox walks the line as it is.
    const std::string module_name = options.program.value_or(argcon_program_path);
    std::vector<RuleExplanation> explained;
    if (options.console)
        explained.push_back(explain_by(kind_console_rules, split_text(line.c_str(), module_name.c_str()),
                                       options.lead_bytes.flags));
    if (options.dialog) explained.push_back(explain_by(kind_dialog_rules, line.c_str(), options.lead_bytes.flags));
    std::string out;
    if (options.json) {
        out += '{';
        for (const RuleExplanation& one : explained) {
            if (out.size() > 1) out += ", ";
            out += one.rules == kind_console_rules ? "\"console\": " : "\"dialog\": ";
            put_json(out, one);
        }
        out += "}\n";
    } else {
        const Palette& palette = in_color(options.color) ? colored : plain;
        for (const RuleExplanation& one : explained) {
            if (!out.empty()) out += "\n";
            put_view(out, one, options, line.empty(), palette);
        }
    }
    return write_output(out) ? 0 : status_failed;
}
