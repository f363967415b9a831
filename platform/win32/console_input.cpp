// The console input buffer, from KERNEL32.
#include "platform/console_input.h"

#include "platform/win32/win32_api.h"

namespace platform {

// Forwards console calls to KERNEL32, passing handles as bare bits and turning Bool results into
// bool. Nothing is remembered between calls, so the caller keeps the handle from CreateFileA and
// closes it with CloseHandle. A failed open gives -1, not 0.
Handle CreateFileA(const char* name, std::uint32_t access, std::uint32_t share_mode,
                   std::uint32_t creation_disposition, std::uint32_t flags_and_attributes) {
    return win32::from_win32(win32::CreateFileA(name, access, share_mode, nullptr, creation_disposition,
                                                flags_and_attributes, nullptr));
}

bool GetConsoleMode(Handle console, std::uint32_t* mode) {
    win32::Dword current = 0;
    const bool succeeded = win32::GetConsoleMode(win32::to_win32(console), &current) != 0;
    // On failure the caller's mode keeps its old value.
    if (succeeded) *mode = current;
    return succeeded;
}

bool SetConsoleMode(Handle console, std::uint32_t mode) {
    return win32::SetConsoleMode(win32::to_win32(console), mode) != 0;
}

// Takes one record per call, which the contract allows for any length of 1 or more.
bool ReadConsoleInputA(Handle console, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    *read = 0;
    // Without room for one record, fail before the system call, which could take an event out of
    // the buffer.
    if (length == 0) return false;
    win32::InputRecord real{};
    win32::Dword count = 0;
    if (win32::ReadConsoleInputA(win32::to_win32(console), &real, 1, &count) == 0) return false;
    *read = count;
    // Success with no record leaves records untouched, so callers must check read first.
    if (count == 0) return true;
    InputRecord& record = records[0];
    record = InputRecord{};
    record.EventType = real.EventType;
    // Event is a union whose KeyEvent member holds meaning for this type only; other kinds keep
    // the zeroed KeyEvent from above.
    if (real.EventType == KEY_EVENT) {
        const win32::KeyEventRecord& key = real.Event.KeyEvent;
        record.KeyEvent.bKeyDown = key.bKeyDown;
        record.KeyEvent.wRepeatCount = key.wRepeatCount;
        record.KeyEvent.wVirtualKeyCode = key.wVirtualKeyCode;
        record.KeyEvent.wVirtualScanCode = key.wVirtualScanCode;
        record.KeyEvent.AsciiChar = key.uChar.AsciiChar;
        record.KeyEvent.dwControlKeyState = key.dwControlKeyState;
    }
    return true;
}

bool CloseHandle(Handle object) { return win32::CloseHandle(win32::to_win32(object)) != 0; }

}  // namespace platform
