// Start of a native process: what main hands to the POSIX stand-in of the platform.
#pragma once

namespace platform_posix {

// Keeps argc and argv for GetCommandLineA and makes a write to a pipe whose reader has gone a failed
// write instead of a signal that ends the process.
void start_process(int argc, char** argv);

}  // namespace platform_posix
