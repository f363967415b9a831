// The wasm start of argbox: the run, and the parameters of its line for the page to list.
#include "dialog/argbox.h"
#include "dialog/dialog_params.h"
#include "platform/process.h"
#include "platform/wasm/wasm_page.h"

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
}  // extern "C"
