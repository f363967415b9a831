// The key wait: one key press read from the console itself.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/console_input.h"

// A two-byte code for a key without a character.
struct CodePair {
    std::uint8_t first;
    std::uint8_t second;
};

// The second byte of the last two-byte code returned, or -1 for none.
extern int pending_byte;

// The console input: console_input_not_opened, INVALID_HANDLE_VALUE (the one open failed), or open.
inline constexpr platform::Handle console_input_not_opened = -2;
extern platform::Handle console_input;

// Blocks until a key goes down and returns its code: its character, or the first byte of its two-byte
// code; -1 when there is no console or the read fails.
int wait_for_key();

// The two-byte code of a key without a character, by its scan code and modifier flags; none for a key
// that has no code.
std::optional<CodePair> code_pair_for_key(const platform::KeyEventRecord& key);

// Closes console_input when it is open.
void close_console_input();
