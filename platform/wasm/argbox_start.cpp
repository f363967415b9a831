// The wasm start of argbox: the run, and the parameters of its line for the page to list.
#include "dialog/argbox.h"
#include "dialog/dialog_params.h"
#include "platform/process.h"
#include "platform/wasm/wasm_page.h"
#include "platform/wasm/wasm_quote.h"

namespace {

Text listed_parameter;

}  // namespace

extern "C" {

__attribute__((export_name("run"))) void run() { argbox_main(); }

// The parameter at or after position in the line (from 0 the program name comes first): its bytes are
// at parameter_bytes(), parameter_length() of them; the result is the position to go on from. The empty
// parameter means there are no more.
__attribute__((export_name("next_parameter"))) std::size_t next_parameter(std::size_t position) {
    return next_param(platform::GetCommandLineA(), position, listed_parameter);
}
__attribute__((export_name("parameter_bytes"))) const char* parameter_bytes() { return listed_parameter.bytes; }
__attribute__((export_name("parameter_length"))) std::size_t parameter_length() { return listed_parameter.length; }

// The line whose parameters by argbox's rules are these arguments (platform/wasm/wasm_quote.h).
__attribute__((export_name("quote"))) std::int32_t quote(const char* path, std::uint32_t path_length,
                                                         const ByteString* arguments, std::uint32_t count,
                                                         std::uint32_t code_page) {
    // The very flags that argbox's character stepping reads, made for code_page.
    return platform_wasm::quote_for_page(quote_dialog, path, path_length, arguments, count,
                                         platform_wasm::use_code_page(code_page));
}

}  // extern "C"
