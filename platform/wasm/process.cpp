// Process services over the page: the line and the path it set, a heap in linear memory, the end of
// the run handed to the page.
#include "platform/process.h"

#include "platform/wasm/wasm_page.h"

extern "C" unsigned char __heap_base;
extern "C" unsigned char __data_end;

namespace platform_wasm {

PageSettings settings = {"", "", 1252, 2, nullptr, 0};

}  // namespace platform_wasm

namespace {

using platform_wasm::settings;

// Every heap is one stack of blocks over the memory above the static data: a block is taken from the
// top, and the top block alone is resized in place and given back. A call is short and the page clears
// the memory before the next (up to heap_end), so what lies below the top is simply left until it ends.
constexpr std::size_t alignment = 8;
constexpr std::size_t header_size = alignment;   // holds the block's size
constexpr std::size_t page_size = 65536;

std::uintptr_t heap_top = 0;
std::uintptr_t heap_reached = 0;   // the highest top of the call so far, 0 before its first block

std::size_t rounded(std::size_t size) { return (size + alignment - 1) & ~(alignment - 1); }

std::uintptr_t heap_start() { return rounded(reinterpret_cast<std::uintptr_t>(&__heap_base)); }

std::size_t& size_of_block(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - header_size); }

bool is_top_block(void* block) {
    return reinterpret_cast<std::uintptr_t>(block) + rounded(size_of_block(block)) == heap_top;
}

// Grows the memory so that it reaches end; false when it cannot.
bool reach(std::uintptr_t end) {
    const std::uintptr_t limit = __builtin_wasm_memory_size(0) * page_size;
    if (end <= limit) return true;
    const std::size_t pages = (end - limit + page_size - 1) / page_size;
    return __builtin_wasm_memory_grow(0, pages) != static_cast<std::size_t>(-1);
}

// Sets the top to end when the memory reaches it, and when end does not wrap around.
bool move_top(std::uintptr_t start, std::size_t size) {
    const std::uintptr_t end = start + rounded(size);
    if (size > SIZE_MAX - alignment || end < start || !reach(end)) return false;
    heap_top = end;
    if (end > heap_reached) heap_reached = end;
    return true;
}

}  // namespace

namespace platform {

const char* GetCommandLineA() { return settings.command_line; }

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size) {
    if (size == 0) return 0;
    std::uint32_t full = 0;
    while (settings.module_file_name[full] != '\0') ++full;
    const std::uint32_t kept = full < size ? full : size - 1;
    for (std::uint32_t i = 0; i < kept; ++i) buffer[i] = settings.module_file_name[i];
    buffer[kept] = '\0';
    return full < size ? full : size;
}

// A heap handle is only a token: every heap is the one stack of blocks.
Handle HeapCreate() { return 1; }
Handle GetProcessHeap() { return 1; }

void* HeapAlloc(Handle, std::size_t size) {
    if (heap_top == 0) heap_top = heap_start();
    const std::uintptr_t header = heap_top;
    if (size > SIZE_MAX - header_size || !move_top(header, header_size + size)) return nullptr;
    void* block = reinterpret_cast<void*>(header + header_size);
    size_of_block(block) = size;
    return block;
}

void* HeapReAlloc(Handle heap, void* block, std::size_t size) {
    if (is_top_block(block)) {
        if (!move_top(reinterpret_cast<std::uintptr_t>(block), size)) return nullptr;
        size_of_block(block) = size;
        return block;
    }
    void* moved = HeapAlloc(heap, size);
    if (moved == nullptr) return nullptr;
    const std::size_t old_size = size_of_block(block);
    __builtin_memcpy(moved, block, old_size < size ? old_size : size);
    return moved;
}

void HeapFree(Handle, void* block) {
    if (block == nullptr) return;
    if (is_top_block(block)) heap_top = reinterpret_cast<std::uintptr_t>(block) - header_size;
}

void ExitProcess(std::uint32_t status) {
    platform_wasm::page_exit_process(status);
    __builtin_trap();
}

}  // namespace platform

// The page's way in: blocks for what it hands over, and the settings of the run.
extern "C" __attribute__((export_name("reserve"))) void* reserve(std::size_t size) {
    return platform::HeapAlloc(platform::GetProcessHeap(), size);
}

extern "C" __attribute__((export_name("settings"))) platform_wasm::PageSettings* page_settings() {
    return &platform_wasm::settings;
}

// What a call leaves for the page to clear before the next on the same memory: the static data end at
// static_end (the page keeps their first bytes and puts them back), and the heap's blocks have reached
// heap_end, heap_start before the first.
extern "C" __attribute__((export_name("static_end"))) std::uintptr_t static_end() {
    return reinterpret_cast<std::uintptr_t>(&__data_end);
}

extern "C" __attribute__((export_name("heap_end"))) std::uintptr_t heap_end() {
    return heap_reached != 0 ? heap_reached : heap_start();
}
