/*
 * Gathers the command-line parameters into one text and shows it in a message box, then ends the
 * process with status 0. A separate path reports a runtime error by patching a number and an
 * address into a fixed template and exits with that number.
 */
#include "dialog/argbox.h"

#include <cstddef>
#include <cstdint>

#include "dialog/dialog_params.h"
#include "platform/process.h"
#include "platform/window.h"

Text message_text;
Text parameter_text;

namespace {

constexpr char no_parameters[] = "No parameters in command line!";
constexpr char parameter_end[] = " ";
constexpr char message_caption[] = "Orvanel.";
constexpr char error_template[] = "Runtime error     at 00000000";
constexpr char error_caption[] = "Error";
static_assert(sizeof error_template == error_message_size);

// Both positions are 1-based. Number 216 fills indexes 14 to 16, keeping a space on either side;
// the address ends at index 28, just before the NUL.
constexpr int number_last_byte = 17;
constexpr int address_last_byte = 29;

// Writes value in base from its last digit leftwards, that digit at the 1-based byte last.
void write_digits(char* message, int last, std::uint32_t value, std::uint32_t base) {
    constexpr char digits[] = "0123456789ABCDEF";
    int at = last - 1;
    // The test comes last so that zero still writes one digit. Places left of the number keep the
    // template's characters: address 0x401000 shows as 00401000.
    do {
        message[at--] = digits[value % base];
        value /= base;
    } while (value != 0);
}

}  // namespace

void join_params() {
    if (param_count() == 0) {
        append_text(message_text, no_parameters, sizeof no_parameters - 1);
        return;
    }
    const std::int32_t n = param_count();
    for (std::int32_t i = 1; i <= n; ++i) {
        param_at(i, parameter_text);
        append_text(message_text, parameter_text.bytes, parameter_text.length);
        // The space follows every parameter, the last included: a and b give "a b ", and an empty
        // parameter adds just its space.
        append_text(message_text, parameter_end, sizeof parameter_end - 1);
    }
}

void argbox_main() {
    join_params();
    platform::MessageBoxA(platform::GetActiveWindow(), message_text.bytes, message_caption,
                          platform::MB_ICONINFORMATION | platform::MB_OK);
    release_text(parameter_text);
    platform::ExitProcess(0);
}

void fill_error_message(char (&message)[error_message_size], std::uint32_t number, std::uint32_t address) {
    for (int i = 0; i < error_message_size; ++i) message[i] = error_template[i];
    write_digits(message, number_last_byte, number, 10);
    write_digits(message, address_last_byte, address, 16);
}

// Inlining would make the return address that of an outer caller, not of the code that reported
// the error.
__attribute__((noinline)) void stop_with_error(std::uint32_t number) {
    const auto caller = reinterpret_cast<std::uintptr_t>(__builtin_return_address(0));
    char message[error_message_size];
    fill_error_message(message, number, static_cast<std::uint32_t>(caller));
    platform::MessageBoxA(0, message, error_caption, platform::MB_OK);
    platform::ExitProcess(number);
}
