#include "console/key_wait.h"

#include "console/key_tables.h"

int pending_byte = -1;
platform::Handle console_input = console_input_not_opened;

namespace {

// The mode put back when the console's own mode could not be read: line input, echo and processed
// input, so that the console is left as a shell expects it rather than raw.
constexpr std::uint32_t usual_console_mode =
    platform::ENABLE_PROCESSED_INPUT | platform::ENABLE_LINE_INPUT | platform::ENABLE_ECHO_INPUT;

// Alt wins over Ctrl, Ctrl over Shift.
KeyColumn column_for(std::uint32_t flags) {
    if (flags & (platform::RIGHT_ALT_PRESSED | platform::LEFT_ALT_PRESSED)) return kind_alt;
    if (flags & (platform::RIGHT_CTRL_PRESSED | platform::LEFT_CTRL_PRESSED)) return kind_ctrl;
    if (flags & platform::SHIFT_PRESSED) return kind_shift;
    return kind_no_modifier;
}

bool is_usable(CodePair pair) {
    return (pair.first == 0 || pair.first == 224) && pair.second != 0;
}

// Reads records one at a time until a key goes down that has a character or a two-byte code; -1 when
// a read fails or brings no record.
int read_key() {
    for (;;) {
        platform::InputRecord record{};
        std::uint32_t read = 0;
        if (!platform::ReadConsoleInputA(console_input, &record, 1, &read) || read == 0) return -1;
        if (record.EventType != platform::KEY_EVENT || record.KeyEvent.bKeyDown == 0) continue;
        const unsigned char character = static_cast<unsigned char>(record.KeyEvent.AsciiChar);
        if (character != 0) return character;
        const std::optional<CodePair> pair = code_pair_for_key(record.KeyEvent);
        if (!pair) continue;
        pending_byte = pair->second;
        return pair->first;
    }
}

}  // namespace

int wait_for_key() {
    if (pending_byte != -1) {
        const int byte = pending_byte;
        pending_byte = -1;
        return byte;
    }
    if (console_input == platform::INVALID_HANDLE_VALUE) return -1;
    if (console_input == console_input_not_opened) {
        console_input = platform::CreateFileA("CONIN$", platform::GENERIC_READ | platform::GENERIC_WRITE,
                                              platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                                              platform::OPEN_EXISTING, 0);
        if (console_input == platform::INVALID_HANDLE_VALUE) return -1;
    }

    std::uint32_t saved_mode = 0;
    if (!platform::GetConsoleMode(console_input, &saved_mode)) saved_mode = usual_console_mode;
    platform::SetConsoleMode(console_input, 0);
    const int key = read_key();
    platform::SetConsoleMode(console_input, saved_mode);
    return key;
}

std::optional<CodePair> code_pair_for_key(const platform::KeyEventRecord& key) {
    const KeyColumn column = column_for(key.dwControlKeyState);
    if (key.dwControlKeyState & platform::ENHANCED_KEY) {
        for (const EnhancedCodeRow& row : enhanced_code_pairs) {
            if (row.scan_code == key.wVirtualScanCode) return row.pairs[column];
        }
        return std::nullopt;
    }
    if (key.wVirtualScanCode >= scan_indexed_row_count) return std::nullopt;
    const CodePair pair = scan_indexed_code_pairs[key.wVirtualScanCode][column];
    if (!is_usable(pair)) return std::nullopt;
    return pair;
}

void close_console_input() {
    if (console_input == console_input_not_opened || console_input == platform::INVALID_HANDLE_VALUE) return;
    platform::CloseHandle(console_input);
    // A closed handle is never used again: a later wait finds the console unavailable.
    console_input = platform::INVALID_HANDLE_VALUE;
}
