// The wasm start of argcon: the run, and what the page reads of it after its end.
#include "console/argcon.h"
#include "console/console_args.h"
#include "console/key_wait.h"

extern "C" {

__attribute__((export_name("run"))) void run() { argcon_entry(); }

// The ArgumentList the run made, element 0 included.
__attribute__((export_name("argument_count"))) int argument_count() { return argument_list.count; }
__attribute__((export_name("argument"))) const char* argument(int index) { return argument_list.elements[index]; }

// The second byte of the two-byte code the run's key ended with, or -1.
__attribute__((export_name("pending_byte"))) int pending_second_byte() { return pending_byte; }
}  // extern "C"
