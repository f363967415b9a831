// The console splitting rules of argcon and the lead-byte table they step by.
#include "console/console_args.h"

#include <cstddef>
#include <cstdint>

#include "console/argcon.h"
#include "console/console_walk.h"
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
    walk_command_line<kind_counting, ArgconObserver>(counting, bytes);

    const std::size_t pointers = static_cast<std::size_t>(counting.element_count) + 1;
    void* block = allocate(pointers * sizeof(char*) + counting.byte_count);
    if (block == nullptr) return ArgumentList{0, nullptr};

    auto** elements = static_cast<char**>(block);
    SplitWalk copying{reinterpret_cast<char*>(elements + pointers), elements, 0, 0};
    walk_command_line<kind_copying, ArgconObserver>(copying, bytes);
    elements[copying.element_count] = nullptr;
    return ArgumentList{copying.element_count, elements};
}

void collect_arguments() {
    if (!lead_byte_table_filled) fill_lead_byte_table(platform::GetACP());

    // A failed call leaves the buffer undefined, and a name that does not fit may fill it without a
    // NUL: either way the text split below ends where module_file_name_kept says, inside the buffer.
    module_file_name[module_file_name_kept(platform::GetModuleFileNameA(module_file_name, module_file_name_size))] = '\0';

    argument_list = split_command_line(split_text(raw_command_line, module_file_name));
    if (argument_list.elements == nullptr) fail_startup(8);
}
