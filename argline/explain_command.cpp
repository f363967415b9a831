// argline explain: what each rule set makes of a raw line, byte by byte, as the walks of argcon and
// argbox themselves find it (explain/explain.h): a view for people, or JSON for programs.
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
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

// path: the program path the console rules walked in place of an empty line, or null.
void put_json(std::string& out, const RuleExplanation& explained, const KeptPath* path) {
    const Explanation& explanation = explained.explanation;
    out += "{\"text\": ";
    put_byte_array(out, {explanation.text, explanation.length});
    if (path != nullptr)
        out += ", \"path\": {\"length\": " + std::to_string(path->length) + ", \"kept\": " + std::to_string(path->kept) + "}";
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

// The view's lines, fitted to width columns (no limit when width is 0): what is put goes on from the
// column the line has reached, and a line that would pass width is broken, the next one beginning
// with indent spaces. A break is never made at the line's indent, so nothing is lost when a piece is
// wider than the room; escape sequences of the palette take no column.
struct Lines {
    std::string& out;
    std::size_t width;
    std::size_t indent;
    std::size_t column;
};

bool breaks_before(const Lines& lines, std::size_t columns) {
    return lines.width != 0 && lines.column + columns > lines.width && lines.column > lines.indent;
}

void break_line(Lines& lines) {
    lines.out += '\n';
    lines.out.append(lines.indent, ' ');
    lines.column = lines.indent;
}

// The end of a line; the next begins at column 0 with indent for its continuations.
void end_line(Lines& lines, std::size_t indent) {
    lines.out += '\n';
    lines.column = 0;
    lines.indent = indent;
}

// text as it is, taking columns, never broken.
void put_fixed(Lines& lines, std::string_view text, std::size_t columns) {
    lines.out += text;
    lines.column += columns;
}

// Bytes drawn by visible: broken anywhere but inside a {hh}, so that no space is lost at a break.
void put_shown(Lines& lines, std::string_view shown) {
    for (std::size_t at = 0; at < shown.size();) {
        const std::size_t length = shown[at] == '{' ? 4 : 1;
        if (breaks_before(lines, length)) break_line(lines);
        put_fixed(lines, shown.substr(at, length), length);
        at += length;
    }
}

// Words, separated by single spaces: a break takes the place of a space; a word wider than a line is
// broken as shown bytes are.
void put_words(Lines& lines, std::string_view text) {
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, end - at);
        if (at > 0) {
            if (breaks_before(lines, 1 + word.size())) {
                break_line(lines);
            } else {
                put_fixed(lines, " ", 1);
            }
        }
        put_shown(lines, word);
        at = end + 1;
    }
}

// The least room a sentence is given beside its byte's row; on a narrower terminal it goes below.
constexpr std::size_t narrowest_sentence = 24;
constexpr std::size_t sentence_indent = 6;

// An element's line, "  argument 1: [a b]", its bytes lined up after the bracket where there is room.
void put_element(Lines& lines, const std::string& name, std::string_view bytes) {
    const std::string head = "  " + name + ": [";
    lines.indent = lines.width == 0 || head.size() * 2 < lines.width ? head.size() : 4;
    put_fixed(lines, head, head.size());
    put_shown(lines, visible(bytes));
    put_shown(lines, "]");
    end_line(lines, 2);
}

// The program path that argcon walks in place of the empty line, which is program cut as its buffer
// keeps it, with what it left out.
struct WalkedPath {
    const KeptPath& kept;
    std::string_view program;
};

// The lines that say what argcon walks in place of the empty line, and what it left out.
void put_program_path(Lines& lines, const WalkedPath& walked) {
    const KeptPath& path = walked.kept;
    put_words(lines, "The line is empty, so argcon cuts its own file name in its place:");
    put_fixed(lines, " ", 1);
    put_shown(lines, visible({path.bytes, path.kept}));
    end_line(lines, 2);
    if (path.kept == path.length) return;
    put_words(lines, "The file name is " + std::to_string(path.length) + " bytes, more than argcon's " +
                         std::to_string(module_file_name_size) + "-byte buffer holds with its NUL: argcon keeps bytes 0 to " +
                         std::to_string(path.kept - 1) + " and cuts those alone, leaving out the last " +
                         std::to_string(path.length - path.kept) + ":");
    put_fixed(lines, " [", 2);
    put_shown(lines, visible(walked.program.substr(path.kept)));
    put_shown(lines, "]");
    end_line(lines, 2);
}

