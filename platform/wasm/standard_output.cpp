// Standard handles of the run: standard output of the kind the page chose, every write handed to the
// page as it is made.
#include "platform/standard_output.h"

#include "platform/wasm/wasm_page.h"

namespace platform {

using namespace platform_wasm;

Handle GetStdHandle(std::uint32_t which) {
    switch (which) {
        case STD_INPUT_HANDLE: return standard_input;
        case STD_OUTPUT_HANDLE: return settings.output_type == FILE_TYPE_UNKNOWN ? 0 : standard_output;
        case STD_ERROR_HANDLE: return standard_error;
        default: return INVALID_HANDLE_VALUE;
    }
}

// Standard input and standard error are the console's.
std::uint32_t GetFileType(Handle file) {
    if (file == standard_output) return settings.output_type;
    if (file == standard_input || file == standard_error) return FILE_TYPE_CHAR;
    return FILE_TYPE_UNKNOWN;
}

bool WriteFile(Handle file, const void* bytes, std::uint32_t count, std::uint32_t* written) {
    *written = 0;
    if (GetFileType(file) == FILE_TYPE_UNKNOWN) return false;
    page_write_file(file, bytes, count);
    *written = count;
    return true;
}

}  // namespace platform
