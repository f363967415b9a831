/*
 * Runs argcon against the test double of the platform and checks the bytes it writes, the order of
 * its platform calls and its exit status. Most tests set the double up, queue a key, start the
 * process through run() and then read what the double recorded. Two go in lower down, at
 * argcon_main and at fail_startup, and open the output channel themselves. Since the process end
 * is an exception here, argcon's globals outlive a run; the fixture resets them around each test,
 * and tests that loop over cases call reset_all before each run.
 */
#include "console/argcon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/console_args.h"
#include "console/key_wait.h"
#include "console/output_channel.h"
#include "platform/double/platform_double.h"

namespace {

using platform_double::calls;
using platform_double::output;
using platform_double::process;

// Blocks a run takes are kept for the whole test process, as argcon keeps them until it ends.
// Never destroyed, so that they stay reachable to the very end.
std::vector<void*>& kept_blocks = *new std::vector<void*>;

// Banner and closing are one write each on a console. The closing text ends without a line feed,
// so nothing may follow it in the expected output.
const std::string banner = "ORVANEL by Kestrum\r\n-----\r\n";
const std::string closing = "-----\r\nPress any key to exit.";

class Argcon : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    static void reset_all() {
        // The pointers must be taken before the assignments below overwrite them. Those a test
        // never set go in as null, which does no harm because the list is never read.
        kept_blocks.insert(kept_blocks.end(),
                           {standard_output.buffer, handle_table, stream_table, argument_list.elements});
        standard_output = OutputChannel{platform::INVALID_HANDLE_VALUE, kind_missing, nullptr, 0, false};
        handle_table = nullptr;
        stream_table = nullptr;
        lead_byte_table_filled = false;
        pending_byte = -1;
        console_input = console_input_not_opened;
        platform_double::reset();
    }

    // Queues one key-down event, so it has to come after reset_all and before the run. The scan
    // code matters only to cases that spell it out.
    static void press(char character, std::uint16_t scan_code = 0) {
        platform_double::console_input.input.push_back({true, 1, platform_double::key_down(character, scan_code)});
    }

    static void output_is(std::uint32_t file_type) {
        output.file_types[platform_double::standard_output] = file_type;
    }

    // Runs the process from its entry; the status it ended with.
    static std::uint32_t run() {
        // The double's ExitProcess throws ProcessExit, which unwinds through argcon_entry and
        // carries the status as an unsigned 32-bit number.
        try {
            argcon_entry();
        } catch (const platform_double::ProcessExit& exit) {
            return exit.status;
        }
        ADD_FAILURE() << "argcon_entry returned";
        return 0;
    }

    // Keeps the writes apart instead of joining them, so a test can see where one request ends and
    // the next begins.
    static std::vector<std::string> writes_to(platform::Handle handle) {
        std::vector<std::string> bytes;
        for (const platform_double::Write& call : output.writes) {
            if (call.handle == handle) bytes.push_back(call.bytes);
        }
        return bytes;
    }

    static long first_call(const std::string& name) {
        // A name that was never called gives calls.size(), one past the last index. The tests
        // compare with that number to say that a call did not happen.
        return std::find(calls.begin(), calls.end(), name) - calls.begin();
    }
    static long last_call(const std::string& name) {
        // Counts back from the end: with three calls and the name last at index 1, the distance to
        // rend is 2, and less 1 gives 1. A name never called gives -1.
        return calls.rend() - std::find(calls.rbegin(), calls.rend(), name) - 1;
    }
};

TEST_F(Argcon, WorkedExampleReachesAFileWhole) {
    process.command_line = "prog red \"blue sky\"";
    press('a');
    EXPECT_EQ(run(), 97u);
    EXPECT_EQ(output.delivered(platform_double::standard_output),
              banner + "red \r\nblue sky \r\n" + closing);
    EXPECT_TRUE(writes_to(platform_double::standard_error).empty());
}

