/*
 * Drives an output channel against a test double that records every write, and checks what reaches
 * standard output and when. A test sets the double's handles and file types first, opens the
 * channel into the process-wide standard_output, sends bytes through channel_write and reads the
 * recorded writes back, with flush_output pushing out what is still held. Some tests skip the
 * channel and call write_text_mode directly, to pin down line feed translation and chunk sizes.
 * The channel and the double are shared by all tests, so both are reset before and after each one,
 * and again inside loops over cases.
 */
#include "console/output_channel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/double/platform_double.h"

namespace {

using platform_double::output;

// Buffers the channel takes are kept for the whole process, as the program keeps them.
// Never destroyed, so that they stay reachable to the very end.
std::vector<void*>& kept_blocks = *new std::vector<void*>;

class Channel : public ::testing::Test {
protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    static void reset_all() {
        // Has to come before the assignment below, which overwrites the only pointer the channel
        // holds to its buffer. A null pointer is stored too when no buffer was ever made.
        kept_blocks.push_back(standard_output.buffer);
        standard_output = OutputChannel{platform::INVALID_HANDLE_VALUE, kind_missing, nullptr, 0, false};
        platform_double::reset();
    }

    // The process's channel, for a standard output of the given file type.
    static OutputChannel& open_as(std::uint32_t file_type) {
        // The type must be in place before the channel is opened, because the kind is settled
        // there.
        output.file_types[platform_double::standard_output] = file_type;
        standard_output = open_output_channel();
        // Forgets the calls made by opening. Only the call log is emptied, so failures set up by a
        // test and the allocation record are untouched.
        platform_double::calls.clear();
        return standard_output;
    }

