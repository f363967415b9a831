// The quoting as the page calls it. argcon.wasm exports it for the console rules (quote_console) and
// argbox.wasm for the dialog rules (quote_dialog), under the same names, so that the page reads both
// results the same way:
//
//   quote(path, path_length, arguments, count, code_page) -> i32
//     path, path_length: the program path's bytes, in a block from "reserve".
//     arguments: a block from "reserve" of count records of two 32-bit words each: the address of the
//       argument's bytes (in memory from "reserve") and their count. No NUL is needed anywhere.
//     code_page: the code page whose lead bytes count, as for a run (an unknown one has none).
//     Returns 1 when the line was made, 0 when the rules cannot express the list.
//   quoted_line() -> address, quoted_length() -> u32: the line's bytes (no NUL), after a return of 1.
//   problem_argument() -> i32: after a return of 0, the index of the first argument that cannot be
//     written, or program_path_index (-1) for the program path.
//   problem_reason() -> address, problem_reason_length() -> u32: after a return of 0, a sentence in
//     ASCII saying why ("it holds a double quote, which the dialog rules always remove").
//
// The layout of the records, program_path_index and longest_command_line reach the page with the
// module's other numbers (page_numbers.cpp).
//
// Like a run, a call of quote is made on a module instantiated for it; the results stay readable until
// the next call.
#pragma once

#include <cstdint>

#include "quote/quote.h"

namespace platform_wasm {

// Quotes the list by rules, stepping by lead_bytes (256 flags: those the program itself splits by),
// into a block of the heap, and keeps the result for the exports above.
std::int32_t quote_for_page(QuoteResult (*rules)(const QuoteList&, char*, std::uint32_t), const char* path,
                            std::uint32_t path_length, const ByteString* arguments, std::uint32_t count,
                            const bool* lead_bytes);

}  // namespace platform_wasm