// On a console every request is one write of its own, so the writes show the requests one by one.
TEST_F(Argcon, EachElementIsOneRequestFollowedBySpaceAndLineFeed) {
    // Element 0 is never printed, even when empty, and a list with nothing after it gives the "No
    // command line!" text. An empty element makes no write of its own, only the space and line
    // end. Each LF gains a CR even after a CR, so "e\r\nf" becomes "e\r\r\nf", while a lone CR
    // stays as it is.
    const struct {
        std::vector<std::string> elements;
        std::vector<std::string> writes;
    } cases[] = {
        {{"prog"}, {banner, "No command line!\r\n", closing}},
        {{"prog", "red", "blue sky"}, {banner, "red", " \r\n", "blue sky", " \r\n", closing}},
        {{"", "x"}, {banner, "x", " \r\n", closing}},
        {{"prog", "", ""}, {banner, " \r\n", " \r\n", closing}},
        {{"prog", "%PATH%\\\"q\""}, {banner, "%PATH%\\\"q\"", " \r\n", closing}},
        {{"prog", "a\nb", "c\rd", "e\r\nf"}, {banner, "a\r\nb", " \r\n", "c\rd", " \r\n", "e\r\r\nf", " \r\n", closing}},
        {{"prog", "\x1a\x80\xff"}, {banner, "\x1a\x80\xff", " \r\n", closing}},
    };
    for (const auto& c : cases) {
        reset_all();
        output_is(platform::FILE_TYPE_CHAR);
        // argcon_main is called without argcon_entry, so the channel is opened here, after the
        // file type has been set.
        standard_output = open_output_channel();
        std::vector<char*> elements;
        for (const std::string& element : c.elements) elements.push_back(const_cast<char*>(element.c_str()));
        // The closing null is part of the count handed over: "prog" alone makes a list of 2.
        elements.push_back(nullptr);
        press('q');
        EXPECT_EQ(argcon_main(ArgumentList{static_cast<int>(c.elements.size()), elements.data()}), 'q');
        EXPECT_EQ(writes_to(platform_double::standard_output), c.writes) << c.elements.size() << " elements";
    }
}

TEST_F(Argcon, OnAConsoleThePromptIsOutBeforeTheKeyWait) {
    output_is(platform::FILE_TYPE_CHAR);
    press('\r');
    EXPECT_EQ(run(), 13u);
    EXPECT_EQ(output.delivered(platform_double::standard_output), banner + "No command line!\r\n" + closing);
    // The reset left the console input unopened, so the first CreateFileA marks the start of the
    // key wait.
    EXPECT_LT(last_call("WriteFile"), first_call("CreateFileA"));
}

TEST_F(Argcon, ToAFileOrPipeTheTextArrivesAfterTheKeyAndTheEndRunsInOrder) {
    for (const std::uint32_t type : {platform::FILE_TYPE_DISK, platform::FILE_TYPE_PIPE}) {
        reset_all();
        output_is(type);
        press('a');
        EXPECT_EQ(run(), 97u);
        EXPECT_EQ(output.delivered(platform_double::standard_output), banner + "No command line!\r\n" + closing);
        // The text is held back until the key has been read; then come the writes, the closing of
        // handles and, as the very last call, ExitProcess.
        const long read = last_call("ReadConsoleInputA");
        const long write = first_call("WriteFile");
        const long close = first_call("CloseHandle");
        const long exit = first_call("ExitProcess");
        EXPECT_LT(read, write) << type;
        EXPECT_LT(last_call("WriteFile"), close) << type;
        EXPECT_LT(close, exit) << type;
        EXPECT_EQ(exit, static_cast<long>(calls.size()) - 1) << type;
    }
}

// A byte of 0xFF must come out as 255, not sign-extended to -1, because -1 (4294967295 as a
// status) stands for having no console to read from.
TEST_F(Argcon, ExitStatusIsTheKeyWaitResultUnchanged) {
    const struct {
        bool console;
        char character;
        std::uint16_t scan_code;
        std::uint32_t status;
    } cases[] = {
        {true, 'a', 0x1E, 97},
        {true, '\x03', 0x2E, 3},
        {true, '\xff', 0, 255},
        {true, 0, 0x3B, 0},   // F1: the first byte of its two-byte code
        {false, 0, 0, 4294967295u},
    };
    for (const auto& c : cases) {
        reset_all();
        platform_double::console_input.available = c.console;
        if (c.console) press(c.character, c.scan_code);
        EXPECT_EQ(run(), c.status);
        EXPECT_EQ(process.exit_statuses, std::vector<std::uint32_t>{c.status});
    }
}

TEST_F(Argcon, MissingOutputAndNoConsoleWritesNothingAndEndsWithMinusOne) {
    output.std_handles[platform::STD_OUTPUT_HANDLE] = 0;
    platform_double::console_input.available = false;
    EXPECT_EQ(run(), 4294967295u);
    // Looks at the writes to all handles, so the missing output is not reported on standard error
    // either.
    EXPECT_TRUE(output.writes.empty());
}