void put_view(std::string& out, std::size_t width, const RuleExplanation& explained, const Options& options,
              const WalkedPath* path, const Palette& palette) {
    const Explanation& explanation = explained.explanation;
    const bool console = explained.rules == kind_console_rules;
    const char* noun = console ? "argument" : "parameter";
    Lines lines{out, width, 2, 0};
    out += palette.heading;
    put_words(lines, std::string(program_of(explained.rules)) + ", " + (console ? "console" : "dialog") +
                         " rules, code page " + std::to_string(options.code_page) + ": the program name and " +
                         count_of(explanation.elements.count - 1, noun));
    out += palette.reset;
    end_line(lines, 2);
    if (path != nullptr) put_program_path(lines, *path);
    for (int k = 0; k < explanation.elements.count; ++k)
        put_element(lines, element_name(k, noun), explanation.elements.elements[k]);
    const std::uint32_t last = explanation.length == 0 ? 0 : explanation.length - 1;
    const int offset_width = static_cast<int>(std::to_string(last).size());
    // "  offset  hh pic  copied  role                ": the columns before the sentence.
    const std::size_t row_width = 40 + static_cast<std::size_t>(offset_width);
    const bool beside = width == 0 || width >= row_width + narrowest_sentence;
    std::int32_t element = -2;
    for (std::uint32_t i = 0; i < explanation.length; ++i) {
        const ByteExplanation& record = explanation.bytes[i];
        if (record.element != element) {
            element = record.element;
            put_words(lines, "  " + (element < 0 ? std::string("of no element") : element_name(element, noun)));
            end_line(lines, 2);
        }
        const char* color = record.copied ? palette.copied : record.element < 0 ? palette.between : palette.dropped;
        char row[64];
        std::snprintf(row, sizeof row, "  %*u  %02x %-3s  ", offset_width, i, record.byte,
                      byte_picture(record.byte).c_str());
        char role[48];
        std::snprintf(role, sizeof role, "%-7s %-18s", record.copied ? "copied" : record.element < 0 ? "" : "dropped",
                      role_name(record.role));
        // With the sentence below it, the row ends without the padding of its last column.
        std::string_view role_column = role;
        if (!beside) role_column = role_column.substr(0, role_column.find_last_not_of(' ') + 1);
        put_fixed(lines, row + std::string(color) + std::string(role_column) + palette.reset + (beside ? "  " : ""),
                  row_width);
        if (beside) {
            lines.indent = row_width;
        } else {
            end_line(lines, sentence_indent);
            put_fixed(lines, std::string(sentence_indent, ' '), sentence_indent);
        }
        put_words(lines, visible(sentence_of(explained.rules, record)));
        end_line(lines, 2);
    }
}

// Where the view is fitted: the terminal's width when standard output is one (COLUMNS, then 80, when
// the terminal gives none); no limit in a pipe or a file, so that scripts read whole lines.
std::size_t view_width() {
    if (isatty(STDOUT_FILENO) != 1) return 0;
    winsize size{};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    const char* columns = std::getenv("COLUMNS");
    const long given = columns != nullptr ? std::strtol(columns, nullptr, 10) : 0;
    return given > 0 && given < 100000 ? static_cast<std::size_t>(given) : 80;
}

}  // namespace

int run_explain(const Options& options) {
    if (options.operands.empty()) usage_error("explain needs LINE: the raw command line, as one argument");
    if (options.operands.size() > 1) {
        for (std::size_t i = 1; i < options.operands.size() && !options.options_ended; ++i) {
            if (is_option_word(options.operands[i]))
                usage_error(visible(options.operands[i]) + " comes after LINE, where it is no option: explain takes " +
                            "its options before LINE");
        }
        usage_error("explain takes one LINE, the raw command line as one argument, not " +
                    std::to_string(options.operands.size()) + ": quote the whole line as one word");
    }
    const std::string& line = options.operands[0];
    if (line.size() > longest_command_line) platform_posix::refuse_command_line("argline", line.size());
    // argcon cuts what its buffer keeps of its own file name in place of an empty line; argbox walks
    // the line as it is.
    const std::string program = options.program.value_or(argcon_program_path);
    const KeptPath path = keep_program_path(program.c_str());
    const WalkedPath walked{path, program};
    const bool path_walked = line.empty();
    std::vector<RuleExplanation> explained;
    if (options.console)
        explained.push_back(explain_by(kind_console_rules, split_text(line.c_str(), path.bytes), options.lead_bytes.flags));
    if (options.dialog) explained.push_back(explain_by(kind_dialog_rules, line.c_str(), options.lead_bytes.flags));
    std::string out;
    if (options.json) {
        out += '{';
        for (const RuleExplanation& one : explained) {
            const bool console = one.rules == kind_console_rules;
            if (out.size() > 1) out += ", ";
            out += console ? "\"console\": " : "\"dialog\": ";
            put_json(out, one, console && path_walked ? &path : nullptr);
        }
        out += "}\n";
    } else {
        const Palette& palette = in_color(options.color) ? colored : plain;
        const std::size_t width = view_width();
        for (const RuleExplanation& one : explained) {
            const bool console = one.rules == kind_console_rules;
            if (!out.empty()) out += "\n";
            put_view(out, width, one, options, console && path_walked ? &walked : nullptr, palette);
        }
    }
    return write_output(out) ? 0 : status_failed;
}
