// argbox on the test double: the joined text, the boxes, the exit status, running out of memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/argbox.h"
#include "platform/double/platform_double.h"
#include "tests/runtime_error_text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform_double::process;
using platform_double::window;

// The exit status that run ends the process with.
std::uint32_t exit_status_of(void (*run)()) {
    try {
        run();
    } catch (const platform_double::ProcessExit& exit) {
        return exit.status;
    }
    ADD_FAILURE() << "the process did not end";
    return 0xFFFFFFFF;
}

// The double's ExitProcess unwinds the call instead of ending the process, so a text on the stack of
// a call cut short by running out of memory is left behind; a real process ends there. Blocks made
// while this lives are not counted as leaks.
struct EndedProcessMayLeaveBlocks {
#if defined(__SANITIZE_ADDRESS__)
    EndedProcessMayLeaveBlocks() { __lsan_disable(); }
    ~EndedProcessMayLeaveBlocks() { __lsan_enable(); }
#else
    ~EndedProcessMayLeaveBlocks() {}
#endif
};

class Argbox : public testing::Test {
protected:
    void SetUp() override { platform_double::reset(); }
    void TearDown() override {
        release_text(message_text);
        release_text(parameter_text);
    }
};

struct JoinCase {
    std::string line;
    std::string shown;
};

const JoinCase join_cases[] = {
    {"prog", "No parameters in command line!"},
    {"prog \"\"\"", "No parameters in command line!"},
    {"prog a", "a "},
    {"prog a b", "a b "},
    {"prog \"a b\"", "a b "},
    {"prog a\"\" \"b\"", "a b "},
    {"prog \"\" x", "x "},
    {"prog \"a\tb\" c", "a\tb c "},
    {"prog \x80\xff \"\x01\"", "\x80\xff \x01 "},
};

TEST_F(Argbox, ShowsTheJoinedParametersAndEndsWithZero) {
    for (const JoinCase& c : join_cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        platform_double::reset();
        release_text(message_text);
        process.command_line = c.line;
        window.active = platform_double::active_window;
        EXPECT_EQ(exit_status_of(argbox_main), 0u);
        ASSERT_EQ(window.boxes.size(), 1u);
        EXPECT_EQ(window.boxes[0].text, c.shown);
        EXPECT_EQ(window.boxes[0].caption, "Orvanel.");
        EXPECT_EQ(window.boxes[0].style, 0x40u);
        EXPECT_EQ(window.boxes[0].owner, platform_double::active_window);
    }
}

TEST_F(Argbox, LongTextGrowsAndKeepsEveryByte) {
    std::string line = "prog";
    std::string shown;
    for (int i = 0; i < 1000; ++i) {
        const std::string parameter = std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'x');
        line += " " + parameter;
        shown += parameter + " ";
    }
    process.command_line = line;
    EXPECT_EQ(exit_status_of(argbox_main), 0u);
    ASSERT_EQ(window.boxes.size(), 1u);
    EXPECT_EQ(window.boxes[0].text, shown);
}

// The allocations of a run of argbox over the program name and count copies of the parameters in
// repeated, after checking that it shows a text of text_size bytes.
long allocations_joining(const std::string& name, const std::string& repeated, int count, std::size_t text_size) {
    std::string line = name;
    for (int i = 0; i < count; ++i) line += repeated;
    process.command_line = line;
    EXPECT_EQ(exit_status_of(argbox_main), 0u);
    EXPECT_EQ(window.boxes.at(0).text.size(), text_size);
    return process.allocations;
}

TEST_F(Argbox, MessageTextGrowsGeometrically) {
    // Parameters as long as the program name never resize the parameter texts, so what is left is the
    // growth of the message text: a handful of resizes for 4000 parameters, not one per parameter.
    EXPECT_LT(allocations_joining("p", " a", 4000, 8000), 20);
}

TEST_F(Argbox, ParametersOfAlternatingLengthsDoNotResizeTheParameterTextOnEveryRescan) {
    // Every rescan of this line fills the parameter text with one and two bytes in turn; once its
    // block holds the longest of them, joining needs the heap only for the message text.
    EXPECT_LT(allocations_joining("pr", " a bb", 500, 2500), 20);
}

