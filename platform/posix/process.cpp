// Process services over POSIX.
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/posix/posix_start.h"

namespace {

// The shell has already cut the words, so the line is rebuilt from them: argv[0], then each further
// word after one space, bytes unchanged. A process started without argv[0] has the empty line.
std::string command_line;

}  // namespace

namespace platform_posix {

void start_process(int argc, char** argv) {
    signal(SIGPIPE, SIG_IGN);
    command_line.clear();
    for (int i = 0; i < argc; ++i) {
        if (i > 0) command_line += ' ';
        command_line += argv[i];
    }
}

}  // namespace platform_posix

namespace platform {

const char* GetCommandLineA() { return command_line.c_str(); }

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

// A heap handle is only a token here: every heap is malloc's.
Handle HeapCreate() { return 1; }
Handle GetProcessHeap() { return 1; }
void* HeapAlloc(Handle, std::size_t size) { return std::malloc(size == 0 ? 1 : size); }
void* HeapReAlloc(Handle, void* block, std::size_t size) { return std::realloc(block, size == 0 ? 1 : size); }
void HeapFree(Handle, void* block) { std::free(block); }

void ExitProcess(std::uint32_t status) { _exit(static_cast<int>(status & 0xFF)); }

}  // namespace platform
