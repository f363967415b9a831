// The console splitting rules: the RawCommandLine cut into the ArgumentList.
#pragma once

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

// The text argcon splits: line, or the program's own file path in place of an empty line.
inline const char* split_text(RawCommandLine line, const char* module_file_name) {
    return line[0] != '\0' ? line : module_file_name;
}

// Fills the lead-byte table, chooses the text to split (the RawCommandLine, or the program's own file
// path when the line is empty) and sets argument_list; ends the process through fail_startup(8) when
// there is no memory for the list.
void collect_arguments();
