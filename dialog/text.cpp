/*
 * Grows, refills and frees the counted byte strings kept in the process heap. Growth goes through
 * resize_text_block, which does not return when the heap has no memory, so append_text writes
 * without a check of its own.
 */
#include "dialog/text.h"

#include <cstdint>

#include "dialog/argbox.h"
#include "platform/process.h"

void resize_text_block(Text& text, std::size_t capacity) {
    const platform::Handle heap = platform::GetProcessHeap();
    void* block = text.bytes == nullptr ? platform::HeapAlloc(heap, capacity)
                                        : platform::HeapReAlloc(heap, text.bytes, capacity);
    if (block == nullptr) stop_with_error(error_out_of_memory);
    text.bytes = static_cast<char*>(block);
    text.capacity = capacity;
}

void append_text(Text& text, const char* bytes, std::size_t count) {
    // The 1 is the byte of the NUL. With length 10 and capacity 16, appending 30 bytes needs 41,
    // so 16 doubles to 32 and then 64.
    const std::size_t needed = text.length + count + 1;
    if (text.bytes == nullptr || needed > text.capacity) {
        std::size_t capacity = text.capacity < 16 ? 16 : text.capacity;
        // Doubling, short of the point where it would overflow.
        while (capacity < needed) capacity = capacity > SIZE_MAX / 2 ? needed : capacity * 2;
        resize_text_block(text, capacity);
    }
    for (std::size_t i = 0; i < count; ++i) text.bytes[text.length + i] = bytes[i];
    text.length += count;
    text.bytes[text.length] = '\0';
}

void release_text(Text& text) {
    if (text.bytes != nullptr) platform::HeapFree(platform::GetProcessHeap(), text.bytes);
    text = Text{};
}
