// What the page hands a run of a program, and the functions of the page the run calls. The page
// instantiates the module afresh for every run, writes what it hands over into blocks from the
// "reserve" export, fills the settings that the "settings" export points at, and then calls the
// program's "run" export.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/process.h"

namespace platform_wasm {

// A key record as the page writes it: four 32-bit words.
struct PageKey {
    std::uint32_t key_down;
    std::uint32_t character;   // the character byte, 0 for a key without one
    std::uint32_t scan_code;   // scan code set 1
    std::uint32_t flags;       // the console's control-key state
};

struct PageSettings {
    const char* command_line;      // NUL-terminated
    const char* module_file_name;  // NUL-terminated
    std::uint32_t code_page;
    std::uint32_t output_type;     // the file type of standard output; FILE_TYPE_UNKNOWN: none
    const PageKey* keys;           // the console input, read in order
    std::uint32_t key_count;
};

extern PageSettings settings;

// A number the page reads from a module's "page_numbers" export: a list of pairs of 32-bit words (the
// address of a NUL-terminated name, the value), ended by a null name.
struct PageNumber {
    const char* name;
    std::uint32_t value;
};

inline constexpr platform::Handle standard_input = 10;
inline constexpr platform::Handle standard_output = 11;
inline constexpr platform::Handle standard_error = 12;
inline constexpr platform::Handle console_input = 20;

// The page's side.
extern "C" {
__attribute__((import_module("page"), import_name("write_file"))) void page_write_file(
    platform::Handle file, const void* bytes, std::uint32_t count);
__attribute__((import_module("page"), import_name("message_box"))) void page_message_box(
    platform::Handle owner, const char* text, const char* caption, std::uint32_t style);
// Does not return: the page ends the run by throwing out of it.
__attribute__((import_module("page"), import_name("exit_process"))) void page_exit_process(
    std::uint32_t status);
}

}  // namespace platform_wasm
