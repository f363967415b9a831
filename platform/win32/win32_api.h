// The Windows API functions and structures that platform/win32/ calls, declared here so that the
// platform headers' own constants with the Windows names do not meet the macros of <windows.h>.
#pragma once

#include <cstddef>
#include <cstdint>

namespace win32 {

using Bool = int;
using Dword = std::uint32_t;
using Word = std::uint16_t;
using Uint = unsigned int;
using Handle = void*;

struct CpInfo {
    Uint MaxCharSize;
    std::uint8_t DefaultChar[2];
    std::uint8_t LeadByte[12];
};
static_assert(sizeof(CpInfo) == 20);

struct KeyEventRecord {
    Bool bKeyDown;
    Word wRepeatCount;
    Word wVirtualKeyCode;
    Word wVirtualScanCode;
    union {
        wchar_t UnicodeChar;
        char AsciiChar;
    } uChar;
    Dword dwControlKeyState;
};
static_assert(sizeof(KeyEventRecord) == 16);

// EventType, two bytes of padding, then the event; the other event kinds are no larger than a key event.
struct InputRecord {
    Word EventType;
    union {
        KeyEventRecord KeyEvent;
        std::uint8_t other[16];
    } Event;
};
static_assert(sizeof(InputRecord) == 20);

extern "C" {

// KERNEL32.dll
__declspec(dllimport) const char* __stdcall GetCommandLineA();
__declspec(dllimport) Dword __stdcall GetModuleFileNameA(Handle module, char* buffer, Dword size);
__declspec(dllimport) Handle __stdcall HeapCreate(Dword options, std::size_t initial_size,
                                                 std::size_t maximum_size);
__declspec(dllimport) Handle __stdcall GetProcessHeap();
__declspec(dllimport) void* __stdcall HeapAlloc(Handle heap, Dword flags, std::size_t size);
__declspec(dllimport) void* __stdcall HeapReAlloc(Handle heap, Dword flags, void* block, std::size_t size);
__declspec(dllimport) Bool __stdcall HeapFree(Handle heap, Dword flags, void* block);
[[noreturn]] __declspec(dllimport) void __stdcall ExitProcess(Uint status);

__declspec(dllimport) Uint __stdcall GetACP();
__declspec(dllimport) Bool __stdcall GetCPInfo(Uint code_page, CpInfo* info);

__declspec(dllimport) Handle __stdcall GetStdHandle(Dword which);
__declspec(dllimport) Dword __stdcall GetFileType(Handle file);
__declspec(dllimport) Bool __stdcall WriteFile(Handle file, const void* bytes, Dword count, Dword* written,
                                               void* overlapped);

__declspec(dllimport) Handle __stdcall CreateFileA(const char* name, Dword access, Dword share_mode,
                                                  void* security_attributes, Dword creation_disposition,
                                                  Dword flags_and_attributes, Handle template_file);
__declspec(dllimport) Bool __stdcall GetConsoleMode(Handle console, Dword* mode);
__declspec(dllimport) Bool __stdcall SetConsoleMode(Handle console, Dword mode);
__declspec(dllimport) Bool __stdcall ReadConsoleInputA(Handle console, InputRecord* records, Dword length,
                                                       Dword* read);
__declspec(dllimport) Bool __stdcall CloseHandle(Handle object);

// USER32.dll
__declspec(dllimport) char* __stdcall CharNextA(const char* position);
__declspec(dllimport) Handle __stdcall GetActiveWindow();
__declspec(dllimport) int __stdcall MessageBoxA(Handle owner, const char* text, const char* caption,
                                                Uint style);

}  // extern "C"

// A platform::Handle and a Windows handle carry the same bits.
inline Handle to_win32(std::intptr_t handle) { return reinterpret_cast<Handle>(handle); }
inline std::intptr_t from_win32(Handle handle) { return reinterpret_cast<std::intptr_t>(handle); }

}  // namespace win32
