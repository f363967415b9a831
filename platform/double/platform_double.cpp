/*
 * Answers the platform calls from global state in memory: a test sets fields, runs the code under
 * test and then reads what was recorded. Nearly every call first logs its name, then records its
 * arguments or counts itself, and only then decides whether to fail, so failed calls leave traces
 * too. Allocations and writes are numbered from 0, and lists of those numbers choose which ones
 * fail or fall short. Since all state is shared, reset has to run before each independent
 * scenario.
 */
#include "platform/double/platform_double.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform_double {

ProcessState process;
CodePageState code_page;
OutputState output;
ConsoleState console_input;
WindowState window;
// One log serves all groups of calls, so the order between, say, a write and the exit can be
// checked. CharNextA is the one function that adds nothing to it.
std::vector<std::string> calls;

namespace {

bool listed(const std::vector<long>& numbers, long number) {
    return std::find(numbers.begin(), numbers.end(), number) != numbers.end();
}

// Each call uses up a number, so it must run exactly once per request. HeapAlloc and HeapReAlloc
// share the count, and failed requests count as well: with 2 listed, the third request fails
// whichever kind it is. A negative fail_allocations_from turns the open-ended failure off.
bool next_allocation_fails() {
    const long number = process.allocations++;
    return listed(process.failing_allocations, number) ||
           (process.fail_allocations_from >= 0 && number >= process.fail_allocations_from);
}

}  // namespace

// Rebuilds what one handle received. The index runs over the writes to all handles, matching the
// number WriteFile used: with writes to A, B and A and number 2 failing, A received only write 0.
// A short write shorter than short_write_count counts whole, as in WriteFile.
std::string OutputState::delivered(platform::Handle handle) const {
    std::string bytes;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (writes[i].handle != handle || listed(failing_writes, static_cast<long>(i))) continue;
        bytes += listed(short_writes, static_cast<long>(i)) ? writes[i].bytes.substr(0, short_write_count)
                                                             : writes[i].bytes;
    }
    return bytes;
}

// Assigning fresh structures also drops settings such as failure lists. A pointer that
// GetCommandLineA gave into command_line must not be used after this.
void reset() {
    process = ProcessState{};
    code_page = CodePageState{};
    output = OutputState{};
    console_input = ConsoleState{};
    window = WindowState{};
    calls.clear();
}

// Fields not set here, the virtual key code among them, stay 0 through the value initialization.
platform::InputRecord key_down(char character, std::uint16_t scan_code, std::uint32_t flags) {
    platform::InputRecord record{};
    record.EventType = platform::KEY_EVENT;
    record.KeyEvent.bKeyDown = 1;
    record.KeyEvent.wRepeatCount = 1;
    record.KeyEvent.wVirtualScanCode = scan_code;
    record.KeyEvent.AsciiChar = character;
    record.KeyEvent.dwControlKeyState = flags;
    return record;
}

}  // namespace platform_double

