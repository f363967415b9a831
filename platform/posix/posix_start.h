// Start of a native process: what main hands to the POSIX stand-in of the platform.
#pragma once

namespace platform_posix {

// Keeps argc and argv for GetCommandLineA and makes a write to a pipe whose reader has gone a failed
// write instead of a signal that ends the process. A line longer than a Windows command line can be
// (more than 32767 bytes) is refused: program's name, the length and the limit on standard error,
// then the end of the process with status 126, before anything else has run.
void start_process(const char* program, int argc, char** argv);

}  // namespace platform_posix
