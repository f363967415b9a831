// Start of a native process: what main hands to the POSIX stand-in of the platform.
#pragma once

#include <cstddef>

namespace platform_posix {

// Keeps argc and argv for GetCommandLineA and makes a write to a pipe whose reader has gone a failed
// write instead of a signal that ends the process. A line longer than a Windows command line can be
// (more than 32767 bytes) is refused by refuse_command_line before anything else has run.
void start_process(const char* program, int argc, char** argv);

// Refuses a line of length bytes, longer than a Windows command line can be: program's name, the
// length and the limit on standard error, then the end of the process with status 126.
[[noreturn]] void refuse_command_line(const char* program, std::size_t length);

}  // namespace platform_posix
