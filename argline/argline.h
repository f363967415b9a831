// argline: the console and dialog rules on the command line, for scripts and people. `argline quote`
// writes the raw line that a rule set cuts back into given arguments; `argline explain` shows what
// each rule set makes of a raw line, byte by byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/program_paths.h"
#include "platform/known_code_pages.h"

enum ColorChoice { kind_color_auto, kind_color_always, kind_color_never };

// What the command line of argline asked for; each command reads the fields it takes.
struct Options {
    bool console;                          // the rule sets asked for: quote takes exactly one,
    bool dialog;                           // explain one or both
    std::uint32_t code_page;               // one of platform::known_code_pages
    platform::LeadByteFlags lead_bytes;    // those of code_page
    std::optional<std::string> program;    // --program
    bool json;
    ColorChoice color;
    std::vector<std::string> operands;     // what follows the options
    bool options_ended;                    // a "--" ended them, so that every operand is meant as one
};

// Whether word is taken for an option where options may stand: a dash and at least one byte more.
bool is_option_word(std::string_view word);

// The exit statuses besides 0.
inline constexpr int status_failed = 1;  // the rules cannot express the list, or the output was lost
inline constexpr int status_usage = 2;   // the command line of argline itself is wrong

// bytes with every byte that could act on a terminal, or be mistaken for another, drawn as {hh}: the
// bytes outside 0x20-0x7E, and the brace itself.
std::string visible(std::string_view bytes);

// Writes text to standard output; false, having said why on standard error, when not all of it got
// there.
bool write_output(std::string_view text);

// Reports a problem with argline's own command line on standard error and ends with status_usage.
[[noreturn]] void usage_error(const std::string& problem);

int run_quote(const Options& options);
int run_explain(const Options& options);
