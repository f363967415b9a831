// The wasm start of argcon: the run, and what the page reads of it after its end.
#include "console/argcon.h"
#include "console/console_args.h"
#include "console/key_wait.h"
#include "platform/wasm/wasm_quote.h"

extern "C" {

__attribute__((export_name("run"))) void run() { argcon_entry(); }

// The ArgumentList the run made, element 0 included.
__attribute__((export_name("argument_count"))) int argument_count() { return argument_list.count; }
__attribute__((export_name("argument"))) const char* argument(int index) { return argument_list.elements[index]; }

// The second byte of the two-byte code the run's key ended with, or -1.
__attribute__((export_name("pending_byte"))) int pending_second_byte() { return pending_byte; }

// The line that argcon's rules cut into the program path and these arguments (platform/wasm/wasm_quote.h).
__attribute__((export_name("quote"))) std::int32_t quote(const char* path, std::uint32_t path_length,
                                                         const ByteString* arguments, std::uint32_t count,
                                                         std::uint32_t code_page) {
    // The very table that argcon's splitting reads, filled for code_page.
    fill_lead_byte_table(code_page);
    return platform_wasm::quote_for_page(quote_console, path, path_length, arguments, count, lead_byte_table);
}

}  // extern "C"