TEST_F(Argbox, CountsTwiceThenFetchesEachParameterFromTheLine) {
    process.command_line = "prog a b c";
    EXPECT_EQ(exit_status_of(argbox_main), 0u);
    // param_count twice, then param_at(1), param_at(2), param_at(3), each fetching the line.
    EXPECT_EQ(process.command_line_calls, 5u);
    EXPECT_EQ(process.module_file_name_calls, 0u);
}

TEST_F(Argbox, ReleasesTheParameterTextAfterTheBoxThenEnds) {
    process.command_line = "prog a";
    EXPECT_EQ(exit_status_of(argbox_main), 0u);
    std::vector<std::string> calls;
    for (const std::string& call : platform_double::calls)
        if (call != "GetProcessHeap") calls.push_back(call);
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "MessageBoxA");
    EXPECT_EQ(calls[calls.size() - 2], "HeapFree");
    EXPECT_EQ(calls.back(), "ExitProcess");
    EXPECT_EQ(parameter_text.bytes, nullptr);
    EXPECT_NE(message_text.bytes, nullptr);
}

// Every allocation of a run fails in turn: each ends in the error box alone, with status 203.
TEST_F(Argbox, NoMemoryAtAnyPointShowsOnlyTheErrorBox) {
    const std::vector<std::string> lines = {
        "prog",
        "prog 0123456789 abcdefghij klmnopqrst uvwxyz \"quoted text\"",
    };
    for (const std::string& line : lines) {
        platform_double::reset();
        release_text(message_text);
        process.command_line = line;
        ASSERT_EQ(exit_status_of(argbox_main), 0u);
        const long allocations = process.allocations;
        ASSERT_GT(allocations, 0);
        for (long failing = 0; failing < allocations; ++failing) {
            SCOPED_TRACE(line + ", allocation " + std::to_string(failing));
            platform_double::reset();
            release_text(message_text);
            release_text(parameter_text);
            process.command_line = line;
            process.failing_allocations = {failing};
            {
                const EndedProcessMayLeaveBlocks ended;
                EXPECT_EQ(exit_status_of(argbox_main), 203u);
            }
            ASSERT_EQ(window.boxes.size(), 1u);
            EXPECT_TRUE(is_runtime_error_203(window.boxes[0].text)) << window.boxes[0].text;
            EXPECT_NE(window.boxes[0].text.substr(21), "00000000");
            EXPECT_EQ(window.boxes[0].caption, "Error");
            EXPECT_EQ(window.boxes[0].style, 0u);
            EXPECT_EQ(window.boxes[0].owner, 0);
        }
    }
}

struct ErrorCase {
    std::uint32_t number;
    std::uint32_t address;
    std::string text;
};

const ErrorCase error_cases[] = {
    {203, 0x0040123A, "Runtime error 203 at 0040123A"},
    {1, 0, "Runtime error   1 at 00000000"},
    {0, 0xFFFFFFFF, "Runtime error   0 at FFFFFFFF"},
    // A number of five digits or more runs over the end of "error".
    {12345, 0xDEADBEEF, "Runtime erro12345 at DEADBEEF"},
    {4294967295u, 0xABC, "Runtime4294967295 at 00000ABC"},
};

TEST_F(Argbox, ErrorTemplateTakesNumberAndAddress) {
    for (const ErrorCase& c : error_cases) {
        SCOPED_TRACE(c.number);
        char message[error_message_size];
        fill_error_message(message, c.number, c.address);
        EXPECT_EQ(std::string(message), c.text);
    }
}

TEST_F(Argbox, StopWithErrorEndsWithItsNumber) {
    for (const std::uint32_t number : {1u, 203u, 12345u}) {
        platform_double::reset();
        try {
            stop_with_error(number);
        } catch (const platform_double::ProcessExit& exit) {
            EXPECT_EQ(exit.status, number);
        }
        ASSERT_EQ(window.boxes.size(), 1u);
        char expected[error_message_size];
        fill_error_message(expected, number, 0);
        EXPECT_EQ(window.boxes[0].text.substr(0, 21), std::string(expected).substr(0, 21));
        EXPECT_EQ(window.boxes[0].caption, "Error");
        EXPECT_EQ(process.exit_statuses, std::vector<std::uint32_t>{number});
    }
}

}  // namespace
