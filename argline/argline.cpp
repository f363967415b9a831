// argline's command line: the command, its options, --help and --version.
#include "argline/argline.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/command_line.h"
#include "platform/code_page.h"

namespace {

// Used twice: usage_error prints it to standard error between the problem and its closing hint,
// and --help prints it to standard output with help joined on. Both rely on the final line feed,
// and help therefore opens with an empty line.
constexpr char usage[] =
    "Usage: argline quote [--rules console|dialog] [--code-page N] [--program PATH]\n"
    "                     [--] [ARG...]\n"
    "       argline explain [--rules console|dialog|both] [--code-page N]\n"
    "                       [--program PATH] [--json] [--color=auto|always|never]\n"
    "                       [--] LINE\n"
    "       argline --help | --version\n";

constexpr char help[] =
    "\n"
    "quote writes the raw Windows command line that the rules cut back into the\n"
    "program path and exactly the ARGs, then a line feed: argcon's console rules by\n"
    "default, or argbox's dialog rules. Where the rules cannot express the list, it\n"
    "writes nothing and says why on standard error.\n"
    "\n"
    "explain shows, for every byte of LINE (one raw command line, given as one\n"
    "argument after the options), the element it goes to, whether it is copied\n"
    "there, and why: argcon's rules and argbox's, one after the other; on a\n"
    "terminal, fitted to its width.\n"
    "\n"
    "  --rules R       console (argcon; quote's default), dialog (argbox), or both\n"
    "                  (explain's default)\n"
    "  --code-page N   the ANSI code page whose two-byte characters count: 932, 936,\n"
    "                  949, 950, 1361, 65001 or 1252 (leading zeros allowed); by\n"
    "                  default the one the locale gives (LC_ALL, LC_CTYPE, LANG)\n"
    "  --program PATH  quote: the program path the line begins with (by default\n"
    "                  argcon's or argbox's, under C:\\Program Files\\Orvanel);\n"
    "                  explain: the program file name that argcon cuts in place of\n"
    "                  an empty LINE (by default argcon's), as much of it as its\n"
    "                  260-byte buffer holds; a path, so at most 32767 bytes\n"
    "  --json          explain: {\"console\": {...}, \"dialog\": {...}}, each with\n"
    "                  text, elements and bytes, every byte string an array of\n"
    "                  numbers\n"
    "  --color=WHEN    explain: auto (on a terminal, unless NO_COLOR is set), always\n"
    "                  or never\n"
    "\n"
    "Exit status: 0 done; 1 the rules cannot express the list, or the output could\n"
    "not be written; 2 a usage error; 126 LINE is longer than a Windows command line\n"
    "can be (32767 bytes). A reader that goes away ends argline by SIGPIPE, as it\n"
    "ends other filters.\n";

// The value of option name at argv[i]: after "=" in the same word, or the next word (i moves on to
// it) when long_form_only is false; nothing when argv[i] is another option.
std::optional<std::string> option_value(const char* name, int argc, char** argv, int& i, bool long_form_only) {
    const std::size_t length = std::strlen(name);
    // Only a prefix is compared here, so the byte after the name decides: with --rules, the word
    // --rules=dialog yields dialog, --rules= yields an empty string rather than nothing, and
    // --rulesX yields nothing and ends up as an unknown option.
    if (std::strncmp(argv[i], name, length) != 0) return std::nullopt;
    if (argv[i][length] == '=') return std::string(argv[i] + length + 1);
    if (argv[i][length] != '\0') return std::nullopt;
    // A bare --color is refused instead of taking the next word, which for explain could well be
    // LINE itself.
    if (long_form_only) usage_error(std::string(name) + " needs a value: " + name + "=auto, =always or =never");
    if (i + 1 == argc) usage_error(std::string(name) + " needs a value");
    // The next word is taken whatever it looks like, even "--" or another option. Since i is the
    // caller's own index, its loop then steps past the value.
    return std::string(argv[++i]);
}

// Built from the same table that platform::find_code_page stands for in code_page_option's check,
// so the message needs no list of its own.
std::string known_code_page_list() {
    std::string list;
    for (const platform::KnownCodePage& page : platform::known_code_pages) {
        if (!list.empty()) list += ", ";
        list += std::to_string(page.id);
    }
    return list;
}

// A decimal number, leading zeros and all, as a number is read anywhere else: 932, 0932 and 00000932
// are one code page. Past the zeros, more than five digits are more than any code page has.
std::uint32_t code_page_option(const std::string& value) {
    std::uint32_t code_page = 0;
    const std::size_t first = value.find_first_not_of('0');
    // The test for npos must come before the subtraction: a value of zeros alone has no first
    // other digit. For 0932, first is 1 and three digits count. At most five significant digits
    // keep the sum at or below 99999, so it cannot overflow.
    bool digits = !value.empty() && (first == std::string::npos || value.size() - first <= 5);
    for (const char digit : value) {
        // Once false, digits stays false, so a stray byte anywhere refuses the whole value and the
        // sum stops growing there.
        digits = digits && digit >= '0' && digit <= '9';
        if (digits) code_page = code_page * 10 + static_cast<std::uint32_t>(digit - '0');
    }
    if (!digits || platform::find_code_page(code_page) == nullptr)
        usage_error("--code-page " + visible(value) + " is not a known code page: one of " + known_code_page_list());
    return code_page;
}

// Sets which rule sets options asks for.
void rules_option(Options& options, const std::string& value, bool explaining) {
    // For quote, "both" stays false here and so falls into the error below, because quote writes
    // one line by one rule set.
    const bool both = value == "both" && explaining;
    if (value != "console" && value != "dialog" && !both)
        usage_error("--rules " + visible(value) + " is not one of console, dialog" + (explaining ? ", both" : ""));
    // Each flag is cleared only by the other set's name, so "both" leaves the two set and at least
    // one is always set. Both are overwritten, so the last --rules given wins.
    options.console = value != "dialog";
    options.dialog = value != "console";
}

ColorChoice color_option(const std::string& value) {
    if (value == "auto") return kind_color_auto;
    if (value == "always") return kind_color_always;
    if (value == "never") return kind_color_never;
    usage_error("--color=" + visible(value) + " is not one of auto, always, never");
}

[[noreturn]] void finish_with(std::string_view text) {
    // The status follows the write, so --help or --version into a full disk ends with
    // status_failed, not 0.
    std::exit(write_output(text) ? 0 : status_failed);
}

// The options of command from argv[first] on, up to "--" or the first word that is no option; the
// rest are the operands.
Options parse_options(const std::string& command, int argc, char** argv, int first) {
    const bool explaining = command == "explain";
    // The defaults before any option: console alone for quote, both sets for explain. The code
    // page 0 is only a placeholder, replaced below when no --code-page is given.
    Options options{true, explaining, 0, {}, std::nullopt, false, kind_color_auto, {}, false};
    bool code_page_given = false;
    int i = first;
    for (; i < argc; ++i) {
        const std::string word = argv[i];
        // This must be tested before is_option_word, which also accepts "--" and would let it end
        // as an unknown option. The extra ++i keeps it out of the operands.
        if (word == "--") {
            options.options_ended = true;
            ++i;
            break;
        }
        if (!is_option_word(word)) break;
        if (word == "--help") finish_with(std::string(usage) + help);
        // option_value leaves i alone when the name does not match, so the branches can try the
        // same word one after another.
        if (const auto value = option_value("--rules", argc, argv, i, false)) {
            rules_option(options, *value, explaining);
        } else if (const auto page = option_value("--code-page", argc, argv, i, false)) {
            options.code_page = code_page_option(*page);
            code_page_given = true;
        } else if (const auto path = option_value("--program", argc, argv, i, false)) {
            if (path->size() > longest_program_path)
                usage_error("--program is " + std::to_string(path->size()) + " bytes: a Windows program path holds at most " +
                            std::to_string(longest_program_path));
            options.program = *path;
        } else if (explaining && word == "--json") {
            // --json and --color are tried only for explain; quote reports them as unknown
            // options.
            options.json = true;
        } else if (const auto when = explaining ? option_value("--color", argc, argv, i, true) : std::nullopt) {
            options.color = color_option(*when);
        } else {
            usage_error("unknown option " + visible(word) + " for argline " + command);
        }
    }
    // When the options use up every word, i equals argc and the operands are empty.
    options.operands.assign(argv + i, argv + argc);
    if (!code_page_given) {
        // The locale's code page, as argcon and argbox take it; one outside the known ones has no lead
        // bytes for them, and none here either.
        options.code_page = platform::GetACP();
    }
    // Derived last, once the code page is settled, so that the two fields always agree.
    options.lead_bytes = platform::lead_bytes_of(options.code_page);
    return options;
}

}  // namespace

