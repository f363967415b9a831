/*
 * Brings the process up in a fixed order, writes the arguments through the buffered output
 * channel, and turns the key pressed at the end into the exit status. The heap comes first because
 * allocate draws on it for the tables and the argument list. A start-up step that fails ends the
 * process through fail_startup, so argcon_main runs only with everything in place.
 */
#include "console/argcon.h"

#include <cstdint>

#include "console/console_args.h"
#include "console/key_wait.h"
#include "console/output_channel.h"
#include "platform/standard_output.h"

platform::Handle process_heap = 0;
RawCommandLine raw_command_line = nullptr;
platform::Handle* handle_table = nullptr;
Stream* stream_table = nullptr;

namespace {

struct StartupFailure {
    int code;
    const char* text;
};

constexpr StartupFailure startup_failures[] = {
    {28, "R6028\r\n- unable to initialize heap\r\n"},
    {27, "R6027\r\n- not enough space for lowio initialization\r\n"},
    {8, "R6008\r\n- not enough space for arguments\r\n"},
    {26, "R6026\r\n- not enough space for stdio initialization\r\n"},
};

std::uint32_t length_of(const char* text) {
    std::uint32_t length = 0;
    while (text[length] != '\0') ++length;
    return length;
}

const char* startup_failure_text(int code) {
    for (const StartupFailure& failure : startup_failures) {
        if (failure.code == code) return failure.text;
    }
    return "";
}

// Standard error gets raw bytes, one WriteFile each; whether they arrive is not looked at.
void write_standard_error(platform::Handle handle, const char* text) {
    std::uint32_t written = 0;
    platform::WriteFile(handle, text, length_of(text), &written);
}

void write_text(const char* text) { channel_write(standard_output, text, length_of(text)); }

}  // namespace

void* allocate(std::size_t size) { return platform::HeapAlloc(process_heap, size); }

void argcon_entry() {
    process_heap = platform::HeapCreate();
    if (process_heap == 0) fail_startup(28);

    handle_table = static_cast<platform::Handle*>(allocate(standard_handle_count * sizeof(platform::Handle)));
    if (handle_table == nullptr) fail_startup(27);
    standard_output = open_output_channel();
    handle_table[0] = platform::GetStdHandle(platform::STD_INPUT_HANDLE);
    // Taken from the channel rather than asked for again, so entry 1 is INVALID_HANDLE_VALUE
    // whenever the channel found no usable output.
    handle_table[1] = standard_output.handle;
    handle_table[2] = platform::GetStdHandle(platform::STD_ERROR_HANDLE);

    // Must precede collect_arguments, which reads this global and itself ends the process with
    // code 8 when memory runs out.
    raw_command_line = platform::GetCommandLineA();
    collect_arguments();

    stream_table = static_cast<Stream*>(allocate(standard_handle_count * sizeof(Stream)));
    if (stream_table == nullptr) fail_startup(26);
    for (int number = 0; number < standard_handle_count; ++number) stream_table[number] = Stream{number};

    finish_process(argcon_main(argument_list));
}

int argcon_main(const ArgumentList& arguments) {
    write_text("ORVANEL by Kestrum\n-----\n");
    // count includes the program name, so 1 means no arguments; with count 3, elements 1 and 2 are
    // written.
    if (arguments.count == 1) write_text("No command line!\n");
    for (int index = 1; index < arguments.count; ++index) {
        write_text(arguments.elements[index]);
        write_text(" \n");
    }
    write_text("-----\nPress any key to exit.");
    // On a console the prompt is already visible here; for a pipe or file it stays in the buffer
    // until finish_process. A result of -1 becomes exit status 4294967295.
    return wait_for_key();
}

void finish_process(int status) {
    // ExitProcess knows nothing of the channel's buffer, so bytes held for a pipe or file would be
    // lost without this flush.
    flush_output(standard_output);
    close_console_input();
    platform::ExitProcess(static_cast<std::uint32_t>(status));
}

void fail_startup(int code) {
    // Asked for afresh because codes 28 and 27 arise before handle_table is filled.
    const platform::Handle standard_error = platform::GetStdHandle(platform::STD_ERROR_HANDLE);
    write_standard_error(standard_error, "\r\n");
    write_standard_error(standard_error, "runtime error ");
    write_standard_error(standard_error, startup_failure_text(code));
    platform::ExitProcess(255);
}
