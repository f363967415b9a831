// The C++ package's calls over the programs' walks (explain/), their quoting (quote/) and the code
// pages of the stand-ins. Every internal name stays inside the library: it is built with hidden
// visibility, and its objects are joined into one in which every name it defines for itself but
// orvanel::'s is local (library/CMakeLists.txt), so that a consumer's names never meet them.
#pragma GCC visibility push(default)
#include "orvanel/rules.h"
#pragma GCC visibility pop

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "common/command_line.h"
#include "common/program_paths.h"
#include "console/console_args.h"
#include "explain/explain.h"
#include "platform/known_code_pages.h"
#include "quote/quote.h"

namespace orvanel {

namespace {

[[noreturn]] void refuse(const char* call, const std::string& problem) {
    throw std::invalid_argument(std::string(call) + ": " + problem);
}

// The rule set options names; refused when it is none of the enumeration's values.
RuleSet rule_set(const char* call, const Options& options) {
    if (options.rules == Rules::console) return kind_console_rules;
    if (options.rules == Rules::dialog) return kind_dialog_rules;
    refuse(call, "rules must be Rules::console or Rules::dialog, not " + std::to_string(static_cast<int>(options.rules)));
}

// The lead bytes of options' code page; refused when the page is not one the programs know.
platform::LeadByteFlags lead_bytes(const char* call, const Options& options) {
    if (platform::find_code_page(options.code_page) == nullptr) {
        std::string known;
        for (const platform::KnownCodePage& page : platform::known_code_pages)
            known += (known.empty() ? "" : ", ") + std::to_string(page.id);
        refuse(call, "code_page must be one of " + known + ", not " + std::to_string(options.code_page));
    }
    return platform::lead_bytes_of(options.code_page);
}

// The name of a value in a message: name itself, or name[index] for an element of a list.
struct ValueName {
    const char* name;
    std::size_t index = std::string_view::npos;
};

std::string shown(const ValueName& value) {
    if (value.index == std::string_view::npos) return value.name;
    return std::string(value.name) + "[" + std::to_string(value.index) + "]";
}

// Refuses bytes, the value named, when they hold a 0 byte.
void check_zero_byte(const char* call, const ValueName& value, std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos)
        refuse(call, shown(value) + " holds a 0 byte at index " + std::to_string(zero) + ": its bytes must be 1-255, a 0 would end it");
}

// Refuses bytes, the value named, when they hold a 0 byte or more than holder holds (most bytes).
void check_bytes(const char* call, const ValueName& value, std::string_view bytes, std::size_t most, const char* holder) {
    check_zero_byte(call, value, bytes);
    if (bytes.size() > most)
        refuse(call, shown(value) + " is " + std::to_string(bytes.size()) + " bytes: " + holder + " holds at most " +
                         std::to_string(most));
}

void check_module_name(const char* call, const Options& options) {
    check_bytes(call, {"module_name"}, options.module_name, longest_program_path, "a Windows program path");
}

// bytes as an element of a list to quote. The quoting counts in 32 bits: a length beyond them is
// refused, as more than any command line holds. A 0 byte the quoting finds itself (quote below).
ByteString byte_string(const char* call, const ValueName& value, std::string_view bytes) {
    if (bytes.size() > UINT32_MAX)
        refuse(call, shown(value) + " is " + std::to_string(bytes.size()) + " bytes: a Windows command line holds at most " +
                         std::to_string(longest_command_line));
    return {bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// What split and explain walk: the rule set, its lead bytes, the line, NUL-terminated, and for the
// console rules' empty line what argcon keeps of module_name, or of its own path.
struct Walked {
    RuleSet rules;
    platform::LeadByteFlags lead;
    std::string line;
    KeptPath path;
};

Walked walked(const char* call, std::string_view line, const Options& options) {
    const RuleSet rules = rule_set(call, options);
    const platform::LeadByteFlags lead = lead_bytes(call, options);
    check_bytes(call, {"line"}, line, longest_command_line, "a Windows command line");
    check_module_name(call, options);
    Walked walk{rules, lead, std::string(line), {}};
    if (rules == kind_console_rules && line.empty())
        walk.path = keep_program_path(options.module_name.empty() ? argcon_program_path : options.module_name.c_str());
    return walk;
}

// The text walk walks: the line, or the program path kept in its place.
const char* text_of(const Walked& walk) {
    return walk.rules == kind_console_rules ? split_text(walk.line.c_str(), walk.path.bytes) : walk.line.c_str();
}

// Room for the walks, as malloc aligns it; the walks write all of it that they read.
std::unique_ptr<std::max_align_t[]> room_of(std::size_t bytes) {
    return std::make_unique_for_overwrite<std::max_align_t[]>(bytes / sizeof(std::max_align_t) + 1);
}

std::vector<std::string> elements_of(const ArgumentList& list) {
    return std::vector<std::string>(list.elements, list.elements + list.count);
}

}  // namespace

std::vector<std::string> split(std::string_view line, const Options& options) {
    const Walked walk = walked("orvanel::split", line, options);
    const char* text = text_of(walk);
    const auto room = room_of(split_room(text));
    return elements_of(split_by(walk.rules, text, walk.lead.flags, room.get()));
}

Quoted quote(const std::vector<std::string>& arguments, const Options& options) {
    constexpr char call[] = "orvanel::quote";
    const RuleSet rules = rule_set(call, options);
    const platform::LeadByteFlags lead = lead_bytes(call, options);
    const bool console = rules == kind_console_rules;
    const std::string_view default_path = console ? argcon_program_path : argbox_program_path;
    check_module_name(call, options);
    const ByteString path =
        byte_string(call, {"module_name"}, options.module_name.empty() ? default_path : std::string_view(options.module_name));
    std::vector<ByteString> list;
    list.reserve(arguments.size());
    for (std::size_t index = 0; index < arguments.size(); ++index)
        list.push_back(byte_string(call, {"arguments", index}, arguments[index]));
    const QuoteList quoted{path, list.data(), static_cast<std::uint32_t>(list.size()), lead.flags};
    const auto quote_by = console ? quote_console : quote_dialog;
    // One walk writes the line into room for what most lines take: the list's bytes, a space before
    // each argument, and as many again for quotes and backslashes, but never more than a line can
    // hold. A longer line is written again at its length.
    std::size_t room = path.length;
    for (const ByteString& argument : list) room += 1 + argument.length;
    std::string line(room * 2 + 4 < longest_command_line ? room * 2 + 4 : longest_command_line, '\0');
    const QuoteResult measured = quote_by(quoted, line.data(), static_cast<std::uint32_t>(line.size()));
    if (measured.reason != nullptr) {
        // The quoting stops at the first element it cannot write, having found no 0 byte before it: one
        // there or after it is bad input, not a list that cannot be written. module_name is checked.
        for (std::size_t index = measured.element < 0 ? 0 : static_cast<std::size_t>(measured.element); index < arguments.size(); ++index)
            check_zero_byte(call, {"arguments", index}, arguments[index]);
        return {false, {}, measured.element, measured.reason};
    }
    const bool fitted = measured.length <= line.size();
    line.resize(measured.length);
    if (!fitted) quote_by(quoted, line.data(), measured.length);
    return {true, std::move(line), 0, {}};
}

Explained explain(std::string_view line, const Options& options) {
    const Walked walk = walked("orvanel::explain", line, options);
    const char* text = text_of(walk);
    const auto room = room_of(explanation_room(text));
    const Explanation explanation = walk.rules == kind_console_rules ? explain_console(text, walk.lead.flags, room.get())
                                                                     : explain_dialog(text, walk.lead.flags, room.get());
    Explained explained{std::string(explanation.text, explanation.length), elements_of(explanation.elements), {}};
    explained.bytes.reserve(explanation.length);
    char sentence[longest_sentence];
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        const ByteExplanation& record = explanation.bytes[index];
        explained.bytes.push_back({record.element, record.copied, role_name(record.role),
                                   std::string(sentence, write_sentence(walk.rules, record, sentence))});
    }
    return explained;
}

}  // namespace orvanel
