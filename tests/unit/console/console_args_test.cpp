// The console splitting rules, the lead-byte table and collect_arguments, on the test double.
#include "console/console_args.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/argcon.h"
#include "platform/double/platform_double.h"
#include "tests/byte_notation.h"

namespace {

using Elements = std::vector<std::string>;

// A copy of a text whose NUL is the last readable byte: the page after it is PROT_NONE, so a read past
// the NUL ends the test with a fault.
struct GuardedText {
    // The text and its NUL are rounded up to whole pages and one more page is added as the guard.
    // With 4096-byte pages, a text of 5 bytes needs 6, so one readable page is mapped and size
    // becomes 8192.
    explicit GuardedText(const std::string& text) {
        const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        const std::size_t readable = (text.size() + 1 + page - 1) / page * page;
        size = readable + page;
        void* mapping = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (mapping == MAP_FAILED) throw std::runtime_error("mmap failed");
        base = static_cast<char*>(mapping);
        if (mprotect(base + readable, page, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
        // The copy is pushed against the end of the readable part so that its NUL is the byte just
        // before the guard page. In the 5-byte example it starts at offset 4090. Placed at base
        // instead, a read past the NUL would land in readable zero bytes and go unnoticed.
        char* start = base + readable - (text.size() + 1);
        std::memcpy(start, text.c_str(), text.size() + 1);
        bytes = start;
    }
    ~GuardedText() { munmap(base, size); }
    // The destructor unmaps the pages, so a copy would unmap the same range a second time.
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    char* base;
    // Counts the guard page too, since the destructor unmaps the whole mapping from base.
    std::size_t size;
    const char* bytes;
};

// The elements of list, which must hold at least element 0 and end with a null entry.
Elements elements_of(const ArgumentList& list) {
    EXPECT_GE(list.count, 1);
    // EXPECT_GE lets the function go on after a failure, so a list without a block has to leave
    // here, before the null entry is read through the pointer.
    if (list.elements == nullptr) return {};
    EXPECT_EQ(list.elements[list.count], nullptr);
    return Elements(list.elements, list.elements + list.count);
}

// Splits text placed before a guard page and gives back the elements, freeing the list's block.
Elements split(const std::string& text) {
    const GuardedText guarded(text);
    const ArgumentList list = split_command_line(guarded.bytes);
    // The elements are copied into strings before the block is freed, because the list's pointers
    // lead into that block.
    Elements elements = elements_of(list);
    platform::HeapFree(process_heap, list.elements);
    return elements;
}

class ConsoleArgs : public ::testing::Test {
protected:
    // The lead-byte table, its filled flag and argument_list are globals that outlive a test. If
    // the flag stayed set, collect_arguments would split by the table a former test left; if the
    // list stayed, TearDown would free a block that an earlier TearDown had already freed.
    void SetUp() override {
        platform_double::reset();
        std::fill(std::begin(lead_byte_table), std::end(lead_byte_table), false);
        lead_byte_table_filled = false;
        argument_list = ArgumentList{0, nullptr};
    }
    void TearDown() override { platform::HeapFree(process_heap, argument_list.elements); }
};

// One row of the splitting table. Both text and elements are in the byte notation, where {81}
// stands for the single byte 0x81, and go through from_notation before use.
struct SplitCase {
    std::uint32_t code_page;   // 1252 is single-byte: the double's GetCPInfo knows no page, so none
    const char* text;
    Elements elements;
};

// Element 0 has rules of its own: a backslash never escapes a quote there, and the closing quote
// ends it even without a blank behind it. In later elements, backslashes before a quote are halved
// and an odd one makes the quote literal; a doubled quote inside a quoted stretch gives one quote
// and ends the stretch. So "a"" b" gives a" and then b, whose last quote merely opens a new
// stretch.
const SplitCase split_cases[] = {
    {1252, R"(prog a b)", {"prog", "a", "b"}},
    {1252, R"("C:\my prog.exe" x)", {R"(C:\my prog.exe)", "x"}},
    {1252, R"("C:\p.exe"x)", {R"(C:\p.exe)", "x"}},
    {1252, R"("C:\p.exe""x y")", {R"(C:\p.exe)", "x y"}},
    {1252, R"("pr\"og" a)", {R"(pr\)", "og a"}},
    {1252, R"("" a)", {"", "a"}},
    {1252, R"("prog)", {"prog"}},
    {1252, R"(prog"a b")", {R"(prog"a)", "b"}},
    {1252, "prog{09}A", {"prog", "A"}},
    {1252, "prog{01}x y", {"prog{01}x", "y"}},
    {1252, "prog{0A}x y", {"prog{0A}x", "y"}},
    {1252, "prog{0B}x y", {"prog{0B}x", "y"}},
    {1252, "prog   ", {"prog"}},
    {1252, "   ", {""}},
    {1252, "prog  a  {09} b {09} ", {"prog", "a", "b"}},
    {1252, "prog a{09}b", {"prog", "a", "b"}},
    {1252, R"(prog "a{09}b")", {"prog", "a{09}b"}},
    {1252, "prog {01} {02}", {"prog", "{01}", "{02}"}},
    {1252, R"(prog "a b" c)", {"prog", "a b", "c"}},
    {1252, R"(prog a"b"c)", {"prog", "abc"}},
    {1252, R"(prog "abc)", {"prog", "abc"}},
    {1252, R"(prog "")", {"prog", ""}},
    {1252, R"(prog "" "")", {"prog", "", ""}},
    {1252, R"(prog a"" b)", {"prog", "a", "b"}},
    {1252, R"(prog "a""b" c)", {"prog", R"(a"b c)"}},
    {1252, R"(prog "a"" b")", {"prog", R"(a")", "b"}},
    {1252, R"(prog "a b"")", {"prog", R"(a b")"}},
    {1252, R"(prog """)", {"prog", R"(")"}},
    {1252, R"(prog """")", {"prog", R"(")"}},
    {1252, R"(prog """""")", {"prog", R"("")"}},
    {1252, R"(prog a\"b)", {"prog", R"(a"b)"}},
    {1252, R"(prog a\\\"b)", {"prog", R"(a\"b)"}},
    {1252, R"(prog a\\"b c")", {"prog", R"(a\b c)"}},
    {1252, R"(prog a\\\\"b")", {"prog", R"(a\\b)"}},
    {1252, R"(prog "a\"b")", {"prog", R"(a"b)"}},
    {1252, R"(prog "a\\" b)", {"prog", R"(a\)", "b"}},
    {1252, R"(prog a\ b\\)", {"prog", R"(a\)", R"(b\\)"}},
    {1252, R"(prog \\server\share)", {"prog", R"(\\server\share)"}},
    {932, R"(prog {81}\"a b")", {"prog", R"({81}\a b)"}},
    {1252, R"(prog {81}\"a b")", {"prog", R"({81}"a)", "b"}},
    {932, R"(prog {81}"a b")", {"prog", R"({81}"a)", "b"}},
    {932, R"(prog a{81}\\"b c")", {"prog", R"(a{81}\"b)", "c"}},
    {932, "pr{81} og x y", {"pr{81} og", "x", "y"}},
    {932, R"("pr{81}"og" x)", {R"(pr{81}"og)", "x"}},
    {932, R"({81}\\ x)", {R"({81}\\)", "x"}},
    {932, "prog {81}", {"prog", "{81}"}},
    // Unbalanced quotes and lone backslashes at the end of the text.
    {1252, R"(prog a\")", {"prog", R"(a")"}},
    {1252, R"(prog "\")", {"prog", R"(")"}},
    {1252, R"(prog \)", {"prog", R"(\)"}},
    {1252, R"(prog ")", {"prog", ""}},
    {1252, R"(")", {""}},
    {1252, R"(prog "a b\\)", {"prog", R"(a b\\)"}},
    // Control bytes and high bytes are ordinary.
    {1252, "prog {1B}[0m {7F}{FF}{0D}{0A}", {"prog", "{1B}[0m", "{7F}{FF}{0D}{0A}"}},
    // The second byte of a two-byte character is never a separator, a quote or a backslash.
    {932, "prog {81} x {E0}{09}y", {"prog", "{81} x", "{E0}{09}y"}},
    {936, R"(prog {FE}" a)", {"prog", R"({FE}")", "a"}},
    {1361, R"(prog {D4}"a b" {D8}\")", {"prog", R"({D4}a b)", R"({D8}\)"}},
    // A lead byte directly before the NUL ends its element and the text.
    {932, "{81}", {"{81}"}},
    {932, R"("ab{81})", {"ab{81}"}},
    {932, R"(prog "a{81})", {"prog", "a{81}"}},
    {932, R"(prog \\{FC})", {"prog", R"(\\{FC})"}},
    {1252, "", {""}},
};

TEST_F(ConsoleArgs, SplitsEveryCaseOfTheTable) {
    for (const SplitCase& row : split_cases) {
        SCOPED_TRACE(std::string(row.text) + " under code page " + std::to_string(row.code_page));
        // The split steps by this table, so it is filled first. Rows go back and forth between 932
        // and 1252, so each fill must also drop the marks of the page before it.
        fill_lead_byte_table(row.code_page);
        Elements expected;
        for (const std::string& element : row.elements) expected.push_back(from_notation(element));
        EXPECT_EQ(split(from_notation(row.text)), expected);
    }
}

// Halving rounds down and the odd backslash escapes the quote: 1001 before "x" leave 500 and a
// literal quote, then x, and the last quote opens an empty stretch. Before a blank, all 1001 stay.
TEST_F(ConsoleArgs, LongBackslashRunsAreHalvedOnlyBeforeAQuote) {
    struct Run {
        std::size_t backslashes;
        const char* after;
        std::size_t kept;
        const char* rest;
    };
    const Run runs[] = {
        {1000, R"("x")", 500, "x"},
        {1001, R"("x")", 500, R"("x)"},
        {1001, " y", 1001, ""},
        {1 << 20, R"(")", 1 << 19, ""},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(std::to_string(run.backslashes) + " backslashes before " + run.after);
        const Elements elements = split("prog " + std::string(run.backslashes, '\\') + run.after);
        // At least two, not exactly two, because the run before " y" gives y as a third element.
        // It is an ASSERT since elements[1] is read next.
        ASSERT_GE(elements.size(), 2u);
        EXPECT_EQ(elements[1], std::string(run.kept, '\\') + run.rest);
    }
}

TEST_F(ConsoleArgs, SplitsALineOfOneMebibyte) {
    // Each unit gives two arguments: an escaped quote inside a word, then a quoted stretch with a
    // backslash pair behind it, ended by a tab.
    const std::string unit = "ab\\\"c \"d e\"\\\\\t";
    // A unit is 14 bytes, so the division gives 74898 units; with "prog " in front the line is
    // 1048577 bytes long.
    const std::size_t units = (1u << 20) / unit.size();
    std::string line = "prog ";
    for (std::size_t i = 0; i < units; ++i) line += unit;

    const Elements elements = split(line);
    // The tab that ends the last unit must not add an empty element. The loop below indexes by
    // this count, so a wrong one stops the test here.
    ASSERT_EQ(elements.size(), 1 + 2 * units);
    for (std::size_t i = 0; i < units; ++i) {
        // Unit i owns elements 1 + 2i and 2 + 2i, so unit 3 is found at 7 and 8. ASSERT ends the
        // test at the first bad unit rather than reporting thousands.
        ASSERT_EQ(elements[1 + 2 * i], "ab\"c") << "unit " << i;
        // The backslash pair follows the closing quote and stands before a tab, not a quote, so
        // both backslashes stay.
        ASSERT_EQ(elements[2 + 2 * i], "d e\\\\") << "unit " << i;
    }
}

TEST_F(ConsoleArgs, TheListIsOneBlockThatHoldsEveryElement) {
    const std::string text = R"(prog "a b" "" c\\)";
    const ArgumentList list = split_command_line(text.c_str());
    // Exactly one allocation since SetUp reset the double: the pointers and the bytes they lead to
    // share a block, which is why freeing list.elements frees everything.
    ASSERT_EQ(platform_double::process.allocation_sizes.size(), 1u);
    const std::size_t size = platform_double::process.allocation_sizes[0];

    // Four pointers and a null entry, then "prog", "a b", "" and "c\\" with their NULs.
    EXPECT_EQ(size, 5 * sizeof(char*) + 5 + 4 + 1 + 4);
    const char* block = reinterpret_cast<const char*>(list.elements);
    for (int i = 0; i < list.count; ++i) {
        const char* element = list.elements[i];
        // An element must begin behind the pointer array and, by the next check, end with its NUL
        // inside the block. With 8-byte pointers that means offsets 40 up to 54.
        EXPECT_GE(element, block + 5 * sizeof(char*));
        EXPECT_LE(element + std::strlen(element) + 1, block + size) << "element " << i;
    }
    EXPECT_EQ(elements_of(list), (Elements{"prog", "a b", "", R"(c\\)"}));
    platform::HeapFree(process_heap, list.elements);
}

// When the block cannot be had, the count is 0. That differs from an empty line, which still gives
// one empty element, so a caller can tell the two apart.
TEST_F(ConsoleArgs, NoBlockGivesAnEmptyList) {
    platform_double::process.failing_allocations = {0};
    const ArgumentList list = split_command_line("prog a b");
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.elements, nullptr);
}

// Lead-byte ranges as (low, high) pairs, both ends included.
using Ranges = std::vector<std::pair<int, int>>;

// Goes through all 256 byte values, so a flag set outside the ranges fails just as a missing one
// does. An empty list of ranges demands that no byte is a lead byte.
void expect_lead_bytes(const Ranges& ranges) {
    for (int byte = 0; byte < 256; ++byte) {
        const bool listed = std::any_of(ranges.begin(), ranges.end(),
                                        [byte](const auto& range) { return byte >= range.first && byte <= range.second; });
        EXPECT_EQ(is_lead_byte(static_cast<unsigned char>(byte)), listed) << "byte " << byte;
    }
}

// Called before a fill so that the fill has to clear flags as well as set them; starting from an
// empty table, a fill that never clears would pass.
void set_all_flags() { std::fill(std::begin(lead_byte_table), std::end(lead_byte_table), true); }

TEST_F(ConsoleArgs, BuiltInCodePagesNeedNoGetCPInfo) {
    const std::pair<std::uint32_t, Ranges> pages[] = {
        {932, {{0x81, 0x9F}, {0xE0, 0xFC}}},
        {936, {{0x81, 0xFE}}},
        {949, {{0x81, 0xFE}}},
        {950, {{0x81, 0xFE}}},
        {1361, {{0x81, 0xD3}, {0xD8, 0xDE}, {0xE0, 0xF9}}},
    };
    for (const auto& [code_page, ranges] : pages) {
        SCOPED_TRACE("code page " + std::to_string(code_page));
        set_all_flags();
        fill_lead_byte_table(code_page);
        expect_lead_bytes(ranges);
    }
    // SetUp emptied this record, so it covers all five pages above.
    EXPECT_TRUE(platform_double::code_page.cp_info_calls.empty());
}

TEST_F(ConsoleArgs, OtherCodePagesTakeTheRangesGetCPInfoReports) {
    struct Reported {
        const char* what;
        std::uint32_t max_char_size;
        // Pairs of low and high byte. Entries a case does not give are zero, and a zero pair ends
        // the list; the case with six ranges has no such end and checks that reading stops at the
        // twelfth byte.
        std::uint8_t lead_bytes[platform::MAX_LEADBYTES];
        Ranges expected;
    };
    const Reported cases[] = {
        {"two ranges", 2, {0xA1, 0xA5, 0xB0, 0xB0}, {{0xA1, 0xA5}, {0xB0, 0xB0}}},
        {"six ranges fill all twelve bytes", 2,
         {0x81, 0x82, 0x90, 0x90, 0xA0, 0xA1, 0xB0, 0xB2, 0xC0, 0xC0, 0xF0, 0xFF},
         {{0x81, 0x82}, {0x90, 0x90}, {0xA0, 0xA1}, {0xB0, 0xB2}, {0xC0, 0xC0}, {0xF0, 0xFF}}},
        {"a pair with a zero high byte ends the list", 2, {0x81, 0x85, 0x90, 0x00, 0xA0, 0xA1}, {{0x81, 0x85}}},
        {"a pair with a zero low byte ends the list", 2, {0x81, 0x85, 0x00, 0x90, 0xA0, 0xA1}, {{0x81, 0x85}}},
        {"four bytes at most, no ranges", 4, {}, {}},
        {"single-byte, ranges ignored", 1, {0x81, 0xFE}, {}},
        {"MaxCharSize 0, ranges ignored", 0, {0x81, 0xFE}, {}},
    };
    for (const Reported& reported : cases) {
        SCOPED_TRACE(reported.what);
        platform::CpInfo info{};
        info.MaxCharSize = reported.max_char_size;
        std::copy(std::begin(reported.lead_bytes), std::end(reported.lead_bytes), info.LeadByte);
        platform_double::code_page.cp_info[20000] = info;
        // Cleared for each case, so that the last check sees exactly the one call this fill makes.
        platform_double::code_page.cp_info_calls.clear();
        set_all_flags();
        fill_lead_byte_table(20000);
        expect_lead_bytes(reported.expected);
        EXPECT_EQ(platform_double::code_page.cp_info_calls, std::vector<std::uint32_t>{20000});
    }
}

// A failed call must still wipe the flags set beforehand. The 1252 rows of split_cases rely on
// this, as the double does not know that page.
TEST_F(ConsoleArgs, FailedGetCPInfoLeavesNoLeadBytes) {
    set_all_flags();
    fill_lead_byte_table(20001);   // the double knows no such code page
    expect_lead_bytes({});
    EXPECT_EQ(platform_double::code_page.cp_info_calls, std::vector<std::uint32_t>{20001});
}

// Under 932 the byte 0x81 takes the quote behind it as its second byte, so no quoted stretch opens
// and the blank separates. Without lead bytes, the quote would open one and "a b" would stay in
// one element.
TEST_F(ConsoleArgs, CollectSplitsTheRawCommandLineByTheAnsiCodePage) {
    platform_double::code_page.acp = 932;
    raw_command_line = "prog \x81\"a b\"";
    collect_arguments();
    EXPECT_EQ(elements_of(argument_list), (Elements{"prog", "\x81\"a", "b"}));
    // The module file name is asked for even though the command line is not empty.
    EXPECT_EQ(platform_double::process.module_file_name_calls, 1u);
}

TEST_F(ConsoleArgs, CollectFillsTheTableOnce) {
    platform_double::code_page.acp = 932;
    raw_command_line = "prog";
    collect_arguments();
    // The next collect_arguments overwrites argument_list and TearDown frees just the last list,
    // so the first is freed here.
    platform::HeapFree(process_heap, argument_list.elements);

    // The page changes after the table is filled. The line must still be cut by the lead bytes of
    // 932, and GetACP must stand in the log once.
    platform_double::code_page.acp = 1252;
    raw_command_line = "prog \x81\"a b\"";
    collect_arguments();
    EXPECT_EQ(std::count(platform_double::calls.begin(), platform_double::calls.end(), "GetACP"), 1);
    EXPECT_EQ(elements_of(argument_list), (Elements{"prog", "\x81\"a", "b"}));
}

// The module file name goes through the same splitting as a command line and is not quoted first,
// so a blank in the path cuts it. In the last case the tab ends element 0, and from there on the
// escapes and quotes of later elements apply.
TEST_F(ConsoleArgs, AnEmptyLineSplitsTheModuleFileName) {
    struct Case {
        const char* module_file_name;
        Elements elements;
    };
    const Case cases[] = {
        {R"(C:\tools\argcon.exe)", {R"(C:\tools\argcon.exe)"}},
        {R"(C:\Program Files\x\argcon.exe)", {R"(C:\Program)", R"(Files\x\argcon.exe)"}},
        {"C:\\odd\tdir\\\"q\" \"a b\"", {"C:\\odd", "dir\"q a", "b"}},
    };
    raw_command_line = "";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.module_file_name);
        platform_double::process.module_file_name = row.module_file_name;
        collect_arguments();
        EXPECT_EQ(elements_of(argument_list), row.elements);
        platform::HeapFree(process_heap, argument_list.elements);
        // The block is already freed, and TearDown frees whatever argument_list still holds.
        argument_list = ArgumentList{0, nullptr};
    }
}

TEST_F(ConsoleArgs, AnEmptyLineWithoutAModuleFileNameGivesOneEmptyElement) {
    raw_command_line = "";
    collect_arguments();   // leaves a name in the buffer that the failing call below must not reuse
    platform::HeapFree(process_heap, argument_list.elements);

    platform_double::process.module_file_name_fails = true;
    collect_arguments();
    EXPECT_EQ(elements_of(argument_list), Elements{""});
}

// The name is 414 bytes long and has no blank, so it stays one element. Its first 259 bytes are
// kept, whether the platform ends the cut name with a NUL or leaves it without one.
TEST_F(ConsoleArgs, AModuleFileNameLongerThanTheBufferIsCutInsideIt) {
    const std::string long_name = "C:\\" + std::string(400, 'd') + "\\argcon.exe";
    raw_command_line = "";
    platform_double::process.module_file_name = long_name;
    for (const bool unterminated : {false, true}) {
        SCOPED_TRACE(unterminated ? "no NUL from the platform" : "cut with a NUL by the platform");
        platform_double::process.module_file_name_unterminated = unterminated;
        collect_arguments();
        EXPECT_EQ(elements_of(argument_list), Elements{long_name.substr(0, 259)});
        platform::HeapFree(process_heap, argument_list.elements);
        argument_list = ArgumentList{0, nullptr};
    }
}

// The double throws ProcessExit where the program would end, which lets the test go on and look at
// the output and the status.
TEST_F(ConsoleArgs, NoMemoryForTheListEndsTheStartUp) {
    raw_command_line = "prog a b";
    platform_double::process.fail_allocations_from = 0;
    try {
        collect_arguments();
        // Reached only if no exit happened; FAIL leaves the test at once, so the checks below do
        // not run.
        FAIL() << "collect_arguments returned";
    } catch (const platform_double::ProcessExit& exit) {
        EXPECT_EQ(exit.status, 255u);
    }
    std::vector<std::string> error_texts;
    for (const platform_double::Write& write : platform_double::output.writes) {
        EXPECT_EQ(write.handle, platform_double::standard_error);
        error_texts.push_back(write.bytes);
    }
    // Each write is compared by itself, so the order and the division into three pieces count, not
    // just the joined text.
    EXPECT_EQ(error_texts, (std::vector<std::string>{"\r\n", "runtime error ",
                                                      "R6008\r\n- not enough space for arguments\r\n"}));
    EXPECT_EQ(platform_double::process.exit_statuses, std::vector<std::uint32_t>{255});
}

}  // namespace
