// argbox: the parameters joined into one line and shown in a message box.
#pragma once

#include <cstdint>

#include "dialog/text.h"

// The error number of running out of memory.
inline constexpr std::uint32_t error_out_of_memory = 203;

// "Runtime error     at 00000000" and room for its NUL.
inline constexpr int error_message_size = 30;

// The message text of the box, empty at the start; held until the process ends.
extern Text message_text;

// The text each parameter is fetched into while it is joined; released when argbox_main ends.
extern Text parameter_text;

// Appends to message_text every parameter followed by one space, or the no-parameters sentence when
// there are none.
void join_params();

// Joins the parameters, shows them in the information box and ends the process with status 0.
[[noreturn]] void argbox_main();

// The error template filled with number in decimal, its last digit the 17th byte, and address in
// upper-case hexadecimal, its last digit the 29th byte.
void fill_error_message(char (&message)[error_message_size], std::uint32_t number, std::uint32_t address);

// Shows the error box for number, naming the code address it was called from, and ends the process
// with number as its exit status.
[[noreturn]] void stop_with_error(std::uint32_t number);
