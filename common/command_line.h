// Types shared by both programs.
#pragma once

// The command line of the process exactly as the platform returns it: a NUL-terminated byte string in
// the ANSI code page that still holds the program name, the quotes and all separators.
using RawCommandLine = const char*;

// The longest command line a Windows process can be started with, in bytes, the NUL not counted.
inline constexpr unsigned longest_command_line = 32767;

// The longest file path Windows has for a program, its own path included, in bytes, the NUL not
// counted: a path, like a command line, holds at most 32767 characters, taken here as a byte each.
inline constexpr unsigned longest_program_path = 32767;

// The result of the console splitting rules: elements[0] is the program name, elements[1] onward the
// arguments in command-line order, each NUL-terminated and possibly empty; elements[count] is null.
// count includes element 0, so it is at least 1.
struct ArgumentList {
    int count;
    char** elements;
};