    static void write(OutputChannel& channel, const std::string& bytes) {
        channel_write(channel, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }

    // One entry for each write attempted, failed ones included, so this shows where chunks begin
    // and end. delivered() shows only the bytes that got through.
    static std::vector<std::string> written() {
        std::vector<std::string> all;
        for (const platform_double::Write& call : output.writes) all.push_back(call.bytes);
        return all;
    }

    static std::string delivered() { return output.delivered(platform_double::standard_output); }
};

// What reaches the target for bytes: each line feed as carriage return and line feed.
std::string translated(const std::string& bytes) {
    // Carriage returns already present are copied as they are, so "\r\n" becomes "\r\r\n",
    // matching the behaviour expected of write_text_mode.
    std::string result;
    for (char byte : bytes) {
        if (byte == '\n') result += '\r';
        result += byte;
    }
    return result;
}

TEST_F(Channel, KindComesFromTheHandleAndTheLowEightBitsOfItsType) {
    // 0x8000 combined with a known type still gives that type, since only the low eight bits pick
    // the kind. 0x8000 alone has those bits zero and yet counts as a file: only a type that is
    // zero as a whole means missing. An unlisted value such as 7 falls to file as well.
    const struct {
        platform::Handle handle;
        std::uint32_t type;
        ChannelKind kind;
    } cases[] = {
        {platform_double::standard_output, platform::FILE_TYPE_CHAR, kind_device},
        {platform_double::standard_output, 0x8000 | platform::FILE_TYPE_CHAR, kind_device},
        {platform_double::standard_output, platform::FILE_TYPE_PIPE, kind_pipe},
        {platform_double::standard_output, 0x8000 | platform::FILE_TYPE_PIPE, kind_pipe},
        {platform_double::standard_output, platform::FILE_TYPE_DISK, kind_file},
        {platform_double::standard_output, 0x8000 | platform::FILE_TYPE_DISK, kind_file},
        {platform_double::standard_output, 7, kind_file},
        {platform_double::standard_output, 0x8000, kind_file},
        {platform_double::standard_output, platform::FILE_TYPE_UNKNOWN, kind_missing},
        {0, platform::FILE_TYPE_UNKNOWN, kind_missing},
    };
    for (const auto& c : cases) {
        platform_double::reset();
        output.std_handles[platform::STD_OUTPUT_HANDLE] = c.handle;
        output.file_types[c.handle] = c.type;
        const OutputChannel channel = open_output_channel();
        EXPECT_EQ(channel.kind, c.kind) << "handle " << c.handle << " type " << c.type;
        // For a missing output the test leaves open which handle the channel carries.
        if (c.kind != kind_missing) {
            EXPECT_EQ(channel.handle, c.handle);
        }
        // Opening allocates nothing; the buffer is first asked for when bytes are written.
        EXPECT_EQ(channel.buffer, nullptr);
        EXPECT_EQ(channel.fill, 0u);
    }
}

TEST_F(Channel, InvalidHandleIsMissingWithoutAskingItsType) {
    output.std_handles[platform::STD_OUTPUT_HANDLE] = platform::INVALID_HANDLE_VALUE;
    EXPECT_EQ(open_output_channel().kind, kind_missing);
    // Comparing the whole call log, not just looking for one entry, is what proves that no file
    // type query was made.
    EXPECT_EQ(platform_double::calls, std::vector<std::string>{"GetStdHandle"});
}

TEST_F(Channel, TextModeSendsEachLineFeedAsCarriageReturnAndLineFeed) {
    std::string high;
    // The counter is an int because an unsigned char could never exceed 0xFF and the loop would
    // not end.
    for (int byte = 0x80; byte <= 0xFF; ++byte) high += static_cast<char>(byte);
    // Only the line feed is special: a lone carriage return, 0x1a and bytes above 0x7F pass
    // unchanged. The zero byte case gives its length of 3, since a string built from the bare
    // literal would stop at "a".
    const struct {
        std::string run;
        std::string sent;
    } cases[] = {
        {"a\nb", "a\r\nb"},
        {"\n\n", "\r\n\r\n"},
        {"a\rb", "a\rb"},
        {"\r\n", "\r\r\n"},
        {"\x1a%\\\"", "\x1a%\\\""},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
        {high, high},
    };
    for (const auto& c : cases) {
        platform_double::reset();
        EXPECT_TRUE(write_text_mode(platform_double::standard_output, c.run.data(),
                                    static_cast<std::uint32_t>(c.run.size())));
        // Stops the test here when nothing was written, as the lines below index the first write.
        ASSERT_EQ(output.writes.size(), 1u) << c.run;
        EXPECT_EQ(output.writes[0].handle, platform_double::standard_output);
        EXPECT_EQ(output.writes[0].bytes, c.sent);
    }
}

TEST_F(Channel, EmptyRunMakesNoWrite) {
    // The length alone decides: the pointer is valid and has a byte behind it, yet nothing is sent
    // and the result is still success.
    EXPECT_TRUE(write_text_mode(platform_double::standard_output, "x", 0));
    EXPECT_TRUE(output.writes.empty());
}

TEST_F(Channel, LongRunGoesOutIn1024ByteChunksOr1025WhenALineFeedCameAt1023) {
    // A chunk goes out once it holds at least 1024 translated bytes, and a line feed adds its two
    // bytes together. After 1023 bytes a line feed makes 1025; after 1022 it makes exactly 1024.
    // 1500 line feeds become 3000 bytes, sent as 1024, 1024 and 952.
    const struct {
        std::string run;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {std::string(1024, 'x'), {1024}},
        {std::string(2500, 'x'), {1024, 1024, 452}},
        {std::string(1023, 'x') + "\n" + std::string(10, 'y'), {1025, 10}},
        {std::string(1022, 'x') + "\n" + std::string(10, 'y'), {1024, 10}},
        {std::string(1500, '\n'), {1024, 1024, 952}},
    };
    for (const auto& c : cases) {
        platform_double::reset();
        EXPECT_TRUE(write_text_mode(platform_double::standard_output, c.run.data(),
                                    static_cast<std::uint32_t>(c.run.size())));
        std::vector<std::size_t> sizes;
        for (const std::string& call : written()) sizes.push_back(call.size());
        EXPECT_EQ(sizes, c.sizes) << c.run.size() << " bytes";
        EXPECT_EQ(delivered(), translated(c.run));
    }
}

TEST_F(Channel, FailedOrShortWriteStopsTheRunAndReportsIt) {
    const std::string run(3000, 'x');
    // The 3000 bytes need three writes, numbered from 0. Failing number 1 therefore leaves two
    // attempts, and a short number 2 makes all three but still reports failure.
    const struct {
        std::vector<long> failing;
        std::vector<long> short_ones;
        std::size_t calls;
    } cases[] = {
        {{0}, {}, 1},
        {{}, {0}, 1},
        {{1}, {}, 2},
        {{}, {2}, 3},
    };
    for (const auto& c : cases) {
        platform_double::reset();
        output.failing_writes = c.failing;
        output.short_writes = c.short_ones;
        output.short_write_count = 7;
        EXPECT_FALSE(write_text_mode(platform_double::standard_output, run.data(),
                                     static_cast<std::uint32_t>(run.size())));
        EXPECT_EQ(output.writes.size(), c.calls);
    }
}

TEST_F(Channel, DeviceDeliversEachRequestBeforeReturning) {
    OutputChannel& channel = open_as(platform::FILE_TYPE_CHAR);
    write(channel, "one\n");
    EXPECT_EQ(written(), std::vector<std::string>{"one\r\n"});
    write(channel, "two");
    EXPECT_EQ(written(), (std::vector<std::string>{"one\r\n", "two"}));
    // Nothing is left in the buffer after a request, which is why the flush below adds no third
    // write.
    EXPECT_EQ(channel.fill, 0u);
    flush_output(channel);
    EXPECT_EQ(output.writes.size(), 2u);
    // A single allocation for two requests shows that the buffer is reused.
    EXPECT_EQ(platform_double::process.allocation_sizes, std::vector<std::size_t>{channel_buffer_size});
}

TEST_F(Channel, DeviceRequestLongerThanTheBufferArrivesWholeBeforeReturning) {
    OutputChannel& channel = open_as(platform::FILE_TYPE_CHAR);
    // 5000 bytes overrun the 4096 byte buffer once, so 904 remain after the early delivery and
    // must also be out when the request ends.
    std::string request;
    while (request.size() < 5000) request += "line\n";
    write(channel, request);
    EXPECT_EQ(delivered(), translated(request));
    EXPECT_EQ(channel.fill, 0u);
}

TEST_F(Channel, HeldKindsDeliverTheFirst4096BytesWhenThe4097thComesAndTheRestAtFlush) {
    // The four-byte pieces fill the buffer exactly. Its size counts bytes before translation:
    // these 4096 hold 1024 line feeds and arrive as 5120 bytes.
    std::string first;
    while (first.size() < channel_buffer_size) first += "abc\n";
    for (const std::uint32_t type : {platform::FILE_TYPE_PIPE, platform::FILE_TYPE_DISK}) {
        reset_all();
        OutputChannel& channel = open_as(type);
        write(channel, first.substr(0, 1000));
        write(channel, first.substr(1000));
        // A buffer that is exactly full is still held; it takes one more byte to send it on.
        EXPECT_TRUE(output.writes.empty()) << type;
        write(channel, "Z!");
        EXPECT_EQ(delivered(), translated(first)) << type;
        EXPECT_EQ(channel.fill, 2u);
        flush_output(channel);
        EXPECT_EQ(delivered(), translated(first) + "Z!") << type;
        EXPECT_EQ(channel.fill, 0u);
        // Flushing again with an empty buffer must not repeat the last bytes.
        flush_output(channel);
        EXPECT_EQ(delivered(), translated(first) + "Z!") << type;
    }
}

TEST_F(Channel, MissingOutputDropsEverythingWithoutAnyWrite) {
    output.std_handles[platform::STD_OUTPUT_HANDLE] = platform::INVALID_HANDLE_VALUE;
    // The reference is to standard_output itself, not to a copy, so reset_all still finds any
    // buffer this channel gets.
    OutputChannel& channel = standard_output = open_output_channel();
    write(channel, std::string(9000, 'x'));
    write(channel, "tail\n");
    flush_output(channel);
    EXPECT_TRUE(output.writes.empty());
    EXPECT_EQ(channel.fill, 0u);
}

// A full buffer handed on early that does not get through: the byte that found it full starts the
// emptied buffer, the rest of that request is lost, the next request goes as usual.
TEST_F(Channel, UndeliveredFullBufferLosesTheRestOfThatRequestOnly) {
    const std::string full(channel_buffer_size, 'a');
    // The 4096 bytes go out in chunks of 1024. With the third one short, 2048 + 100 bytes arrive;
    // with the first one failing, none do. X then opens the emptied buffer, Y and Z are dropped,
    // and "next" follows X.
    const struct {
        std::uint32_t type;
        std::vector<long> failing;
        std::vector<long> short_ones;
        std::string reached;
    } cases[] = {
        {platform::FILE_TYPE_DISK, {0}, {}, "Xnext"},
        {platform::FILE_TYPE_DISK, {}, {0}, std::string(100, 'a') + "Xnext"},
        {platform::FILE_TYPE_PIPE, {}, {2}, std::string(2048 + 100, 'a') + "Xnext"},
        {platform::FILE_TYPE_CHAR, {0}, {}, "Xnext"},
        {platform::FILE_TYPE_CHAR, {}, {0}, std::string(100, 'a') + "Xnext"},
    };
    for (const auto& c : cases) {
        reset_all();
        OutputChannel& channel = open_as(c.type);
        // Set after reset_all and open_as, because resetting the double would wipe the planned
        // failures.
        output.failing_writes = c.failing;
        output.short_writes = c.short_ones;
        output.short_write_count = 100;
        write(channel, full + "XYZ");
        write(channel, "next");
        flush_output(channel);
        EXPECT_EQ(delivered(), c.reached) << "type " << c.type;
    }
}

TEST_F(Channel, FailedDeviceWriteLeavesLaterRequestsAlone) {
    OutputChannel& channel = open_as(platform::FILE_TYPE_CHAR);
    // Only the first write fails. Its bytes are not kept for another try, so the second request
    // arrives alone.
    output.failing_writes = {0};
    write(channel, "lost");
    write(channel, "kept");
    EXPECT_EQ(delivered(), "kept");
}

TEST_F(Channel, DeviceWithoutBufferSendsTwoByteChunksAndTriesAgainNextRequest) {
    OutputChannel& channel = open_as(platform::FILE_TYPE_CHAR);
    // Only the first allocation fails, so the second request gets its buffer and "world" goes out
    // as one write.
    platform_double::process.failing_allocations = {0};
    write(channel, "hel\nx");
    // Chunks are counted before translation: "l" and the line feed make two bytes but leave as
    // three.
    EXPECT_EQ(written(), (std::vector<std::string>{"he", "l\r\n", "x"}));
    EXPECT_EQ(channel.buffer, nullptr);
    write(channel, "world");
    EXPECT_EQ(written().back(), "world");
    EXPECT_NE(channel.buffer, nullptr);
    EXPECT_EQ(platform_double::process.allocation_sizes,
              (std::vector<std::size_t>{channel_buffer_size, channel_buffer_size}));
}

TEST_F(Channel, HeldKindsWithoutBufferSendEveryByteAloneForTheRestOfTheProcess) {
    OutputChannel& channel = open_as(platform::FILE_TYPE_PIPE);
    platform_double::process.failing_allocations = {0};
    write(channel, "ab\n");
    write(channel, "c");
    // The translated line feed stays together in one write, so four bytes make four writes.
    EXPECT_EQ(written(), (std::vector<std::string>{"a", "b", "\r\n", "c"}));
    flush_output(channel);
    EXPECT_EQ(output.writes.size(), 4u);
    // The second request would have succeeded in allocating, so a count of one shows that these
    // kinds do not ask again.
    EXPECT_EQ(platform_double::process.allocation_sizes.size(), 1u);
}

TEST_F(Channel, MissingOutputWithoutBufferStillWritesNothing) {
    // A zero handle is the other way to be missing, besides the invalid handle value.
    output.std_handles[platform::STD_OUTPUT_HANDLE] = 0;
    OutputChannel& channel = standard_output = open_output_channel();
    platform_double::process.failing_allocations = {0};
    write(channel, "ab\n");
    flush_output(channel);
    EXPECT_TRUE(output.writes.empty());
}

}  // namespace