// A lone "-" is an operand, but -5 counts as an option word: quote takes it as an argument only
// after "--" or after an earlier operand.
bool is_option_word(std::string_view word) { return word.size() >= 2 && word[0] == '-'; }

// For example, the bytes a, { and line feed become a{7b}{0a}. As the opening brace is itself drawn
// in hex, every { in the result starts a group of exactly four characters, which put_shown in
// explain_command.cpp counts on when it breaks lines.
std::string visible(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string shown;
    for (const char byte : bytes) {
        // Plain char may be signed; without the cast, bytes from 0x80 up could be negative and
        // index outside hex.
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x20 && value <= 0x7E && value != '{') {
            shown += byte;
        } else {
            shown += {'{', hex[value >> 4], hex[value & 0xF], '}'};
        }
    }
    return shown;
}

bool write_output(std::string_view text) {
    // Standard output is buffered, so a failure may show only at the flush; a full fwrite alone
    // does not prove that the text arrived.
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (!written) std::fprintf(stderr, "argline: standard output: %s\n", std::strerror(errno));
    return written;
}

// Callers pass words from the command line through visible first, so that control bytes in them do
// not reach the terminal.
void usage_error(const std::string& problem) {
    std::fprintf(stderr, "argline: %s\n%sTry 'argline --help' for more.\n", problem.c_str(), usage);
    std::exit(status_usage);
}

int main(int argc, char** argv) {
    if (argc < 2) usage_error("no command: quote or explain");
    const std::string command = argv[1];
    if (command == "--help") finish_with(std::string(usage) + help);
    if (command == "--version") finish_with("argline " ARGLINE_VERSION "\n");
    // Checked before the options are parsed, so past this point a command that is not quote must
    // be explain.
    if (command != "quote" && command != "explain")
        usage_error("unknown command " + visible(command) + ": quote or explain");
    const Options options = parse_options(command, argc, argv, 2);
    return command == "quote" ? run_quote(options) : run_explain(options);
}
