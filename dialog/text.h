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

// Resizes the block of text to capacity bytes, or gives it one; ends the process through
// stop_with_error(203) when there is no memory.
void resize_text_block(Text& text, std::size_t capacity);

// Sets the length of text to exactly length, with its NUL after it (its bytes are the caller's to
// write). The heap is asked only when the block is too small, and then for exactly length + 1 bytes;
// a larger block is kept, so that a text refilled with shorter and longer contents in turn, as the
// parameter text is on every rescan of the line, is not resized each time.
inline void size_text(Text& text, std::size_t length) {
    if (text.bytes == nullptr || text.capacity < length + 1) resize_text_block(text, length + 1);
    text.length = length;
    text.bytes[length] = '\0';
}

// Appends count bytes to text, growing its block geometrically; ends the process through
// stop_with_error(203) when there is no memory.
void append_text(Text& text, const char* bytes, std::size_t count);

// Gives the block back; text is the empty text afterwards.
void release_text(Text& text);
