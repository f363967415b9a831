// Standard output of argcon: a buffered channel in text mode.
#pragma once

#include <cstdint>

#include "platform/process.h"

enum ChannelKind {
    kind_device,   // a character device, such as a console: every write request is delivered at once
    kind_pipe,     // held in the buffer until it is full or the process ends
    kind_file,     // held, as for kind_pipe
    kind_missing,  // held, and dropped whenever it would be written
};

inline constexpr std::uint32_t channel_buffer_size = 4096;

struct OutputChannel {
    platform::Handle handle;   // absent for kind_missing
    ChannelKind kind;
    unsigned char* buffer;     // channel_buffer_size bytes, taken when first needed
    std::uint32_t fill;        // bytes waiting in the buffer, counted before line-feed translation
    bool unbuffered;           // a held kind whose buffer could not be had: every byte goes on alone
};

// The process's one channel, made at start-up.
extern OutputChannel standard_output;

OutputChannel open_output_channel();

// One write request.
void channel_write(OutputChannel& channel, const char* bytes, std::uint32_t length);

// Hands what the buffer holds to the platform.
void flush_output(OutputChannel& channel);

// Writes bytes to handle with each line feed sent as carriage return and line feed; true when every
// byte was delivered.
bool write_text_mode(platform::Handle handle, const char* bytes, std::uint32_t length);
