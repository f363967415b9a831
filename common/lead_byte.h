// The lead-byte test of the process's ANSI code page.
#pragma once

// True when byte begins a two-byte character of the ANSI code page.
bool is_lead_byte(unsigned char byte);