TEST_F(Argcon, HandleTableHoldsTheThreeStandardHandles) {
    press('a');
    // The status is of no interest here. The tables can still be read after the run because their
    // blocks are not freed until the test process ends.
    run();
    ASSERT_NE(handle_table, nullptr);
    EXPECT_EQ(handle_table[0], platform_double::standard_input);
    EXPECT_EQ(handle_table[1], platform_double::standard_output);
    EXPECT_EQ(handle_table[2], platform_double::standard_error);
    ASSERT_NE(stream_table, nullptr);
    for (int number = 0; number < standard_handle_count; ++number) EXPECT_EQ(stream_table[number].handle_number, number);
}

// The number of the allocation that makes the stream table: the last one before the output buffer.
long stream_table_allocation() {
    platform_double::console_input.input.push_back({true, 1, platform_double::key_down('a')});
    try {
        argcon_entry();
    } catch (const platform_double::ProcessExit&) {
    }
    // Guards the subtraction below. Allocations are numbered from 0, so after 5 of them the output
    // buffer is number 4 and the stream table number 3.
    EXPECT_EQ(process.allocation_sizes.back(), channel_buffer_size);
    return process.allocations - 2;
}

TEST_F(Argcon, StartupFailureWritesItsThreeTextsOnStandardErrorAndEndsWith255) {
    const struct {
        int code;
        std::string text;
    } cases[] = {
        {28, "R6028\r\n- unable to initialize heap\r\n"},
        {27, "R6027\r\n- not enough space for lowio initialization\r\n"},
        {8, "R6008\r\n- not enough space for arguments\r\n"},
        {26, "R6026\r\n- not enough space for stdio initialization\r\n"},
    };
    for (const auto& c : cases) {
        reset_all();
        // A complete run finds the number first, and the reset after it clears that run's calls
        // and writes before the failure is set up.
        const long streams = stream_table_allocation();
        reset_all();
        process.command_line = "prog one two";
        switch (c.code) {
            case 28: process.heap_create_fails = true; break;
            case 27: process.failing_allocations = {0}; break;
            // Fails allocation 1 and all later ones, whereas the cases for 27 and 26 fail a single
            // allocation and let the others succeed.
            case 8: process.fail_allocations_from = 1; break;
            case 26: process.failing_allocations = {streams}; break;
        }
        // With a key waiting, a run that wrongly went on to the key wait would end with 97 instead
        // of 255.
        press('a');
        EXPECT_EQ(run(), 255u) << c.code;
        EXPECT_EQ(writes_to(platform_double::standard_error),
                  (std::vector<std::string>{"\r\n", "runtime error ", c.text}))
            << c.code;
        // Three writes in total means that standard output got none, not even the banner.
        EXPECT_EQ(output.writes.size(), 3u) << c.code;
        EXPECT_EQ(calls.back(), "ExitProcess") << c.code;
        // Both indexes equal to the number of calls: the console was never opened for a key and no
        // handle was closed.
        EXPECT_EQ(first_call("CreateFileA"), static_cast<long>(calls.size())) << c.code;
        EXPECT_EQ(first_call("CloseHandle"), static_cast<long>(calls.size())) << c.code;
    }
}

TEST_F(Argcon, StartupFailureWithoutStandardErrorStillEndsWith255) {
    output.std_handles[platform::STD_ERROR_HANDLE] = platform::INVALID_HANDLE_VALUE;
    process.heap_create_fails = true;
    EXPECT_EQ(run(), 255u);
    EXPECT_TRUE(writes_to(platform_double::standard_output).empty());
}

TEST_F(Argcon, StartupFailureLeavesHeldOutputUnwrittenAndSkipsTheEnd) {
    standard_output = open_output_channel();
    // These 4 bytes stay in the channel's buffer, and fail_startup ends the process without
    // flushing it.
    channel_write(standard_output, "held", 4);
    try {
        fail_startup(8);
    } catch (const platform_double::ProcessExit& exit) {
        EXPECT_EQ(exit.status, 255u);
    }
    EXPECT_TRUE(writes_to(platform_double::standard_output).empty());
    EXPECT_EQ(writes_to(platform_double::standard_error).size(), 3u);
    EXPECT_EQ(first_call("CloseHandle"), static_cast<long>(calls.size()));
}

}  // namespace
