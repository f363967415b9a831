// Process services over POSIX.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/command_line.h"
#include "platform/posix/code_page_rules.h"
#include "platform/posix/full_write.h"
#include "platform/posix/posix_start.h"

namespace {

constexpr int too_long_status = 126;

// The shell has already cut the words, so the line is rebuilt from them: argv[0], then each further
// word after one space, bytes unchanged. A process started without argv[0] has the empty line. The
// line is bounded, so it lives here, whole, and rebuilding it cannot fail.
char command_line[longest_command_line + 1];

void write_error(const char* text, std::size_t count) {
    std::size_t written = 0;
    platform_posix::write_fully(2, text, count, &written);
}

void write_error(const char* text) { write_error(text, std::strlen(text)); }

void write_error_number(std::size_t value) {
    char digits[24];
    char* first = digits + sizeof digits;
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    write_error(first, static_cast<std::size_t>(digits + sizeof digits - first));
}

}  // namespace

namespace platform_posix {

// Written straight from here, so that it needs no memory.
void refuse_command_line(const char* program, std::size_t length) {
    write_error(program);
    write_error(": command line of ");
    write_error_number(length);
    write_error(" bytes refused: a Windows command line holds at most ");
    write_error_number(longest_command_line);
    write_error(" bytes\n");
    _exit(too_long_status);
}

void start_process(const char* program, int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    std::size_t length = 0;
    for (int i = 0; i < argc; ++i) length += (i > 0 ? 1 : 0) + std::strlen(argv[i]);
    if (length > longest_command_line) refuse_command_line(program, length);
    char* end = command_line;
    for (int i = 0; i < argc; ++i) {
        if (i > 0) *end++ = ' ';
        const std::size_t word = std::strlen(argv[i]);
        std::memcpy(end, argv[i], word);
        end += word;
    }
    *end = '\0';
}

}  // namespace platform_posix

namespace platform {

const char* GetCommandLineA() { return command_line; }

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size) {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || size == 0) return 0;
    const auto full = static_cast<std::uint32_t>(length);
    const std::uint32_t kept = full < size ? full : size - 1;
    std::memcpy(buffer, path, kept);
    buffer[kept] = '\0';
    return full < size ? full : size;
}

// A heap handle is only a token here: every heap is malloc's. Where the code page cannot be told for
// want of memory, no heap gives any: the programs end as they do without memory.
Handle HeapCreate() { return platform_posix::code_page_known() ? 1 : 0; }
Handle GetProcessHeap() { return 1; }
void* HeapAlloc(Handle, std::size_t size) {
    return platform_posix::code_page_known() ? std::malloc(size == 0 ? 1 : size) : nullptr;
}
void* HeapReAlloc(Handle, void* block, std::size_t size) {
    return platform_posix::code_page_known() ? std::realloc(block, size == 0 ? 1 : size) : nullptr;
}
void HeapFree(Handle, void* block) { std::free(block); }

void ExitProcess(std::uint32_t status) { _exit(static_cast<int>(status & 0xFF)); }

}  // namespace platform
