#include "console/output_channel.h"

#include "console/argcon.h"
#include "platform/standard_output.h"

OutputChannel standard_output = {platform::INVALID_HANDLE_VALUE, kind_missing, nullptr, 0, false};

namespace {

// Translated bytes are handed to WriteFile once this many are waiting; a line feed that arrives with
// one byte short of it adds two, hence one byte of room more.
constexpr std::uint32_t text_chunk_size = 1024;
constexpr std::uint32_t text_area_size = text_chunk_size + 1;

// Where a console request is staged when the buffer cannot be had.
constexpr std::uint32_t small_area_size = 2;

bool write_all(platform::Handle handle, const char* bytes, std::uint32_t count) {
    std::uint32_t written = 0;
    return platform::WriteFile(handle, bytes, count, &written) && written == count;
}

// Sends count bytes of area on to the channel's target; for kind_missing they are dropped.
bool hand_on(const OutputChannel& channel, const unsigned char* area, std::uint32_t count) {
    if (channel.kind == kind_missing) return true;
    return write_text_mode(channel.handle, reinterpret_cast<const char*>(area), count);
}

// Adds bytes to area, which holds fill of capacity bytes, and returns the new fill. When the area is
// full and one more byte comes, the area is handed on first and that byte starts it again; if that
// handing on does not deliver everything, the bytes after that byte are dropped.
std::uint32_t stage(const OutputChannel& channel, unsigned char* area, std::uint32_t capacity,
                    std::uint32_t fill, const char* bytes, std::uint32_t length) {
    for (std::uint32_t index = 0; index < length; ++index) {
        if (fill == capacity) {
            const bool delivered = hand_on(channel, area, fill);
            fill = 0;
            if (!delivered) {
                area[fill++] = static_cast<unsigned char>(bytes[index]);
                return fill;
            }
        }
        area[fill++] = static_cast<unsigned char>(bytes[index]);
    }
    return fill;
}

unsigned char* take_buffer() { return static_cast<unsigned char*>(allocate(channel_buffer_size)); }

// kind_device: the request is on its way to the device before this returns. Without the buffer it
// goes through a small area, and the next request asks for the buffer again.
void write_request_now(OutputChannel& channel, const char* bytes, std::uint32_t length) {
    if (channel.buffer == nullptr) channel.buffer = take_buffer();
    unsigned char small_area[small_area_size];
    unsigned char* const area = channel.buffer != nullptr ? channel.buffer : small_area;
    const std::uint32_t capacity = channel.buffer != nullptr ? channel_buffer_size : small_area_size;
    hand_on(channel, area, stage(channel, area, capacity, 0, bytes, length));
    channel.fill = 0;
}

// The held kinds: bytes wait for a full buffer or flush_output. Without the buffer, for the rest of
// the process, each byte goes on by itself.
void hold_request(OutputChannel& channel, const char* bytes, std::uint32_t length) {
    if (channel.buffer == nullptr && !channel.unbuffered) {
        channel.buffer = take_buffer();
        channel.unbuffered = channel.buffer == nullptr;
    }
    if (channel.unbuffered) {
        for (std::uint32_t index = 0; index < length; ++index) {
            hand_on(channel, reinterpret_cast<const unsigned char*>(bytes + index), 1);
        }
        return;
    }
    channel.fill = stage(channel, channel.buffer, channel_buffer_size, channel.fill, bytes, length);
}

}  // namespace

OutputChannel open_output_channel() {
    OutputChannel channel = {platform::INVALID_HANDLE_VALUE, kind_missing, nullptr, 0, false};
    const platform::Handle handle = platform::GetStdHandle(platform::STD_OUTPUT_HANDLE);
    if (handle == platform::INVALID_HANDLE_VALUE) return channel;
    const std::uint32_t type = platform::GetFileType(handle);
    if (type == platform::FILE_TYPE_UNKNOWN) return channel;
    channel.handle = handle;
    switch (type & 0xFF) {
        case platform::FILE_TYPE_CHAR: channel.kind = kind_device; break;
        case platform::FILE_TYPE_PIPE: channel.kind = kind_pipe; break;
        default: channel.kind = kind_file; break;
    }
    return channel;
}

void channel_write(OutputChannel& channel, const char* bytes, std::uint32_t length) {
    if (length == 0) return;
    if (channel.kind == kind_device) {
        write_request_now(channel, bytes, length);
    } else {
        hold_request(channel, bytes, length);
    }
}

void flush_output(OutputChannel& channel) {
    if (channel.fill == 0) return;
    hand_on(channel, channel.buffer, channel.fill);
    channel.fill = 0;
}

bool write_text_mode(platform::Handle handle, const char* bytes, std::uint32_t length) {
    char area[text_area_size];
    std::uint32_t fill = 0;
    for (std::uint32_t index = 0; index < length; ++index) {
        if (bytes[index] == '\n') area[fill++] = '\r';
        area[fill++] = bytes[index];
        if (fill >= text_chunk_size || index + 1 == length) {
            if (!write_all(handle, area, fill)) return false;
            fill = 0;
        }
    }
    return true;
}
