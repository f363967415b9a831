// The quoting of both rule sets on any list, under every code page the programs know. The first input
// byte chooses the code page; the rest, cut at every byte 0xFF (a byte no rule gives a meaning to), is
// the program path and then the arguments. For each rule set, either the line is made, the real
// splitting gives exactly the arguments back after the program path (argcon's element 0 is the path;
// argbox's program name, never shown, is the path's part of the line with the quotes that act taken
// out, and that part is the path's own bytes with only double quotes added), and no byte of the
// arguments' part can be left out; or the first element named is one that the rules really cannot
// express.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "platform/known_code_pages.h"
#include "tests/quote_round_trip.h"

namespace {

using round_trip::Rules;
using round_trip::Strings;

// Lines up to this long are checked byte by byte for a byte that could be left out.
constexpr std::size_t checked_line_length = 200;

struct Character {
    char byte;        // its first byte
    bool single;      // one byte long
};

// The characters of text by the lead bytes of the code page, as both programs step.
std::vector<Character> characters_of(const std::string& text, const platform::LeadByteFlags& lead) {
    std::vector<Character> characters;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = lead.flags[static_cast<unsigned char>(text[i])] && i + 1 < text.size();
        characters.push_back({text[i], !pair});
        i += pair ? 2 : 1;
    }
    return characters;
}

bool holds(const std::vector<Character>& characters, bool (*is)(char)) {
    for (const Character& c : characters)
        if (c.single && is(c.byte)) return true;
    return false;
}

bool is_quote(char byte) { return byte == '"'; }
bool is_console_separator(char byte) { return byte == ' ' || byte == '\t'; }

bool ends_in_lone_lead_byte(const std::string& text, const platform::LeadByteFlags& lead) {
    const std::vector<Character> characters = characters_of(text, lead);
    return !characters.empty() && characters.back().single &&
           lead.flags[static_cast<unsigned char>(characters.back().byte)];
}

// True when the element named by a refusal really cannot be written by the rules.
// No input is long enough for a line of 32767 bytes, so that is never the reason here.
bool really_cannot(Rules rules, const Strings& elements, std::size_t named, const platform::LeadByteFlags& lead) {
    const std::string& element = elements[named];
    const bool last = named + 1 == elements.size();
    const std::vector<Character> characters = characters_of(element, lead);
    if (element.find('\0') != std::string::npos) return true;
    if (rules == Rules::console)
        return (!last && ends_in_lone_lead_byte(element, lead)) ||
               (named == 0 && holds(characters, is_quote) &&
                (element[0] == '"' || holds(characters, is_console_separator)));
    if (named == 0) return !last && element.find_first_not_of('"') == std::string::npos;
    return (!last && ends_in_lone_lead_byte(element, lead)) || holds(characters, is_quote) || element.empty();
}

// The program name argbox's rules make of the path's part of a dialog line: the path without the
// quotes that are characters of their own, and with the space that a lone lead byte ending it takes
// along before arguments.
std::string dialog_name(const std::string& path, bool last, const platform::LeadByteFlags& lead) {
    std::string name;
    for (std::size_t i = 0; i < path.size();) {
        const bool pair = lead.flags[static_cast<unsigned char>(path[i])] && i + 1 < path.size();
        if (pair)
            name.append(path, i, 2);
        else if (path[i] != '"')
            name += path[i];
        i += pair ? 2 : 1;
    }
    if (!last && ends_in_lone_lead_byte(path, lead)) name += ' ';
    return name;
}

// True when written is text with only double quotes added, and a space after a last lone lead byte.
bool only_quotes_added(const std::string& text, const std::string& written) {
    std::size_t i = 0;
    for (const char byte : written) {
        if (i < text.size() && byte == text[i])
            ++i;
        else if (byte != '"' && !(byte == ' ' && i == text.size()))
            return false;
    }
    return i == text.size();
}

void check_rules(Rules rules, const Strings& elements, const platform::LeadByteFlags& lead) {
    const std::string& path = elements[0];
    const Strings arguments(elements.begin() + 1, elements.end());
    const round_trip::Quoted quoted = round_trip::quote(rules, path, arguments);
    if (!quoted.made) {
        check(quoted.element >= program_path_index && quoted.element < static_cast<std::int32_t>(arguments.size()),
              "a refusal names an element of the list");
        const std::size_t named = static_cast<std::size_t>(quoted.element + 1);
        check(!quoted.reason.empty(), "a refusal says why");
        check(really_cannot(rules, elements, named, lead), "a refusal names a real problem");
        // Every element before the one named can be written, with more after it.
        if (named > 0) {
            Strings before(arguments.begin(), arguments.begin() + static_cast<std::ptrdiff_t>(named - 1));
            before.push_back("x");
            check(round_trip::quote(rules, path, before).made, "the element named is the first that cannot be written");
        }
        return;
    }
    check(quoted.line.size() <= longest_command_line, "a line is never too long");
    check(quoted.line.find('\0') == std::string::npos, "a line holds no NUL");
    Strings expected = elements;
    std::size_t path_part = 0;   // the bytes of the line that the program name takes up
    if (rules == Rules::dialog) {
        expected[0] = dialog_name(path, arguments.empty(), lead);
        Text name{};
        path_part = next_param(quoted.line.c_str(), 0, name);
        release_text(name);
        check(only_quotes_added(path, quoted.line.substr(0, path_part)), "the path is written with its own bytes");
    }
    check(round_trip::cut(rules, quoted.line) == expected, "the line gives the list back");

    // No byte can be left out: a line one byte shorter that gives the list, and can be followed by more
    // arguments wherever the list's last element allows it, would show that one was not needed. The
    // space after a quoted program path is kept by choice; of argbox's program name only its part of
    // the line matters, not how few bytes it takes.
    if (quoted.line.size() > checked_line_length) return;
    const bool extendable = !ends_in_lone_lead_byte(elements.back(), lead);
    Strings extended = expected;
    extended.push_back("x");
    const std::string path_alone = round_trip::quote(rules, path, {}).line;
    const bool kept_space = rules == Rules::console && !arguments.empty() && path_alone[0] == '"';
    for (std::size_t i = path_part; i < quoted.line.size(); ++i) {
        if (kept_space && i == path_alone.size()) continue;
        const std::string shorter = quoted.line.substr(0, i) + quoted.line.substr(i + 1);
        const bool gives_list = round_trip::cut(rules, shorter) == expected;
        check(!gives_list || (extendable && round_trip::cut(rules, shorter + " x") != extended),
              "no byte of the line can be left out");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    platform_double::reset();
    constexpr std::size_t known = sizeof platform::known_code_pages / sizeof platform::known_code_pages[0];
    const std::uint32_t code_page = platform::known_code_pages[data[0] % known].id;
    round_trip::use_code_page(code_page);
    const platform::LeadByteFlags lead = platform::lead_bytes_of(code_page);

    Strings elements{""};
    for (std::size_t i = 1; i < size; ++i) {
        if (data[i] == 0xFF)
            elements.emplace_back();
        else
            elements.back() += static_cast<char>(data[i]);
    }
    check_rules(Rules::console, elements, lead);
    check_rules(Rules::dialog, elements, lead);
    return 0;
}