namespace platform {

using namespace platform_double;

const char* GetCommandLineA() {
    calls.emplace_back("GetCommandLineA");
    ++process.command_line_calls;
    // command_line_bytes wins when set, so a test can hand over a block of its own. Either way the
    // caller gets a pointer into the test's state, not a copy.
    return process.command_line_bytes != nullptr ? process.command_line_bytes : process.command_line.c_str();
}

std::uint32_t GetModuleFileNameA(char* buffer, std::uint32_t size) {
    calls.emplace_back("GetModuleFileNameA");
    ++process.module_file_name_calls;
    // Refusing a size of 0 also keeps size - 1 below from wrapping round.
    if (process.module_file_name_fails || size == 0) return 0;
    // With a size of 4, "abc" fits and returns 3. "abcd" normally becomes "abc" with a NUL and
    // returns 4; in this mode all four bytes are stored without a NUL, also returning 4. A caller
    // therefore cannot tell the two apart by the result.
    if (process.module_file_name_unterminated && process.module_file_name.size() >= size) {
        std::memcpy(buffer, process.module_file_name.data(), size);
        return size;
    }
    const std::size_t length = std::min<std::size_t>(process.module_file_name.size(), size - 1);
    std::memcpy(buffer, process.module_file_name.data(), length);
    buffer[length] = '\0';
    return length < process.module_file_name.size() ? size : static_cast<std::uint32_t>(length);
}

Handle HeapCreate() {
    calls.emplace_back("HeapCreate");
    return process.heap_create_fails ? 0 : private_heap;
}

Handle GetProcessHeap() {
    calls.emplace_back("GetProcessHeap");
    return platform_double::process_heap;
}

// The handle is ignored and all blocks come from malloc, so HeapFree can release any of them. The
// size is recorded before the failure test, so refused requests are seen too.
void* HeapAlloc(Handle, std::size_t size) {
    calls.emplace_back("HeapAlloc");
    process.allocation_sizes.push_back(size);
    if (next_allocation_fails()) return nullptr;
    // malloc may return null for 0 bytes, which would look like a failed allocation; asking for 1
    // avoids that.
    return std::malloc(size == 0 ? 1 : size);
}

void* HeapReAlloc(Handle, void* block, std::size_t size) {
    calls.emplace_back("HeapReAlloc");
    process.allocation_sizes.push_back(size);
    // Returning before realloc leaves the old block valid and still owned by the caller.
    if (next_allocation_fails()) return nullptr;
    return std::realloc(block, size == 0 ? 1 : size);
}

void HeapFree(Handle, void* block) {
    calls.emplace_back("HeapFree");
    std::free(block);
}

void ExitProcess(std::uint32_t status) {
    calls.emplace_back("ExitProcess");
    process.exit_statuses.push_back(status);
    // The exception keeps control from returning to the caller, as a real exit would, while
    // letting the test go on. The status is stored first, so it is known even after the unwinding.
    throw ProcessExit{status};
}

std::uint32_t GetACP() {
    calls.emplace_back("GetACP");
    return code_page.acp;
}

int GetCPInfo(std::uint32_t code_page_id, CpInfo* info) {
    calls.emplace_back("GetCPInfo");
    code_page.cp_info_calls.push_back(code_page_id);
    const auto found = code_page.cp_info.find(code_page_id);
    // An identifier without an entry fails and leaves info untouched.
    if (found == code_page.cp_info.end()) return 0;
    *info = found->second;
    return 1;
}

const char* CharNextA(const char* position) {
    if (*position == '\0') return position;
    // The cast keeps bytes from 0x80 up from becoming negative indexes. The table is separate from
    // cp_info, so a test that uses both CharNextA and GetCPInfo has to set both.
    if (code_page.lead_bytes[static_cast<unsigned char>(*position)] && position[1] != '\0') return position + 2;
    return position + 1;
}

Handle GetStdHandle(std::uint32_t which) {
    calls.emplace_back("GetStdHandle");
    const auto found = output.std_handles.find(which);
    return found == output.std_handles.end() ? 0 : found->second;
}

std::uint32_t GetFileType(Handle file) {
    calls.emplace_back("GetFileType");
    const auto found = output.file_types.find(file);
    return found == output.file_types.end() ? FILE_TYPE_UNKNOWN : found->second;
}

bool WriteFile(Handle file, const void* bytes, std::uint32_t count, std::uint32_t* written) {
    calls.emplace_back("WriteFile");
    // Taken before the write is stored, so the first write is number 0 and agrees with its index
    // in writes.
    const long number = static_cast<long>(output.writes.size());
    output.writes.push_back({file, std::string(static_cast<const char*>(bytes), count)});
    // Failure is tested first, so a number in both lists fails. A short write still succeeds: 10
    // bytes with a short_write_count of 4 report 4, and the caller has to notice the difference.
    if (listed(output.failing_writes, number)) {
        *written = 0;
        return false;
    }
    *written = listed(output.short_writes, number) ? std::min(count, output.short_write_count) : count;
    return true;
}

Handle CreateFileA(const char* name, std::uint32_t access, std::uint32_t share_mode,
                   std::uint32_t creation_disposition, std::uint32_t flags_and_attributes) {
    calls.emplace_back("CreateFileA");
    console_input.opens.push_back({name, access, share_mode, creation_disposition, flags_and_attributes});
    return console_input.available ? platform_double::console : INVALID_HANDLE_VALUE;
}

bool GetConsoleMode(Handle handle, std::uint32_t* mode) {
    calls.emplace_back("GetConsoleMode");
    console_input.handles.push_back(handle);
    if (console_input.get_mode_fails) return false;
    *mode = console_input.mode;
    return true;
}

bool SetConsoleMode(Handle handle, std::uint32_t mode) {
    calls.emplace_back("SetConsoleMode");
    console_input.handles.push_back(handle);
    console_input.modes_set.push_back(mode);
    // Kept so that a later GetConsoleMode reads it back; modes_set holds the whole sequence, which
    // shows whether a mode was restored.
    console_input.mode = mode;
    return true;
}

bool ReadConsoleInputA(Handle handle, InputRecord* records, std::uint32_t length, std::uint32_t* read) {
    calls.emplace_back("ReadConsoleInputA");
    console_input.handles.push_back(handle);
    ++console_input.reads;
    // An empty queue fails at once where a real console would block, so a test cannot hang here.
    if (length == 0 || console_input.input.empty()) {
        *read = 0;
        return false;
    }
    const ReadResult result = console_input.input.front();
    console_input.input.pop_front();
    *read = result.count;
    // At most one record is stored per call, however large length is. A result with count 0 leaves
    // records untouched even when the call succeeds.
    if (result.count > 0) records[0] = result.record;
    return result.succeeds;
}

bool CloseHandle(Handle object) {
    calls.emplace_back("CloseHandle");
    console_input.handles.push_back(object);
    ++console_input.closes;
    return true;
}

Handle GetActiveWindow() {
    calls.emplace_back("GetActiveWindow");
    return window.active;
}

int MessageBoxA(Handle owner, const char* text, const char* caption, std::uint32_t style) {
    calls.emplace_back("MessageBoxA");
    // The box is only recorded and the call returns at once, so no user is needed.
    window.boxes.push_back({owner, text, caption, style});
    return 1;
}

}  // namespace platform
