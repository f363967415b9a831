// The console splitting rules of argcon and the lead-byte table they step by.
#include "console/console_args.h"

#include <cstddef>
#include <cstdint>

#include "console/argcon.h"
#include "platform/code_page.h"
#include "platform/process.h"

bool lead_byte_table[256];
bool lead_byte_table_filled;
ArgumentList argument_list;

namespace {

// The lead-byte ranges of the double-byte code pages argcon knows without asking the platform, in the
// layout of CpInfo::LeadByte: pairs (low, high), ended by a pair of zero bytes.
struct BuiltInLeadBytes {
    std::uint32_t code_page;
    std::uint8_t ranges[platform::MAX_LEADBYTES];
};

constexpr BuiltInLeadBytes built_in_lead_bytes[] = {
    {932, {0x81, 0x9F, 0xE0, 0xFC}},
    {936, {0x81, 0xFE}},
    {949, {0x81, 0xFE}},
    {950, {0x81, 0xFE}},
    {1361, {0x81, 0xD3, 0xD8, 0xDE, 0xE0, 0xF9}},
};

// The path of the program's own executable, split in place of an empty command line.
constexpr std::uint32_t module_file_name_size = 260;
char module_file_name[module_file_name_size];

void clear_lead_byte_table() {
    for (bool& flag : lead_byte_table) flag = false;
}

// Sets the flags of every range in ranges, up to the first pair that holds a zero byte.
void set_lead_byte_ranges(const std::uint8_t (&ranges)[platform::MAX_LEADBYTES]) {
    for (unsigned i = 0; i + 1 < platform::MAX_LEADBYTES; i += 2) {
        const unsigned low = ranges[i];
        const unsigned high = ranges[i + 1];
        if (low == 0 || high == 0) return;
        for (unsigned byte = low; byte <= high; ++byte) lead_byte_table[byte] = true;
    }
}

// One walk of the splitting rules, in one of two modes. Counting adds up the elements and the bytes
// they need, NULs included, and writes nothing; copying also writes every element into bytes and its
// start into elements.
enum WalkMode { kind_counting, kind_copying };

struct SplitWalk {
    char* bytes;
    char** elements;
    std::size_t byte_count;
    int element_count;
};

template <WalkMode mode>
void begin_element(SplitWalk& walk) {
    if constexpr (mode == kind_copying) walk.elements[walk.element_count] = walk.bytes + walk.byte_count;
    ++walk.element_count;
}

template <WalkMode mode>
void put_byte(SplitWalk& walk, unsigned char byte) {
    if constexpr (mode == kind_copying) walk.bytes[walk.byte_count] = static_cast<char>(byte);
    ++walk.byte_count;
}

template <WalkMode mode>
void end_element(SplitWalk& walk) {
    put_byte<mode>(walk, 0);
}

bool is_separator(unsigned char byte) { return byte == ' ' || byte == '\t'; }

// Puts the byte at position into the element, together with the byte after it when it is a lead byte
// that the NUL does not follow; returns the position after what was put.
template <WalkMode mode>
inline const unsigned char* put_character(SplitWalk& walk, const unsigned char* position) {
    const unsigned char byte = *position;
    const bool lead = is_lead_byte(byte);
    put_byte<mode>(walk, byte);
    if (lead && position[1] != 0) put_byte<mode>(walk, *++position);
    return position + 1;
}

// Element 0, the program name: a quoted name runs to the next double quote, which is consumed; an
// unquoted one to the first space or tab, which is consumed too. Backslashes mean nothing here.
template <WalkMode mode>
const unsigned char* walk_program_name(SplitWalk& walk, const unsigned char* position) {
    begin_element<mode>(walk);
    if (*position == '"') {
        ++position;
        while (*position != 0 && *position != '"') position = put_character<mode>(walk, position);
        if (*position == '"') ++position;
    } else {
        while (*position != 0 && !is_separator(*position)) position = put_character<mode>(walk, position);
        if (*position != 0) ++position;
    }
    end_element<mode>(walk);
    return position;
}

// One argument from position, its first byte not a separator; returns the position of the space,
// tab or NUL that ended it.
template <WalkMode mode>
const unsigned char* walk_argument(SplitWalk& walk, const unsigned char* position) {
    begin_element<mode>(walk);
    bool in_quotes = false;
    for (;;) {
        std::size_t backslashes = 0;
        while (*position == '\\') {
            ++backslashes;
            ++position;
        }
        bool copy = true;
        if (*position == '"') {
            if (backslashes % 2 == 0) {
                // An even run: the quote opens or closes a quoted stretch. Two quotes inside a stretch
                // close it and leave one literal quote.
                if (in_quotes && position[1] == '"')
                    ++position;
                else
                    copy = false;
                in_quotes = !in_quotes;
            }
            backslashes /= 2;
        }
        for (; backslashes > 0; --backslashes) put_byte<mode>(walk, '\\');
        if (*position == 0 || (!in_quotes && is_separator(*position))) break;
        position = copy ? put_character<mode>(walk, position) : position + 1;
    }
    end_element<mode>(walk);
    return position;
}

// Walks the whole text. The walk state is held in a local while the rules run, so that it stays in
// registers instead of being reloaded after every byte written.
template <WalkMode mode>
void walk_command_line(SplitWalk& result, const unsigned char* text) {
    SplitWalk walk = result;
    const unsigned char* position = walk_program_name<mode>(walk, text);
    for (;;) {
        while (is_separator(*position)) ++position;
        if (*position == 0) break;
        position = walk_argument<mode>(walk, position);
    }
    result = walk;
}

}  // namespace

bool is_lead_byte(unsigned char byte) { return lead_byte_table[byte]; }

void fill_lead_byte_table(std::uint32_t code_page) {
    clear_lead_byte_table();
    lead_byte_table_filled = true;
    for (const BuiltInLeadBytes& page : built_in_lead_bytes) {
        if (page.code_page == code_page) {
            set_lead_byte_ranges(page.ranges);
            return;
        }
    }
    platform::CpInfo info{};
    if (platform::GetCPInfo(code_page, &info) == 1 && info.MaxCharSize > 1) set_lead_byte_ranges(info.LeadByte);
}

ArgumentList split_command_line(const char* text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    SplitWalk counting{nullptr, nullptr, 0, 0};
    walk_command_line<kind_counting>(counting, bytes);

    const std::size_t pointers = static_cast<std::size_t>(counting.element_count) + 1;
    void* block = allocate(pointers * sizeof(char*) + counting.byte_count);
    if (block == nullptr) return ArgumentList{0, nullptr};

    auto** elements = static_cast<char**>(block);
    SplitWalk copying{reinterpret_cast<char*>(elements + pointers), elements, 0, 0};
    walk_command_line<kind_copying>(copying, bytes);
    elements[copying.element_count] = nullptr;
    return ArgumentList{copying.element_count, elements};
}

void collect_arguments() {
    if (!lead_byte_table_filled) fill_lead_byte_table(platform::GetACP());

    // A failed call leaves the buffer undefined, and a name that does not fit may fill it without a
    // NUL: either way the text split below ends inside the buffer.
    if (platform::GetModuleFileNameA(module_file_name, module_file_name_size) == 0) module_file_name[0] = '\0';
    module_file_name[module_file_name_size - 1] = '\0';

    const char* text = raw_command_line[0] != '\0' ? raw_command_line : module_file_name;
    argument_list = split_command_line(text);
    if (argument_list.elements == nullptr) fail_startup(8);
}
