/*
 * Checks how a console key press becomes one or two returned bytes, at three levels: the two code
 * tables, the lookup that picks a pair by scan code and flags, and the wait that reads records
 * from the console. The expected tables are rebuilt from ranges and compared with the real ones,
 * then reused to judge the lookup. The wait runs against a scripted platform double, which
 * supplies the records and notes the calls, handles and modes it was given. Pending byte and
 * console handle are process-wide, so they must be reset between cases.
 */
#include "console/key_wait.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/key_tables.h"
#include "platform/double/platform_double.h"

namespace {

using platform::InputRecord;
using platform_double::key_down;

constexpr std::uint32_t no_flags = 0;
// The mode expected after a wait when the console's previous mode could not be read.
constexpr std::uint32_t usual_mode =
    platform::ENABLE_PROCESSED_INPUT | platform::ENABLE_LINE_INPUT | platform::ENABLE_ECHO_INPUT;

// The flags that pick each column, in column order.
constexpr std::uint32_t column_flags[] = {no_flags, platform::SHIFT_PRESSED, platform::LEFT_CTRL_PRESSED,
                                          platform::LEFT_ALT_PRESSED};

// Fixture for tests that call wait_for_key or close_console_input. These share process-wide state
// that outlives a test, so it is reset both before and after each one.
class KeyWait : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    // Static and callable in mid-test, because SetUp runs once per test while the table-driven
    // tests need a fresh start for each case. The handle is put back to "not opened" without being
    // closed, so no platform call is involved.
    static void reset_all() {
        pending_byte = -1;
        console_input = console_input_not_opened;
        platform_double::reset();
    }

    // Queues each record as a successful read that delivers exactly one record. Records are
    // appended, so repeated calls extend the script, and the number of reads equals the number of
    // records consumed.
    static void script(const std::vector<InputRecord>& records) {
        for (const InputRecord& record : records) platform_double::console_input.input.push_back({true, 1, record});
    }
};

// Starts from a key-down record and clears only the down flag, so the character and scan code
// remain and the flag alone must make the wait pass it over.
InputRecord key_up(char character, std::uint16_t scan_code) {
    InputRecord record = key_down(character, scan_code);
    record.KeyEvent.bKeyDown = 0;
    return record;
}

// A record of another kind whose key part looks like a key going down with a character, so that
// taking it for a key would end the wait.
InputRecord other_event(std::uint16_t event_type) {
    // The character differs from the 'z' that follows in the test, so a record wrongly taken for a
    // key shows up as a wrong result.
    InputRecord record = key_down('q', 0x10);
    record.EventType = event_type;
    return record;
}

// Looks up a key by scan code and flags alone. The rest of the record is zero, so the character is
// zero too, as for a key that produces none.
std::optional<CodePair> pair_for(std::uint16_t scan_code, std::uint32_t flags) {
    platform::KeyEventRecord key{};
    key.bKeyDown = 1;
    key.wVirtualScanCode = scan_code;
    key.dwControlKeyState = flags;
    return code_pair_for_key(key);
}

// Turns a pair, or its absence, into text, so that one comparison covers both cases and a failure
// prints readable numbers, such as "0, 59" for F1 or "none".
std::string describe(std::optional<CodePair> pair) {
    return pair ? std::to_string(pair->first) + ", " + std::to_string(pair->second) : "none";
}

using Row = std::array<std::optional<CodePair>, key_column_count>;

