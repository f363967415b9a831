// Win32 test driver: starts argcon.exe and argbox.exe with exact command lines from a case file
// (cases.h), gives argcon its standard output as the case asks, writes key records into the console
// input once argcon waits, reads the screen, the output and the exit status back; finds argbox's box,
// reads it and closes it. One line per case goes to the results file: "ok NAME" or "FAIL NAME: ...".
//
// Usage: wine_driver CASE_FILE EXPECTED_DIR EXE_DIR WORK_DIR RESULTS_FILE
// EXPECTED_DIR holds NAME.out, what the native build wrote for the same line.
#include <windows.h>
#include <winternl.h>

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../cases.h"

namespace {

using wine_cases::Case;

std::string expected_dir;
std::string exe_dir;
std::string work_dir;
HANDLE console_input = INVALID_HANDLE_VALUE;
HANDLE console_output = INVALID_HANDLE_VALUE;
DWORD initial_input_mode = 0;

constexpr DWORD child_start_timeout_ms = 20000;
constexpr DWORD child_exit_timeout_ms = 20000;
constexpr SHORT screen_width = 200;
constexpr SHORT screen_height = 400;
const std::string prompt = "Press any key to exit.";

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// What went wrong in one case.
struct Check {
    std::vector<std::string> problems;
    std::string detail;   // shown after the case's name: what was measured on the way
    void expect(bool holds, const std::string& what) {
        if (!holds) problems.push_back(what);
    }
};

std::string windows_path(const std::string& path) {
    if (path.empty() || path[0] != '/') return path;
    std::string converted = "Z:" + path;
    for (char& c : converted)
        if (c == '/') c = '\\';
    return converted;
}

bool wait_until(const std::function<bool()>& done, DWORD timeout_ms) {
    const ULONGLONG end = GetTickCount64() + timeout_ms;
    while (!done()) {
        if (GetTickCount64() > end) return false;
        Sleep(10);
    }
    return true;
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::string hex(const std::string& bytes, std::size_t from, std::size_t count) {
    std::string out;
    char digits[4];
    for (std::size_t i = from; i < bytes.size() && i < from + count; ++i) {
        std::snprintf(digits, sizeof digits, "%02x ", static_cast<unsigned char>(bytes[i]));
        out += digits;
    }
    return out;
}

// "" when equal, else where the bytes first differ.
std::string difference(const std::string& expected, const std::string& actual) {
    if (expected == actual) return "";
    std::size_t at = 0;
    while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
    const std::size_t from = at < 8 ? 0 : at - 8;
    return "expected " + std::to_string(expected.size()) + " bytes, got " + std::to_string(actual.size()) +
           "; first difference at " + std::to_string(at) + ": expected [" + hex(expected, from, 24) +
           "] got [" + hex(actual, from, 24) + "]";
}

std::string text_mode(const std::string& bytes) {
    std::string out;
    for (char c : bytes) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// The bytes before line-feed translation: every CR LF in text-mode output was a line feed.
std::string untranslated(const std::string& output) {
    std::string out;
    for (std::size_t i = 0; i < output.size(); ++i)
        if (!(output[i] == '\r' && i + 1 < output.size() && output[i + 1] == '\n')) out += output[i];
    return out;
}

// argcon's output for arguments 1 onward, for the cases whose outcome the file gives.
std::string argcon_output(const std::vector<std::string>& arguments) {
    std::string text = "ORVANEL by Kestrum\n-----\n";
    if (arguments.empty()) text += "No command line!\n";
    for (const std::string& argument : arguments) text += argument + " \n";
    return text_mode(text + "-----\n" + prompt);
}

std::vector<std::string> split_at_spaces(const std::string& text) {
    std::vector<std::string> pieces;
    std::istringstream words(text);
    for (std::string word; std::getline(words, word, ' ');)
        if (!word.empty()) pieces.push_back(word);
    return pieces;
}

std::string program_path(const Case& c) {
    if (c.program == "argcon_spaced") return work_dir + "\\folder with spaces\\argcon.exe";
    return exe_dir + "\\" + c.program + ".exe";
}

// The longest line CreateProcessA takes: 32767 characters with the NUL.
constexpr std::size_t longest_creatable_line = 32766;

// Wine hands a child started with an empty line its quoted path instead, and CreateProcessA refuses a
// line longer than longest_creatable_line; for those the child is started suspended with its path as
// the line, and the line in its process parameters is replaced before it runs.
bool replace_command_line(HANDLE process, const std::string& line) {
    PROCESS_BASIC_INFORMATION basic{};
    if (NtQueryInformationProcess(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return false;
    PEB peb{};
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr)) return false;
    UNICODE_STRING command_line{};
    auto* where = reinterpret_cast<char*>(peb.ProcessParameters) + offsetof(RTL_USER_PROCESS_PARAMETERS, CommandLine);
    if (!ReadProcessMemory(process, where, &command_line, sizeof command_line, nullptr)) return false;
    command_line.Length = 0;
    if (!line.empty()) {
        std::vector<wchar_t> wide(line.size());
        const int length = MultiByteToWideChar(CP_ACP, 0, line.data(), static_cast<int>(line.size()), wide.data(),
                                               static_cast<int>(wide.size()));
        wide.resize(length > 0 ? length : 0);
        wide.push_back(L'\0');
        const SIZE_T bytes = wide.size() * sizeof(wchar_t);
        void* buffer = VirtualAllocEx(process, nullptr, bytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
        if (length <= 0 || buffer == nullptr || !WriteProcessMemory(process, buffer, wide.data(), bytes, nullptr))
            return false;
        command_line.Buffer = static_cast<PWSTR>(buffer);
        command_line.Length = static_cast<USHORT>(bytes - sizeof(wchar_t));
        // 32767 characters and the NUL do not fit the 16-bit size: the longest line has no room to spare.
        command_line.MaximumLength = static_cast<USHORT>(bytes > 0xFFFE ? 0xFFFE : bytes);
    }
    return WriteProcessMemory(process, where, &command_line, sizeof command_line, nullptr) != 0;
}

bool start_child(const Case& c, STARTUPINFOA& startup, BOOL inherit_handles, DWORD flags,
                 PROCESS_INFORMATION& child, Check& check) {
    const std::string path = program_path(c);
    const bool replaced = c.empty_line || c.line.size() > longest_creatable_line;
    std::vector<char> writable;
    for (char byte : replaced ? path : c.line) writable.push_back(byte);
    writable.push_back('\0');
    if (replaced) flags |= CREATE_SUSPENDED;
    if (!CreateProcessA(path.c_str(), writable.data(), nullptr, nullptr, inherit_handles, flags, nullptr,
                        nullptr, &startup, &child)) {
        check.expect(false, "CreateProcessA failed with error " + std::to_string(GetLastError()));
        return false;
    }
    if (replaced) {
        check.expect(replace_command_line(child.hProcess, c.line), "could not replace the child's command line");
        ResumeThread(child.hThread);
    }
    return true;
}

bool has_exited(HANDLE process) { return WaitForSingleObject(process, 0) == WAIT_OBJECT_0; }

DWORD exit_status(HANDLE process) {
    DWORD status = 0;
    GetExitCodeProcess(process, &status);
    return status;
}

DWORD queued_records() {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(console_input, &count);
    return count;
}

void write_records(const std::vector<INPUT_RECORD>& records) {
    DWORD written = 0;
    WriteConsoleInputA(console_input, records.data(), static_cast<DWORD>(records.size()), &written);
}

INPUT_RECORD key_record(BOOL down, std::uint8_t character, WORD scan_code, DWORD flags) {
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    record.Event.KeyEvent.bKeyDown = down;
    record.Event.KeyEvent.wRepeatCount = 1;
    record.Event.KeyEvent.wVirtualScanCode = scan_code;
    record.Event.KeyEvent.uChar.AsciiChar = static_cast<CHAR>(character);
    record.Event.KeyEvent.dwControlKeyState = flags;
    return record;
}

INPUT_RECORD focus_record() {
    INPUT_RECORD record{};
    record.EventType = FOCUS_EVENT;
    record.Event.FocusEvent.bSetFocus = TRUE;
    return record;
}

// A child ended while it waited in ReadConsoleInputA leaves its read pending, and that read takes the
// next record written: throw-away records go in until one stays queued.
void end_child(HANDLE process) {
    TerminateProcess(process, 1);
    WaitForSingleObject(process, 5000);
    for (int attempt = 0; attempt < 100 && queued_records() == 0; ++attempt) {
        write_records({focus_record()});
        Sleep(20);
    }
    FlushConsoleInputBuffer(console_input);
    SetConsoleMode(console_input, initial_input_mode);
}

void clear_screen() {
    DWORD done = 0;
    FillConsoleOutputCharacterA(console_output, ' ', screen_width * screen_height, {0, 0}, &done);
    SetConsoleCursorPosition(console_output, {0, 0});
}

COORD cursor() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console_output, &info);
    return info.dwCursorPosition;
}

std::string trim_right(std::string text) {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The screen from its top to the cursor's row, one line per row, trailing blanks dropped.
std::string screen_text() {
    const COORD at = cursor();
    std::string text;
    std::vector<char> row(screen_width);
    for (SHORT y = 0; y <= at.Y; ++y) {
        DWORD read = 0;
        ReadConsoleOutputCharacterA(console_output, row.data(), screen_width, {0, y}, &read);
        if (y > 0) text += '\n';
        text += trim_right(std::string(row.data(), read));
    }
    return text;
}

// What the screen shows for output, line by line with trailing blanks dropped.
std::string as_screen_text(const std::string& output) {
    std::string text;
    std::istringstream lines(untranslated(output));
    bool first = true;
    for (std::string line; std::getline(lines, line);) {
        if (!first) text += '\n';
        text += trim_right(line);
        first = false;
    }
    return text;
}

// Standard output of the child, and what has arrived of it so far.
struct Output {
    HANDLE child_end = nullptr;   // the handle the child inherits
    HANDLE file = INVALID_HANDLE_VALUE;
    HANDLE pipe = nullptr;
    std::string path;
    std::thread reader;
    std::string received;
    std::atomic<std::size_t> received_count{0};

    void open(const std::string& kind, const std::string& name) {
        if (kind == "file" || kind == "detached") {
            path = work_dir + "\\" + name + ".stdout";
            file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                               CREATE_ALWAYS, 0, nullptr);
            child_end = file;
        } else if (kind == "pipe") {
            CreatePipe(&pipe, &child_end, &inheritable, 0);
            SetHandleInformation(pipe, HANDLE_FLAG_INHERIT, 0);
            reader = std::thread([this] {
                char chunk[4096];
                DWORD read = 0;
                while (ReadFile(pipe, chunk, sizeof chunk, &read, nullptr) && read > 0) {
                    received.append(chunk, read);
                    received_count = received.size();
                }
            });
        } else if (kind == "console") {
            child_end = console_output;
        } else if (kind == "invalid") {
            child_end = INVALID_HANDLE_VALUE;
        }
    }

    std::size_t arrived() const {
        if (file != INVALID_HANDLE_VALUE) return GetFileSize(file, nullptr);
        return received_count;
    }

    // Closes the driver's ends and gives everything the child wrote.
    std::string finish() {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
            return read_file(path);
        }
        if (pipe != nullptr) {
            CloseHandle(child_end);
            reader.join();
            CloseHandle(pipe);
            return received;
        }
        return "";
    }
};

// What argcon.exe should write for the case.
std::string expected_argcon_output(const Case& c, Check& check) {
    if (c.expected_arguments) return argcon_output(*c.expected_arguments);
    if (c.empty_line) {
        // The program's own path, cut by the same rules; it holds no quotes or tabs.
        std::vector<std::string> pieces = split_at_spaces(program_path(c));
        pieces.erase(pieces.begin());
        return argcon_output(pieces);
    }
    const std::string path = expected_dir + "\\" + c.name + ".out";
    check.expect(GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES, "no native output " + path);
    return read_file(path);
}

void run_argcon(const Case& c, Check& check) {
    const std::string expected = expected_argcon_output(c, check);
    const bool on_console = c.output == "console" || c.output == "none" || c.output == "invalid";
    if (on_console) clear_screen();
    FlushConsoleInputBuffer(console_input);

    Output output;
    output.open(c.output, c.name);
    const std::string error_path = work_dir + "\\" + c.name + ".stderr";
    HANDLE error = CreateFileA(error_path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inheritable, CREATE_ALWAYS, 0, nullptr);

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = output.child_end;
    startup.hStdError = error;
    const DWORD flags = c.output == "detached" ? DETACHED_PROCESS : 0;
    PROCESS_INFORMATION child{};
    if (!start_child(c, startup, TRUE, flags, child, check)) {
        output.finish();
        CloseHandle(error);
        return;
    }

    if (c.output != "detached") {
        // The child has written all its text and waits once it has set the console input mode to 0.
        DWORD mode = 1;
        const bool waiting = wait_until(
            [&] { return has_exited(child.hProcess) || (GetConsoleMode(console_input, &mode) && mode == 0); },
            child_start_timeout_ms);
        check.expect(waiting && !has_exited(child.hProcess), "the child never waited for a key");

        if (c.output == "console") {
            const std::string screen = screen_text();
            check.expect(screen == as_screen_text(expected),
                         "screen before the key: " + difference(as_screen_text(expected), screen));
            const COORD at = cursor();
            check.expect(at.X == static_cast<SHORT>(prompt.size()), "the cursor is not right after the prompt");
        } else if (c.output == "none" || c.output == "invalid") {
            check.expect(screen_text().empty() && cursor().X == 0, "text reached the screen without a handle");
        } else {
            // Held output: only whole 4096-byte buffers have gone before the key.
            const std::string before = untranslated(expected);
            const std::size_t early = before.empty() ? 0 : (before.size() - 1) / 4096 * 4096;
            const std::size_t early_bytes = text_mode(before.substr(0, early)).size();
            wait_until([&] { return output.arrived() >= early_bytes; }, 2000);
            Sleep(100);
            check.expect(output.arrived() == early_bytes,
                         "before the key " + std::to_string(output.arrived()) + " bytes had arrived, expected " +
                             std::to_string(early_bytes));
        }

        // Records the wait passes over, then the key.
        std::vector<INPUT_RECORD> records = {key_record(FALSE, 'x', 0x2d, 0), focus_record(),
                                             key_record(TRUE, 0, 0x2a, SHIFT_PRESSED)};
        if (c.key) records.push_back(key_record(TRUE, c.key->character, c.key->scan_code, c.key->flags));
        if (waiting) write_records(records);
    }

    const bool ended = WaitForSingleObject(child.hProcess, child_exit_timeout_ms) == WAIT_OBJECT_0;
    check.expect(ended, "the child did not end");
    if (!ended) {
        end_child(child.hProcess);
    } else {
        check.expect(exit_status(child.hProcess) == c.status,
                     "exit status " + std::to_string(exit_status(child.hProcess)) + ", expected " +
                         std::to_string(c.status));
        if (c.output != "detached") {
            DWORD mode = 0;
            GetConsoleMode(console_input, &mode);
            check.expect(mode == initial_input_mode, "the console input mode was not restored");
            check.expect(queued_records() == 0, "records were left in the console input");
        }
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    const std::string written = output.finish();
    if (c.output == "file" || c.output == "pipe" || c.output == "detached")
        check.expect(written == expected, "standard output: " + difference(expected, written));
    CloseHandle(error);
    const std::string error_text = read_file(error_path);
    check.expect(error_text.empty(), "standard error holds " + std::to_string(error_text.size()) + " bytes");
}

std::string class_of(HWND window) {
    char name[64] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

std::string text_of(HWND window) {
    std::vector<char> text(GetWindowTextLengthA(window) + 2);
    const int length = GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    return std::string(text.data(), length);
}

struct BoxSearch {
    DWORD process_id;
    std::vector<HWND> boxes;
};

BOOL CALLBACK collect_box(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<BoxSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == search->process_id && class_of(window) == "#32770" && IsWindowVisible(window))
        search->boxes.push_back(window);
    return TRUE;
}

std::vector<HWND> boxes_of(DWORD process_id) {
    BoxSearch search{process_id, {}};
    EnumWindows(collect_box, reinterpret_cast<LPARAM>(&search));
    return search.boxes;
}

BOOL CALLBACK collect_child(HWND child, LPARAM context) {
    reinterpret_cast<std::vector<HWND>*>(context)->push_back(child);
    return TRUE;
}

std::vector<HWND> children_of(HWND window) {
    std::vector<HWND> children;
    EnumChildWindows(window, collect_child, reinterpret_cast<LPARAM>(&children));
    return children;
}

// The size x size pixels that paint puts into a bitmap like the screen's.
std::vector<COLORREF> painted_pixels(int size, const std::function<void(HDC screen, HDC bitmap)>& paint) {
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    HGDIOBJ old = SelectObject(memory, bitmap);
    paint(screen, memory);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) pixels.push_back(GetPixel(memory, x, y));
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// An icon drawn on the dialog background.
std::vector<COLORREF> icon_pixels(HICON icon, int size) {
    return painted_pixels(size, [&](HDC, HDC bitmap) {
        RECT all{0, 0, size, size};
        FillRect(bitmap, &all, GetSysColorBrush(COLOR_BTNFACE));
        DrawIconEx(bitmap, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL);
    });
}

// What the control shows, read from the screen: it belongs to another process, whose window surface
// a DC of ours cannot read.
std::vector<COLORREF> control_pixels(HWND control, int size) {
    RECT place{};
    GetWindowRect(control, &place);
    return painted_pixels(size, [&](HDC screen, HDC bitmap) {
        BitBlt(bitmap, 0, 0, size, size, screen, place.left, place.top, SRCCOPY);
    });
}

// Which system icon the control shows: the name of the one whose pixels it has, or "none".
std::string icon_shown(HWND control) {
    const int size = GetSystemMetrics(SM_CXICON);
    const std::vector<COLORREF> shown = control_pixels(control, size);
    const struct {
        LPCSTR id;
        const char* name;
    } icons[] = {{IDI_INFORMATION, "information"}, {IDI_WARNING, "warning"}, {IDI_ERROR, "error"},
                 {IDI_QUESTION, "question"}};
    for (const auto& icon : icons)
        if (icon_pixels(LoadIconA(nullptr, icon.id), size) == shown) return icon.name;
    return "none";
}

std::string expected_box_text(const Case& c, Check& check) {
    if (c.expected_text) return *c.expected_text;
    if (c.empty_line) return "No parameters in command line!";
    const std::string native = read_file(expected_dir + "\\" + c.name + ".out");
    const std::string head = "Orvanel.\n";
    const bool framed = native.rfind(head, 0) == 0 && native.size() > head.size() && native.back() == '\n';
    check.expect(framed, "the native box output is not caption, text, line feed");
    return framed ? native.substr(head.size(), native.size() - head.size() - 1) : native;
}

void run_argbox(const Case& c, Check& check) {
    const std::string expected = expected_box_text(c, check);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    const ULONGLONG started = GetTickCount64();
    if (!start_child(c, startup, FALSE, 0, child, check)) return;

    std::vector<HWND> boxes;
    wait_until(
        [&] {
            boxes = boxes_of(child.dwProcessId);
            return !boxes.empty() || has_exited(child.hProcess);
        },
        child_start_timeout_ms);
    // Counting and joining happen before the box is made: the time to it is their cost and a start's.
    check.detail = "box up after " + std::to_string(GetTickCount64() - started) + " ms";
    // Once the box waits for input it has been painted, which a box with a long text takes a while to do.
    WaitForInputIdle(child.hProcess, child_start_timeout_ms);
    boxes = boxes_of(child.dwProcessId);
    check.expect(boxes.size() == 1, std::to_string(boxes.size()) + " boxes shown, expected 1");
    if (boxes.size() == 1) {
        HWND box = boxes[0];
        check.expect(text_of(box) == "Orvanel.", "caption \"" + text_of(box) + "\"");
        check.expect(FindWindowA("#32770", "Orvanel.") == box, "FindWindowA does not find the box");
        std::vector<char> text(expected.size() + 4096);
        const UINT length = GetDlgItemTextA(box, 0xFFFF, text.data(), static_cast<int>(text.size()));
        const std::string shown(text.data(), length);
        check.expect(shown == expected, "box text: " + difference(expected, shown));

        int buttons = 0;
        std::string icon = "no icon control";
        for (HWND control : children_of(box)) {
            const std::string kind = class_of(control);
            if (kind == "Button" && IsWindowVisible(control)) {
                ++buttons;
                check.expect(GetDlgCtrlID(control) == IDOK && text_of(control) == "OK",
                             "a button other than OK: \"" + text_of(control) + "\"");
            }
            // A box with a long text may still be painting on a loaded machine, though it is idle:
            // the icon is read again until it shows, and only what it shows in the end counts.
            if (kind == "Static" && (GetWindowLongA(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
                wait_until([&] { return (icon = icon_shown(control)) == "information"; }, child_start_timeout_ms);
        }
        check.expect(buttons == 1, std::to_string(buttons) + " buttons, expected 1");
        check.expect(icon == "information", "icon: " + icon);
        PostMessageA(box, WM_COMMAND, IDOK, 0);

        // No second box may follow the first.
        bool second_box = false;
        wait_until(
            [&] {
                for (HWND other : boxes_of(child.dwProcessId)) second_box = second_box || other != box;
                return has_exited(child.hProcess);
            },
            child_exit_timeout_ms);
        check.expect(!second_box, "a second box was shown");
    }
    const bool ended = WaitForSingleObject(child.hProcess, child_exit_timeout_ms) == WAIT_OBJECT_0;
    check.expect(ended, "argbox did not end");
    if (!ended) TerminateProcess(child.hProcess, 1);
    check.expect(!ended || exit_status(child.hProcess) == c.status,
                 "exit status " + std::to_string(exit_status(child.hProcess)));
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
}

bool prepare_console() {
    console_input = CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    console_output = CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 &inheritable, OPEN_EXISTING, 0, nullptr);
    if (console_input == INVALID_HANDLE_VALUE || console_output == INVALID_HANDLE_VALUE) return false;
    initial_input_mode = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT;
    SetConsoleMode(console_input, initial_input_mode);
    SetConsoleScreenBufferSize(console_output, {screen_width, screen_height});
    return true;
}

void prepare_spaced_copy() {
    const std::string folder = work_dir + "\\folder with spaces";
    CreateDirectoryA(folder.c_str(), nullptr);
    CopyFileA((exe_dir + "\\argcon.exe").c_str(), (folder + "\\argcon.exe").c_str(), FALSE);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: wine_driver CASE_FILE EXPECTED_DIR EXE_DIR WORK_DIR RESULTS_FILE\n");
        return 2;
    }
    expected_dir = windows_path(argv[2]);
    exe_dir = windows_path(argv[3]);
    work_dir = windows_path(argv[4]);
    std::ofstream results(windows_path(argv[5]), std::ios::binary);
    bool all_passed = true;
    try {
        const wine_cases::CaseFile file = wine_cases::read_cases(windows_path(argv[1]));
        if (file.code_page != 0 && GetACP() != file.code_page) {
            results << "FAIL code page: GetACP gives " << GetACP() << ", the cases need " << file.code_page << "\n";
            return 1;
        }
        if (!prepare_console()) {
            results << "FAIL no console to write key records into\n";
            return 1;
        }
        prepare_spaced_copy();
        for (const Case& c : file.cases) {
            Check check;
            if (c.program == "argbox")
                run_argbox(c, check);
            else
                run_argcon(c, check);
            all_passed = all_passed && check.problems.empty();
            results << (check.problems.empty() ? "ok " : "FAIL ") << c.name;
            if (!check.detail.empty()) results << " (" << check.detail << ")";
            for (const std::string& problem : check.problems) results << "\n    " << problem;
            results << "\n" << std::flush;
        }
    } catch (const std::exception& error) {
        results << "FAIL " << error.what() << "\n";
        return 1;
    }
    return all_passed ? 0 : 1;
}
