// The numbers the page shares with the module, handed over by the module itself so that the page never
// keeps a copy: the layout of the settings and of a key record, the standard handles, the file types,
// the console's key flags, the message-box styles, the longest command line and program path, and the
// table of known code pages (its layout here, its entries at the address "known_code_pages" gives).
// The page reads them from the first instance of each module it compiles.
#include <stddef.h>

#include "common/command_line.h"
#include "platform/console_input.h"
#include "platform/known_code_pages.h"
#include "platform/standard_output.h"
#include "platform/window.h"
#include "platform/wasm/wasm_page.h"

namespace {

using namespace platform;
using platform_wasm::PageKey;
using platform_wasm::PageNumber;
using platform_wasm::PageSettings;

const PageNumber page_numbers[] = {
    {"settings.size", sizeof(PageSettings)},
    {"settings.command_line", offsetof(PageSettings, command_line)},
    {"settings.module_file_name", offsetof(PageSettings, module_file_name)},
    {"settings.code_page", offsetof(PageSettings, code_page)},
    {"settings.output_type", offsetof(PageSettings, output_type)},
    {"settings.keys", offsetof(PageSettings, keys)},
    {"settings.key_count", offsetof(PageSettings, key_count)},
    {"key.size", sizeof(PageKey)},
    {"key.key_down", offsetof(PageKey, key_down)},
    {"key.character", offsetof(PageKey, character)},
    {"key.scan_code", offsetof(PageKey, scan_code)},
    {"key.flags", offsetof(PageKey, flags)},
    {"handle.standard_output", static_cast<std::uint32_t>(platform_wasm::standard_output)},
    {"handle.standard_error", static_cast<std::uint32_t>(platform_wasm::standard_error)},
    {"file_type.unknown", FILE_TYPE_UNKNOWN},
    {"file_type.disk", FILE_TYPE_DISK},
    {"file_type.char", FILE_TYPE_CHAR},
    {"file_type.pipe", FILE_TYPE_PIPE},
    {"key_flag.RIGHT_ALT_PRESSED", RIGHT_ALT_PRESSED},
    {"key_flag.LEFT_ALT_PRESSED", LEFT_ALT_PRESSED},
    {"key_flag.RIGHT_CTRL_PRESSED", RIGHT_CTRL_PRESSED},
    {"key_flag.LEFT_CTRL_PRESSED", LEFT_CTRL_PRESSED},
    {"key_flag.SHIFT_PRESSED", SHIFT_PRESSED},
    {"key_flag.NUMLOCK_ON", NUMLOCK_ON},
    {"key_flag.SCROLLLOCK_ON", SCROLLLOCK_ON},
    {"key_flag.CAPSLOCK_ON", CAPSLOCK_ON},
    {"key_flag.ENHANCED_KEY", ENHANCED_KEY},
    {"box_style.MB_OK", MB_OK},
    {"box_style.MB_ICONINFORMATION", MB_ICONINFORMATION},
    {"command_line.longest", longest_command_line},
    {"path.longest", longest_program_path},
    {"code_pages.count", sizeof(known_code_pages) / sizeof(known_code_pages[0])},
    {"code_pages.size", sizeof(KnownCodePage)},
    {"code_page.id", offsetof(KnownCodePage, id)},
    {"code_page.max_char_size", offsetof(KnownCodePage, max_char_size)},
    {"code_page.lead_bytes", offsetof(KnownCodePage, lead_bytes)},
    {"code_page.lead_bytes.size", MAX_LEADBYTES},
    {nullptr, 0},
};

}  // namespace

extern "C" __attribute__((export_name("page_numbers"))) const PageNumber* exported_page_numbers() {
    return page_numbers;
}

extern "C" __attribute__((export_name("known_code_pages"))) const platform::KnownCodePage* exported_known_code_pages() {
    return platform::known_code_pages;
}