// The usable pairs of the scan-indexed table, built from its ranges; everything else is none.
std::array<Row, scan_indexed_row_count> expected_scan_indexed() {
    // Value-initialised, so each entry starts as none and the lines below name only the
    // combinations that have a code.
    std::array<Row, scan_indexed_row_count> rows{};
    auto code = [](int first, int second) {
        return CodePair{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
    };
    rows[0x01][kind_alt] = code(0, 1);
    // Alt with the top row runs from 120 at scan code 0x02 (2 + 118) to 131 at 0x0d (13 + 118).
    for (int scan = 0x02; scan <= 0x0d; ++scan) rows[scan][kind_alt] = code(0, scan + 118);
    // The one Ctrl code in the 0x02 to 0x0d range. Its second byte is 3, while the Alt entry set
    // just above for the same row is 121, so the two columns must not be confused.
    rows[0x03][kind_ctrl] = code(0, 3);
    rows[0x0e][kind_alt] = code(0, 14);
    // The list is in column order: plain, Shift, Ctrl, Alt. Plain has no pair, and Shift and Alt
    // share the same one.
    rows[0x0f] = {std::nullopt, code(0, 15), code(0, 148), code(0, 15)};
    // The three Alt ranges use the scan code itself as second byte. The gaps between them, 0x1d
    // and 0x2a to 0x2b, stay without a code.
    for (int scan = 0x10; scan <= 0x1c; ++scan) rows[scan][kind_alt] = code(0, scan);
    for (int scan = 0x1e; scan <= 0x29; ++scan) rows[scan][kind_alt] = code(0, scan);
    for (int scan = 0x2c; scan <= 0x35; ++scan) rows[scan][kind_alt] = code(0, scan);
    // Each column is a fixed distance from the scan code. The first key, 0x3b = 59, gives 59, 84,
    // 94 and 104; the last, 0x44 = 68, gives 68, 93, 103 and 113.
    for (int scan = 0x3b; scan <= 0x44; ++scan) {
        rows[scan] = {code(0, scan), code(0, scan + 25), code(0, scan + 35), code(0, scan + 45)};
    }
    // Ctrl codes follow no formula here, so they are listed as scan code and second byte. 0x4a,
    // 0x4c and 0x4e are absent from the list and keep empty rows.
    const int keypad_ctrl[][2] = {{0x47, 119}, {0x48, 141}, {0x49, 132}, {0x4b, 115}, {0x4d, 116},
                                  {0x4f, 117}, {0x50, 145}, {0x51, 118}, {0x52, 146}, {0x53, 147}};
    for (const auto& [scan, ctrl] : keypad_ctrl) rows[scan] = {code(0, scan), std::nullopt, code(0, ctrl), std::nullopt};
    // These two rows are the only ones in this table whose first byte is 224; the others with a
    // code use 0.
    rows[0x57] = {code(224, 133), code(224, 135), code(224, 137), code(224, 139)};
    rows[0x58] = {code(224, 134), code(224, 136), code(224, 138), code(224, 140)};
    return rows;
}

// The enhanced keys in search order, each with its four pairs.
std::vector<std::pair<std::uint16_t, Row>> expected_enhanced() {
    auto code = [](int first, int second) {
        return CodePair{static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(second)};
    };
    // Several pairs here carry the character itself first and 0 second, such as 13, 0 for Enter.
    // They would fail the usable test below, which is why the lookup must hand out enhanced pairs
    // without applying it.
    std::vector<std::pair<std::uint16_t, Row>> rows = {
        {0x1c, {code(13, 0), code(13, 0), code(10, 0), code(0, 166)}},
        {0x35, {code(47, 0), code(63, 0), code(0, 149), code(0, 164)}},
    };
    // The separate navigation keys: 224 and the scan code alone or with Shift, 0 and scan code + 80 with Alt;
    // with Ctrl the keypad's codes, except that Page Up gives 134.
    const int navigation_ctrl[][2] = {{0x47, 119}, {0x48, 141}, {0x49, 134}, {0x4b, 115}, {0x4d, 116},
                                      {0x4f, 117}, {0x50, 145}, {0x51, 118}, {0x52, 146}, {0x53, 147}};
    for (const auto& [scan, ctrl] : navigation_ctrl) {
        // For Page Up, 0x49 = 73, this gives 224, 73 plain and with Shift, 224, 134 with Ctrl, and
        // 0, 153 with Alt (73 + 80).
        rows.push_back({static_cast<std::uint16_t>(scan), {code(224, scan), code(224, scan), code(224, ctrl), code(0, scan + 80)}});
    }
    return rows;
}

// A pair counts as a code when it starts with 0 or 224 and its second byte is not 0. An all-zero
// table entry therefore means no code.
bool usable(CodePair pair) {
    return (pair.first == 0 || pair.first == 224) && pair.second != 0;
}

// Compares every cell, then checks two totals that do not come from the generated ranges, so a
// slip in expected_scan_indexed copied into the table would still be noticed.
TEST(KeyTables, ScanIndexedTableHoldsExactlyTheListedCodesAndZeroElsewhere) {
    const auto expected = expected_scan_indexed();
    int usable_pairs = 0;
    std::vector<int> rows_without_code;
    for (int scan = 0; scan < scan_indexed_row_count; ++scan) {
        bool row_has_code = false;
        for (int column = 0; column < key_column_count; ++column) {
            const CodePair held = scan_indexed_code_pairs[scan][column];
            const std::optional<CodePair> want = expected[scan][column];
            SCOPED_TRACE("scan code " + std::to_string(scan) + ", column " + std::to_string(column));
            if (want) {
                EXPECT_EQ(held.first, want->first);
                EXPECT_EQ(held.second, want->second);
            } else {
                EXPECT_EQ(held.first, 0);
                EXPECT_EQ(held.second, 0);
            }
            if (usable(held)) {
                ++usable_pairs;
                row_has_code = true;
            }
        }
        if (!row_has_code) rows_without_code.push_back(scan);
    }
    // The ranges add up to this: 40 from the ten rows at 0x3b to 0x44, 20 from the keypad, 8 from
    // 0x57 and 0x58, 35 Alt codes from the three plain ranges, 12 from 0x02 to 0x0d, 3 from 0x0f,
    // and one each from 0x01, 0x0e and Ctrl with 0x03.
    EXPECT_EQ(usable_pairs, 121);
    const std::vector<int> listed_without_code = {0x00, 0x1d, 0x2a, 0x2b, 0x36, 0x37, 0x38, 0x39,
                                                  0x3a, 0x45, 0x46, 0x4a, 0x4c, 0x4e, 0x54, 0x55, 0x56};
    EXPECT_EQ(rows_without_code, listed_without_code);
}

TEST(KeyTables, EnhancedTableHoldsTheTwelveKeysInSearchOrder) {
    const auto expected = expected_enhanced();
    // Must stop the test on a mismatch, since the loop indexes the real table by the size of the
    // expected one. Twelve is the two keys listed first plus ten navigation keys.
    ASSERT_EQ(std::size(enhanced_code_pairs), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        EXPECT_EQ(enhanced_code_pairs[i].scan_code, expected[i].first);
        for (int column = 0; column < key_column_count; ++column) {
            // Dereferencing without a check is sound because every enhanced row has a pair in all
            // four columns.
            EXPECT_EQ(enhanced_code_pairs[i].pairs[column].first, expected[i].second[column]->first);
            EXPECT_EQ(enhanced_code_pairs[i].pairs[column].second, expected[i].second[column]->second);
        }
    }
}

// The same expected table that checked the raw data now checks the lookup, so a zero entry must
// come back as none rather than as the pair 0, 0.
TEST(CodePairForKey, KeysWithoutEnhancedFlagGiveOnlyUsablePairsOfTheirRow) {
    const auto expected = expected_scan_indexed();
    for (int scan = 0; scan < scan_indexed_row_count; ++scan) {
        for (int column = 0; column < key_column_count; ++column) {
            const std::optional<CodePair> got = pair_for(static_cast<std::uint16_t>(scan), column_flags[column]);
            EXPECT_EQ(describe(got), describe(expected[scan][column]))
                << "scan code " << scan << ", column " << column;
        }
    }
}

TEST(CodePairForKey, EnhancedKeysGiveTheirPairUntestedAndOthersNone) {
    const auto expected = expected_enhanced();
    for (const auto& [scan, row] : expected) {
        for (int column = 0; column < key_column_count; ++column) {
            EXPECT_EQ(describe(pair_for(scan, column_flags[column] | platform::ENHANCED_KEY)), describe(row[column]))
                << "scan code " << scan << ", column " << column;
        }
    }
    // Scan codes with a pair in the other table still give none when the key carries ENHANCED_KEY.
    for (std::uint16_t scan : {0x00, 0x1d, 0x38, 0x3b, 0x57, 0x58, 0xffff}) {
        // A miss in the enhanced table must not fall back to the scan-indexed one: 0x3b has a code
        // in every column there, yet gives none with the enhanced flag.
        for (std::uint32_t flags : column_flags) {
            EXPECT_FALSE(pair_for(scan, flags | platform::ENHANCED_KEY)) << "scan code " << scan;
        }
    }
}

// 0x58 is the last row that holds a code and 0x59 the first scan code past the table. Without a
// bound check in the lookup these values would index beyond its end.
TEST(CodePairForKey, ScanCodesPastTheTableGiveNone) {
    for (std::uint16_t scan : {0x59, 0x5a, 0x7f, 0xe0, 0xffff}) {
        for (std::uint32_t flags : column_flags) EXPECT_FALSE(pair_for(scan, flags)) << "scan code " << scan;
    }
}

// One scan code with four different results makes the chosen column visible. Left and right
// modifiers count alike, and lock states do not affect the choice: all three locks together still
// give the plain 59.
TEST(CodePairForKey, AltWinsOverCtrlAndCtrlOverShift) {
    // F1 has a distinct code in each column: 59, 84, 94, 104.
    const struct {
        std::uint32_t flags;
        int second;
    } cases[] = {
        {no_flags, 59},
        {platform::SHIFT_PRESSED, 84},
        {platform::LEFT_CTRL_PRESSED, 94},
        {platform::RIGHT_CTRL_PRESSED, 94},
        {platform::SHIFT_PRESSED | platform::RIGHT_CTRL_PRESSED, 94},
        {platform::LEFT_ALT_PRESSED, 104},
        {platform::RIGHT_ALT_PRESSED, 104},
        {platform::LEFT_CTRL_PRESSED | platform::RIGHT_ALT_PRESSED, 104},
        {platform::SHIFT_PRESSED | platform::LEFT_ALT_PRESSED, 104},
        {platform::NUMLOCK_ON | platform::CAPSLOCK_ON | platform::SCROLLLOCK_ON, 59},
        {platform::SHIFT_PRESSED | platform::CAPSLOCK_ON, 84},
    };
    for (const auto& c : cases) {
        const std::optional<CodePair> got = pair_for(0x3b, c.flags);
        ASSERT_TRUE(got) << "flags " << c.flags;
        EXPECT_EQ(got->first, 0) << "flags " << c.flags;
        EXPECT_EQ(got->second, c.second) << "flags " << c.flags;
    }
}

// A nonzero character settles the result before any table is consulted, so no second byte is left
// pending. The value 200 checks that the byte comes back as unsigned; as a signed char it would be
// -56.
TEST_F(KeyWait, KeyWithCharacterGivesItsByteWhateverItsFlags) {
    const struct {
        InputRecord record;
        int key;
    } cases[] = {
        {key_down('a', 0x1e, platform::LEFT_ALT_PRESSED), 97},   // the Alt column of 0x1e is not consulted
        {key_down('\x03', 0x2e, platform::LEFT_CTRL_PRESSED), 3},
        {key_down(static_cast<char>(200), 0x00), 200},
        {key_down('\r', 0x1c), 13},
        {key_down('\x1b', 0x01, platform::LEFT_ALT_PRESSED), 27},
        {key_down(' ', 0x39), 32},
        {key_down('/', 0x35, platform::ENHANCED_KEY), 47},
    };
    for (const auto& c : cases) {
        reset_all();
        script({c.record});
        EXPECT_EQ(wait_for_key(), c.key);
        EXPECT_EQ(pending_byte, -1) << "key " << c.key;
    }
}

// The first byte of the pair is returned and the second is held in pending_byte for the next call.
// A second byte of 0, as for keypad Enter, is held as well, which is why -1 rather than 0 marks
// "nothing pending".
TEST_F(KeyWait, KeyWithoutCharacterGivesFirstByteAndKeepsSecond) {
    const struct {
        const char* name;
        InputRecord record;
        int key;
        int pending;
    } cases[] = {
        {"F1", key_down(0, 0x3b), 0, 59},
        {"Up", key_down(0, 0x48, platform::ENHANCED_KEY), 224, 72},
        {"Ctrl+Up", key_down(0, 0x48, platform::ENHANCED_KEY | platform::LEFT_CTRL_PRESSED), 224, 141},
        {"Shift+AltGr+Up", key_down(0, 0x48, platform::ENHANCED_KEY | platform::SHIFT_PRESSED | platform::RIGHT_ALT_PRESSED), 0, 152},
        {"keypad 8", key_down(0, 0x48), 0, 72},
        {"keypad 8 with Num Lock", key_down(0, 0x48, platform::NUMLOCK_ON), 0, 72},
        {"Ctrl+keypad 9", key_down(0, 0x49, platform::RIGHT_CTRL_PRESSED), 0, 132},
        {"Ctrl+Page Up", key_down(0, 0x49, platform::ENHANCED_KEY | platform::RIGHT_CTRL_PRESSED), 224, 134},
        {"keypad Enter", key_down(0, 0x1c, platform::ENHANCED_KEY), 13, 0},
        {"Ctrl+keypad Enter", key_down(0, 0x1c, platform::ENHANCED_KEY | platform::LEFT_CTRL_PRESSED), 10, 0},
        {"Shift+keypad /", key_down(0, 0x35, platform::ENHANCED_KEY | platform::SHIFT_PRESSED), 63, 0},
        {"Alt+F12", key_down(0, 0x58, platform::LEFT_ALT_PRESSED), 224, 140},
        {"Alt+Q", key_down(0, 0x10, platform::LEFT_ALT_PRESSED), 0, 16},
    };
    for (const auto& c : cases) {
        reset_all();
        script({c.record});
        EXPECT_EQ(wait_for_key(), c.key) << c.name;
        EXPECT_EQ(pending_byte, c.pending) << c.name;
    }
}

TEST_F(KeyWait, PendingByteComesNextWithoutTouchingTheConsole) {
    script({key_down(0, 0x3b), key_down('x', 0x2d)});
    ASSERT_EQ(wait_for_key(), 0);
    // A copy of the call log, so that the next call can be shown to add nothing to it.
    const std::vector<std::string> calls_after_first = platform_double::calls;

    EXPECT_EQ(wait_for_key(), 59);
    EXPECT_EQ(platform_double::calls, calls_after_first);
    EXPECT_EQ(pending_byte, -1);

    // With the pending byte used up, the wait goes back to the console and reads the second record
    // through the handle opened earlier.
    EXPECT_EQ(wait_for_key(), 'x');
    EXPECT_EQ(platform_double::console_input.reads, 2u);
    EXPECT_EQ(platform_double::console_input.opens.size(), 1u);
}

// The pending byte is checked before the console's state. Its value of 0 must still be delivered
// once; only then does the unavailable console give -1, without another attempt to open it.
TEST_F(KeyWait, PendingByteIsReturnedEvenWithoutConsole) {
    console_input = platform::INVALID_HANDLE_VALUE;
    pending_byte = 0;
    EXPECT_EQ(wait_for_key(), 0);
    EXPECT_EQ(wait_for_key(), -1);
    EXPECT_TRUE(platform_double::calls.empty());
}

TEST_F(KeyWait, RecordsWithoutAKeyToReturnArePassedOver) {
    const struct {
        const char* name;
        InputRecord record;
    } cases[] = {
        {"mouse", other_event(platform::MOUSE_EVENT)},
        {"focus", other_event(platform::FOCUS_EVENT)},
        {"menu", other_event(platform::MENU_EVENT)},
        {"buffer size", other_event(platform::WINDOW_BUFFER_SIZE_EVENT)},
        {"key up with character", key_up('q', 0x10)},
        {"key up of F1", key_up(0, 0x3b)},
        {"left Shift", key_down(0, 0x2a, platform::SHIFT_PRESSED)},
        {"right Shift", key_down(0, 0x36, platform::SHIFT_PRESSED)},
        {"Ctrl", key_down(0, 0x1d, platform::LEFT_CTRL_PRESSED)},
        {"right Ctrl", key_down(0, 0x1d, platform::RIGHT_CTRL_PRESSED | platform::ENHANCED_KEY)},
        {"Alt", key_down(0, 0x38, platform::LEFT_ALT_PRESSED)},
        {"Caps Lock", key_down(0, 0x3a, platform::CAPSLOCK_ON)},
        {"Alt+backslash", key_down(0, 0x2b, platform::LEFT_ALT_PRESSED)},
        {"keypad * without character", key_down(0, 0x37)},
        {"F1 marked enhanced", key_down(0, 0x3b, platform::ENHANCED_KEY)},
        {"scan code 0x59", key_down(0, 0x59)},
        {"scan code 0xffff", key_down(0, 0xffff, platform::LEFT_ALT_PRESSED)},
    };
    for (const auto& c : cases) {
        reset_all();
        // The 'z' behind each record ends the wait. Two reads prove that the first record was
        // consumed and skipped, and the pending check below that it left no byte behind.
        script({c.record, key_down('z', 0x2c)});
        EXPECT_EQ(wait_for_key(), 'z') << c.name;
        EXPECT_EQ(platform_double::console_input.reads, 2u) << c.name;
        EXPECT_EQ(pending_byte, -1) << c.name;
    }
}

// Each round queues two records, so the wait takes 500 * 2 + 1 = 1001 reads, one record at a time.
TEST_F(KeyWait, ManyPassedOverRecordsNeverEndTheWait) {
    for (int i = 0; i < 500; ++i) script({other_event(platform::FOCUS_EVENT), key_up('q', 0x10)});
    script({key_down('\r', 0x1c)});
    EXPECT_EQ(wait_for_key(), 13);
    EXPECT_EQ(platform_double::console_input.reads, 1001u);
}

// A repeat count of 3 still yields one 'r'; the second call moves on to the next record instead of
// repeating the key.
TEST_F(KeyWait, RepeatCountGivesOneResult) {
    InputRecord repeated = key_down('r', 0x13);
    repeated.KeyEvent.wRepeatCount = 3;
    script({repeated, key_down('s', 0x1f)});
    EXPECT_EQ(wait_for_key(), 'r');
    EXPECT_EQ(wait_for_key(), 's');
}

TEST_F(KeyWait, OpensTheConsoleInputByName) {
    script({key_down('a', 0x1e)});
    wait_for_key();
    ASSERT_EQ(platform_double::console_input.opens.size(), 1u);
    const auto& open = platform_double::console_input.opens[0];
    EXPECT_EQ(open.name, "CONIN$");
    EXPECT_EQ(open.access, platform::GENERIC_READ | platform::GENERIC_WRITE);
    EXPECT_EQ(open.share_mode, 3u);
    EXPECT_EQ(open.creation_disposition, platform::OPEN_EXISTING);
    EXPECT_EQ(open.flags_and_attributes, 0u);
    // The opened handle is kept in the process-wide variable, which later waits and the close
    // depend on.
    EXPECT_EQ(console_input, platform_double::console);
}

TEST_F(KeyWait, ModeIsZeroWhileReadingAndRestoredAfter) {
    // Differs from usual_mode, so restoring the fallback instead of the saved value would fail the
    // test.
    platform_double::console_input.mode = 0x1f7;
    script({other_event(platform::FOCUS_EVENT), key_up('a', 0x1e), key_down('a', 0x1e)});
    EXPECT_EQ(wait_for_key(), 'a');
    // The mode is saved and cleared once before the first read and restored once after the last,
    // not around each read, even when records are passed over in between.
    const std::vector<std::string> expected_calls = {"CreateFileA",       "GetConsoleMode",    "SetConsoleMode",
                                                     "ReadConsoleInputA", "ReadConsoleInputA", "ReadConsoleInputA",
                                                     "SetConsoleMode"};
    EXPECT_EQ(platform_double::calls, expected_calls);
    EXPECT_EQ(platform_double::console_input.modes_set, (std::vector<std::uint32_t>{0, 0x1f7}));
    EXPECT_EQ(platform_double::console_input.mode, 0x1f7u);
    // Six of the seven calls take a handle, all but CreateFileA, and each must use the opened one.
    EXPECT_EQ(platform_double::console_input.handles, std::vector<platform::Handle>(6, platform_double::console));
}

// Success and a record count of one are both required. Each case carries a valid 'a' record, so
// ignoring either condition would return 97 instead of -1.
TEST_F(KeyWait, FailedOrEmptyReadGivesMinusOneWithModeRestoredAndConsoleKept) {
    const struct {
        const char* name;
        platform_double::ReadResult result;
    } cases[] = {
        {"failed read", {false, 0, key_down('a', 0x1e)}},
        {"failed read that claims a record", {false, 1, key_down('a', 0x1e)}},
        {"read of no record", {true, 0, key_down('a', 0x1e)}},
    };
    for (const auto& c : cases) {
        reset_all();
        platform_double::console_input.mode = 0x1f7;
        platform_double::console_input.input.push_back(c.result);
        script({key_down('b', 0x30)});
        EXPECT_EQ(wait_for_key(), -1) << c.name;
        EXPECT_EQ(platform_double::console_input.modes_set, (std::vector<std::uint32_t>{0, 0x1f7})) << c.name;
        // Restoring the mode is the last call, so the handle has not been closed after the
        // failure.
        EXPECT_EQ(platform_double::calls.back(), "SetConsoleMode") << c.name;
        EXPECT_EQ(console_input, platform_double::console) << c.name;

        // A later call reads the same console again.
        EXPECT_EQ(wait_for_key(), 'b') << c.name;
        EXPECT_EQ(platform_double::console_input.opens.size(), 1u) << c.name;
        EXPECT_EQ(platform_double::console_input.mode, 0x1f7u) << c.name;
    }
}

// With no saved value to go back to, leaving the mode at 0 would keep line input and echo off
// after the wait, so a fixed mode is set instead.
TEST_F(KeyWait, UnreadableModeIsRestoredAsTheUsualLineMode) {
    platform_double::console_input.get_mode_fails = true;
    script({key_down('a', 0x1e)});
    EXPECT_EQ(wait_for_key(), 'a');
    EXPECT_EQ(platform_double::console_input.modes_set, (std::vector<std::uint32_t>{0, usual_mode}));
}

// The failed open is remembered as the invalid handle, so the second call returns -1 without
// trying again, and the queued record is never read.
TEST_F(KeyWait, WithoutConsoleEveryCallGivesMinusOneAfterOneOpen) {
    platform_double::console_input.available = false;
    script({key_down('a', 0x1e)});
    EXPECT_EQ(wait_for_key(), -1);
    EXPECT_EQ(wait_for_key(), -1);
    EXPECT_EQ(platform_double::calls, std::vector<std::string>{"CreateFileA"});
    EXPECT_EQ(console_input, platform::INVALID_HANDLE_VALUE);
    EXPECT_EQ(platform_double::console_input.reads, 0u);
}

// Goes through the handle's three states: not opened and unavailable must cause no platform call,
// and an open handle is closed once, with the second close doing nothing.
TEST_F(KeyWait, CloseReleasesOnlyAnOpenConsoleAndOnlyOnce) {
    close_console_input();
    EXPECT_TRUE(platform_double::calls.empty()) << "not yet opened";

    console_input = platform::INVALID_HANDLE_VALUE;
    close_console_input();
    EXPECT_TRUE(platform_double::calls.empty()) << "unavailable";

    // Back to "not opened", since the invalid handle would keep the next wait from opening the
    // console.
    console_input = console_input_not_opened;
    script({key_down('a', 0x1e)});
    wait_for_key();
    // Drops what the wait itself recorded, so that the checks below see only the calls and handles
    // of the two closes.
    platform_double::calls.clear();
    platform_double::console_input.handles.clear();
    close_console_input();
    close_console_input();
    EXPECT_EQ(platform_double::calls, std::vector<std::string>{"CloseHandle"});
    EXPECT_EQ(platform_double::console_input.handles, std::vector<platform::Handle>{platform_double::console});
}

}  // namespace
