// The test double of the platform: tests script what each operation returns and read back what the
// program asked of it. reset() puts every value back to a plain, working process.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/console_input.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "platform/window.h"

namespace platform_double {

// Thrown by ExitProcess, so that a test sees the end of the process as the end of the call.
struct ProcessExit {
    std::uint32_t status;
};

// Handles the double hands out.
inline constexpr platform::Handle private_heap = 0x100;
inline constexpr platform::Handle process_heap = 0x101;
inline constexpr platform::Handle standard_input = 0x200;
inline constexpr platform::Handle standard_output = 0x201;
inline constexpr platform::Handle standard_error = 0x202;
inline constexpr platform::Handle console = 0x300;
inline constexpr platform::Handle active_window = 0x400;

struct ProcessState {
    std::string command_line = "prog";
    // When set, GetCommandLineA hands out these bytes in place of command_line, so that a test can
    // give a block that holds exactly the line and its NUL.
    const char* command_line_bytes = nullptr;
    std::string module_file_name = "C:\\tools\\prog.exe";
    bool module_file_name_fails = false;
    // A name that does not fit fills the whole buffer and gets no NUL, as some Windows versions do.
    bool module_file_name_unterminated = false;
    std::uint32_t module_file_name_calls = 0;
    std::uint32_t command_line_calls = 0;
    bool heap_create_fails = false;
    // Allocations (HeapAlloc and HeapReAlloc) are counted from 0; the one whose number is listed here
    // fails, and with fail_allocations_from set so do all from that number on.
    std::vector<long> failing_allocations;
    long fail_allocations_from = -1;
    long allocations = 0;
    std::vector<std::size_t> allocation_sizes;
    std::vector<std::uint32_t> exit_statuses;
};

struct CodePageState {
    std::uint32_t acp = 1252;
    // What GetCPInfo reports by code page; a code page not listed fails.
    std::map<std::uint32_t, platform::CpInfo> cp_info;
    std::vector<std::uint32_t> cp_info_calls;
    // The lead bytes CharNextA steps by.
    bool lead_bytes[256] = {};
};

struct Write {
    platform::Handle handle;
    std::string bytes;   // what the program passed
};

struct OutputState {
    std::map<std::uint32_t, platform::Handle> std_handles = {
        {platform::STD_INPUT_HANDLE, standard_input},
        {platform::STD_OUTPUT_HANDLE, standard_output},
        {platform::STD_ERROR_HANDLE, standard_error},
    };
    // File type by handle; a handle not listed is FILE_TYPE_UNKNOWN.
    std::map<platform::Handle, std::uint32_t> file_types = {
        {standard_input, platform::FILE_TYPE_CHAR},
        {standard_output, platform::FILE_TYPE_DISK},
        {standard_error, platform::FILE_TYPE_DISK},
    };
    std::vector<Write> writes;   // every WriteFile call, in order
    // WriteFile calls are counted from 0; the listed ones fail, or write only short_write_count bytes.
    std::vector<long> failing_writes;
    std::vector<long> short_writes;
    std::uint32_t short_write_count = 0;

    // What reached handle, call after call, of the bytes each successful call delivered.
    std::string delivered(platform::Handle handle) const;
};

// One scripted answer of ReadConsoleInputA.
struct ReadResult {
    bool succeeds = true;
    std::uint32_t count = 1;
    platform::InputRecord record{};
};

struct ConsoleState {
    bool available = true;     // CreateFileA("CONIN$") succeeds
    std::uint32_t mode = platform::ENABLE_PROCESSED_INPUT | platform::ENABLE_LINE_INPUT |
                         platform::ENABLE_ECHO_INPUT;
    bool get_mode_fails = false;
    std::deque<ReadResult> input;   // a read with nothing left here fails
    struct Open {
        std::string name;
        std::uint32_t access, share_mode, creation_disposition, flags_and_attributes;
    };
    std::vector<Open> opens;
    std::vector<std::uint32_t> modes_set;   // every SetConsoleMode value, in order
    std::uint32_t reads = 0;
    std::uint32_t closes = 0;
    // The handle of every GetConsoleMode, SetConsoleMode, ReadConsoleInputA and CloseHandle call, in order.
    std::vector<platform::Handle> handles;
};

struct Box {
    platform::Handle owner;
    std::string text;
    std::string caption;
    std::uint32_t style;
};

struct WindowState {
    platform::Handle active = 0;
    std::vector<Box> boxes;
};

extern ProcessState process;
extern CodePageState code_page;
extern OutputState output;
extern ConsoleState console_input;
extern WindowState window;

// Every platform call by name, in the order made ("WriteFile", "ReadConsoleInputA", ...).
extern std::vector<std::string> calls;

void reset();

// A key-down record.
platform::InputRecord key_down(char character, std::uint16_t scan_code = 0, std::uint32_t flags = 0);

}  // namespace platform_double
