// Entry point of argcon.exe: the loader calls it in place of a C runtime's start-up.
#include "console/argcon.h"

// The loader's stack may be aligned to 4 bytes only.
extern "C" [[noreturn]] __attribute__((force_align_arg_pointer)) void mainCRTStartup() { argcon_entry(); }
