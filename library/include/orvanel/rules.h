// The rules by which Windows programs cut their command line, for code that writes command lines:
// argcon's console rules and argbox's dialog rules, by the very walks those programs run.
//
// Every call is reentrant and may run in any number of threads at once: nothing is kept between calls.
// Bad input (a code page not in the list, a 0 byte in the line, an argument or module_name, a line or a
// module_name over 32,767 bytes, a Rules value out of the enumeration) throws std::invalid_argument,
// whose what() names the call, the value and the fault. Byte strings are the bytes of the code page,
// as a Windows program's ANSI command line holds them.
//
// C++17 or later; link orvanel::rules (CMake) or `pkg-config --libs orvanel`.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvanel {

enum class Rules { console, dialog };   // argcon's rules or argbox's

struct Options {
    Rules rules = Rules::console;
    unsigned code_page = 1252;   // 1252, 932, 936, 949, 950, 1361 or 65001: the lead bytes stepped by
    std::string module_name;     // empty: the rules' default program path, as in the page
                                 // (C:\Program Files\Orvanel\argcon.exe, or argbox.exe for quote's
                                 // dialog rules)
};

// The elements of a raw line (without its NUL), element 0 first, as argcon or argbox cut it. The
// console rules cut module_name in place of an empty line, as much of it as argcon keeps (its first
// 259 bytes); the dialog rules' element 0 is the program name as they read it, and their list ends at
// the first empty parameter.
std::vector<std::string> split(std::string_view line, const Options& options = {});

// The raw line, program path (module_name) first, that the rules cut back into exactly arguments.
struct Quoted {
    bool ok;
    std::string line;      // when ok
    int argument;          // when not ok: the index of the argument that cannot be written, -1 the path
    std::string reason;    // when not ok: a sentence
};
// A list the rules cannot express (a double quote in a dialog parameter, a line that would pass
// 32,767 bytes, ...) is no error: ok is false, and argument and reason say which and why.
Quoted quote(const std::vector<std::string>& arguments, const Options& options = {});

// What each byte of the text walked did: the element it went to (-1 none), whether it was copied
// there, its role ("quote-opens", the names of the page and of argline explain) and a sentence.
struct ExplainedByte { int element; bool copied; std::string role; std::string sentence; };
// text: the bytes walked (the line; what argcon keeps of module_name for the console rules' empty
// line); elements: as split gives them; bytes: one per byte of text.
struct Explained { std::string text; std::vector<std::string> elements; std::vector<ExplainedByte> bytes; };
Explained explain(std::string_view line, const Options& options = {});

}  // namespace orvanel
