// The dialog splitting rules: the parameters of the RawCommandLine, counted and fetched one by one.
// Nothing is kept between calls: every call of param_count and param_at fetches the line afresh.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/command_line.h"
#include "dialog/text.h"

// Scans the parameter that begins at or after position into parameter, whose previous contents it
// replaces, and returns the position where the scan stopped: the separator byte or the NUL that ended
// the parameter. The empty parameter means that the line holds no more parameters.
std::size_t next_param(RawCommandLine line, std::size_t position, Text& parameter);

// The number of parameters after the program name.
std::int32_t param_count();

// Puts into result the program's own file name for index 0, the parameter at index for 1 to
// param_count(), and the empty text for every other index.
void param_at(std::int32_t index, Text& result);
