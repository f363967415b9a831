// The console splitting rules: the RawCommandLine cut into the ArgumentList.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/command_line.h"
#include "common/lead_byte.h"

// One flag per byte value, set for the lead bytes of the ANSI code page; filled once per process.
extern bool lead_byte_table[256];
extern bool lead_byte_table_filled;

// The list that argcon_main shows, made by collect_arguments.
extern ArgumentList argument_list;

// Sets every flag of lead_byte_table for code_page.
void fill_lead_byte_table(std::uint32_t code_page);

// Cuts text into an ArgumentList held in one block from allocate, which begins with the pointer array
// (elements) and holds every element's bytes after it. The splitting cannot fail; when the block cannot
// be had, the result has no elements (elements is null, count 0).
ArgumentList split_command_line(const char* text);

// The bytes of argcon's buffer for its own file path, the NUL included.
inline constexpr std::uint32_t module_file_name_size = 260;

// How many bytes of its own file path argcon keeps in that buffer, and so splits in place of an empty
// line, for a path of length bytes: all of a path that fits with its NUL, the first
// module_file_name_size - 1 bytes of a longer one. length may also be what GetModuleFileNameA returns
// for the buffer: 0 on failure, module_file_name_size for a path it cut.
constexpr std::uint32_t module_file_name_kept(std::size_t length) {
    return length < module_file_name_size ? static_cast<std::uint32_t>(length) : module_file_name_size - 1;
}

// The text argcon splits: line, or the program's own file path, as its buffer keeps it, in place of an
// empty line.
inline const char* split_text(RawCommandLine line, const char* module_file_name) {
    return line[0] != '\0' ? line : module_file_name;
}

// Fills the lead-byte table, chooses the text to split (the RawCommandLine, or the program's own file
// path when the line is empty) and sets argument_list; ends the process through fail_startup(8) when
// there is no memory for the list.
void collect_arguments();
