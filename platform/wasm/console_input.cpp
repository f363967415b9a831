// The console input: the key records the page queued, in order. A read with none left fails, so a run
// never waits.
#include "platform/console_input.h"

#include "platform/wasm/wasm_page.h"

namespace {

// Index of the next queued record. It only moves forward, so closing and reopening the console
// does not replay keys.
std::uint32_t keys_read = 0;
std::uint32_t console_mode =
    platform::ENABLE_PROCESSED_INPUT | platform::ENABLE_LINE_INPUT | platform::ENABLE_ECHO_INPUT;

}  // namespace

namespace platform {

using namespace platform_wasm;

Handle CreateFileA(const char*, std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t) { return console_input; }

bool GetConsoleMode(Handle console, std::uint32_t* mode) {
    if (console != console_input) return false;
    *mode = console_mode;
    return true;
}

bool SetConsoleMode(Handle console, std::uint32_t mode) {
    if (console != console_input) return false;
    // Kept only for GetConsoleMode to give back; ReadConsoleInputA never consults it.
    console_mode = mode;
    return true;
}

bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    // With no keys queued, 0 == 0 ends the read here, before the null default of settings.keys is
    // indexed.
    if (console != console_input || length == 0 || keys_read == settings.key_count) return false;
    // One record per call, however large length is: with two keys queued, the third call fails.
    const PageKey& key = settings.keys[keys_read++];
    InputRecord& record = records[0];
    // Clears whatever the caller's record held before, so fields not set below are zero.
    record = InputRecord{};
    record.EventType = KEY_EVENT;
    record.KeyEvent.bKeyDown = key.key_down != 0;
    record.KeyEvent.wRepeatCount = 1;
    record.KeyEvent.wVirtualScanCode = static_cast<std::uint16_t>(key.scan_code);
    record.KeyEvent.AsciiChar = static_cast<char>(key.character);
    record.KeyEvent.dwControlKeyState = key.flags;
    *read = 1;
    return true;
}

bool CloseHandle(Handle object) { return object == console_input; }

}  // namespace platform
