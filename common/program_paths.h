// Where the programs are installed on Windows: the program path that argline and the C++ package
// write, or walk in place of an empty line, when the caller gives none (the page's defaults too).
#pragma once

inline constexpr char argcon_program_path[] = "C:\\Program Files\\Orvanel\\argcon.exe";
inline constexpr char argbox_program_path[] = "C:\\Program Files\\Orvanel\\argbox.exe";
