// Byte strings of argbox with a counted length, held in blocks of the process heap.
#pragma once

#include <cstddef>

// length bytes at bytes, followed by a NUL so that the text can be handed to the platform as it is;
// capacity counts the bytes of the block, the NUL's included. The empty text may have no block.
struct Text {
    char* bytes;
    std::size_t length;
    std::size_t capacity;
};

// Gives text a block of exactly length + 1 bytes and sets its length (its bytes are the caller's to
// write); ends the process through stop_with_error(203) when there is no memory.
void size_text(Text& text, std::size_t length);

// Appends count bytes to text, growing its block geometrically; ends the process through
// stop_with_error(203) when there is no memory.
void append_text(Text& text, const char* bytes, std::size_t count);

// Gives the block back; text is the empty text afterwards.
void release_text(Text& text);
