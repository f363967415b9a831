// The spine of argcon: start-up, the output layout, the end of the process.
#pragma once

#include <cstddef>

#include "common/command_line.h"
#include "platform/process.h"

// The private heap made at start-up; every allocation of argcon comes from it.
extern platform::Handle process_heap;

// The RawCommandLine, fetched once at start-up.
extern RawCommandLine raw_command_line;

// Handle numbers 0 (standard input), 1 (standard output) and 2 (standard error).
inline constexpr int standard_handle_count = 3;

// The platform handle of each handle number, made at start-up.
extern platform::Handle* handle_table;

// A buffered stream over one handle number.
struct Stream {
    int handle_number;
};

// The streams of standard input, output and error, made at start-up.
extern Stream* stream_table;

// size bytes from process_heap; null when there is no memory.
void* allocate(std::size_t size);

// The process entry: start-up, argcon_main, finish_process. Never returns.
[[noreturn]] void argcon_entry();

// Writes the banner, the arguments and the prompt, waits for a key and returns its code.
int argcon_main(const ArgumentList& arguments);

// The normal end: flushes standard output, closes the console input, ends with status.
[[noreturn]] void finish_process(int status);

// The end of a start-up that cannot go on: the failure texts on standard error, exit status 255.
[[noreturn]] void fail_startup(int code);
