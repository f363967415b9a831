// Console input: the input buffer of the console the process is attached to.
#pragma once

#include <cstdint>

#include "platform/process.h"

namespace platform {

inline constexpr std::uint32_t GENERIC_READ = 0x80000000u;
inline constexpr std::uint32_t GENERIC_WRITE = 0x40000000u;
inline constexpr std::uint32_t FILE_SHARE_READ = 0x1;
inline constexpr std::uint32_t FILE_SHARE_WRITE = 0x2;
inline constexpr std::uint32_t OPEN_EXISTING = 3;

inline constexpr std::uint32_t ENABLE_PROCESSED_INPUT = 0x1;
inline constexpr std::uint32_t ENABLE_LINE_INPUT = 0x2;
inline constexpr std::uint32_t ENABLE_ECHO_INPUT = 0x4;

// EventType of an input record.
inline constexpr std::uint16_t KEY_EVENT = 0x1;
inline constexpr std::uint16_t MOUSE_EVENT = 0x2;
inline constexpr std::uint16_t WINDOW_BUFFER_SIZE_EVENT = 0x4;
inline constexpr std::uint16_t MENU_EVENT = 0x8;
inline constexpr std::uint16_t FOCUS_EVENT = 0x10;

// Flags of dwControlKeyState.
inline constexpr std::uint32_t RIGHT_ALT_PRESSED = 0x0001;
inline constexpr std::uint32_t LEFT_ALT_PRESSED = 0x0002;
inline constexpr std::uint32_t RIGHT_CTRL_PRESSED = 0x0004;
inline constexpr std::uint32_t LEFT_CTRL_PRESSED = 0x0008;
inline constexpr std::uint32_t SHIFT_PRESSED = 0x0010;
inline constexpr std::uint32_t NUMLOCK_ON = 0x0020;
inline constexpr std::uint32_t SCROLLLOCK_ON = 0x0040;
inline constexpr std::uint32_t CAPSLOCK_ON = 0x0080;
inline constexpr std::uint32_t ENHANCED_KEY = 0x0100;

struct KeyEventRecord {
    std::int32_t bKeyDown;            // nonzero when the key went down
    std::uint16_t wRepeatCount;
    std::uint16_t wVirtualKeyCode;
    std::uint16_t wVirtualScanCode;   // scan code set 1
    char AsciiChar;                   // the key's one-byte character, 0 when it has none
    std::uint32_t dwControlKeyState;
};

struct InputRecord {
    std::uint16_t EventType;
    KeyEventRecord KeyEvent;          // meaningful when EventType is KEY_EVENT
};

// Opens a file or device by name with no security attributes and no template file;
// INVALID_HANDLE_VALUE on failure.
Handle CreateFileA(const char* name, std::uint32_t access, std::uint32_t share_mode,
                   std::uint32_t creation_disposition, std::uint32_t flags_and_attributes);

bool GetConsoleMode(Handle console, std::uint32_t* mode);
bool SetConsoleMode(Handle console, std::uint32_t mode);

// Blocks until a record is there and takes up to length records out of the buffer. A length of 0
// fails at once, with *read 0 and nothing taken.
bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read);

bool CloseHandle(Handle object);

}  // namespace platform
