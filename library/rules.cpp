// The C++ package's calls over the programs' walks (explain/), their quoting (quote/) and the code
// pages of the stand-ins. Every internal name stays inside the library: it is built with hidden
// visibility and its objects are joined with all but the orvanel:: names made local
// (library/CMakeLists.txt), so that a consumer's names never meet them.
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

void refuse_zero_byte(const char* call, const std::string& name, std::string_view bytes) {
    const std::size_t zero = bytes.find('\0');
    if (zero != std::string_view::npos)
        refuse(call, name + " holds a 0 byte at index " + std::to_string(zero) + ": its bytes must be 1-255, a 0 would end it");
}

// bytes as an element of a list to quote, named name; refused when they hold a 0 byte. A length that
// does not fit 32 bits is refused too: the quoting counts in 32 bits, and nothing near it is a line.
ByteString byte_string(const char* call, const std::string& name, std::string_view bytes) {
    refuse_zero_byte(call, name, bytes);
    if (bytes.size() > UINT32_MAX)
        refuse(call, name + " is " + std::to_string(bytes.size()) + " bytes: a Windows command line holds at most " +
                         std::to_string(longest_command_line));
    return {bytes.data(), static_cast<std::uint32_t>(bytes.size())};
}

// bytes as the NUL-terminated text of a command line named name; refused when they hold a 0 byte or
// are more than a command line holds.
std::string line_text(const char* call, const char* name, std::string_view bytes) {
    refuse_zero_byte(call, name, bytes);
    if (bytes.size() > longest_command_line)
        refuse(call, std::string(name) + " is " + std::to_string(bytes.size()) +
                         " bytes: a Windows command line holds at most " + std::to_string(longest_command_line));
    return std::string(bytes);
}

// What a call walks: the rule set, its lead bytes, and the text (for the console rules, module_name or
// argcon's own path in place of an empty line).
struct Walked {
    RuleSet rules;
    platform::LeadByteFlags lead;
    std::string line;
    std::string module_name;

    const char* text() const { return rules == kind_console_rules ? split_text(line.c_str(), module_name.c_str()) : line.c_str(); }
};

Walked walked(const char* call, std::string_view line, const Options& options) {
    const RuleSet rules = rule_set(call, options);
    const platform::LeadByteFlags lead = lead_bytes(call, options);
    std::string text = line_text(call, "line", line);
    std::string module_name =
        options.module_name.empty() ? std::string(argcon_program_path) : line_text(call, "module_name", options.module_name);
    return {rules, lead, std::move(text), std::move(module_name)};
}

// Room for the walks, as malloc aligns it.
std::unique_ptr<std::max_align_t[]> room_of(std::size_t bytes) {
    return std::make_unique<std::max_align_t[]>(bytes / sizeof(std::max_align_t) + 1);
}

std::vector<std::string> elements_of(const ArgumentList& list) {
    return std::vector<std::string>(list.elements, list.elements + list.count);
}

}  // namespace

std::vector<std::string> split(std::string_view line, const Options& options) {
    const Walked walk = walked("orvanel::split", line, options);
    const char* text = walk.text();
    const auto room = room_of(split_room(text));
    return elements_of(split_by(walk.rules, text, walk.lead.flags, room.get()));
}

Quoted quote(const std::vector<std::string>& arguments, const Options& options) {
    constexpr char call[] = "orvanel::quote";
    const RuleSet rules = rule_set(call, options);
    const platform::LeadByteFlags lead = lead_bytes(call, options);
    const bool console = rules == kind_console_rules;
    const std::string_view default_path = console ? argcon_program_path : argbox_program_path;
    const ByteString path =
        byte_string(call, "module_name", options.module_name.empty() ? default_path : std::string_view(options.module_name));
    std::vector<ByteString> list;
    list.reserve(arguments.size());
    for (std::size_t index = 0; index < arguments.size(); ++index)
        list.push_back(byte_string(call, "arguments[" + std::to_string(index) + "]", arguments[index]));
    const QuoteList quoted{path, list.data(), static_cast<std::uint32_t>(list.size()), lead.flags};
    const auto quote_by = console ? quote_console : quote_dialog;
    const QuoteResult measured = quote_by(quoted, nullptr);
    if (measured.reason != nullptr) return {false, {}, measured.element, measured.reason};
    std::string written(measured.length, '\0');
    quote_by(quoted, written.data());
    return {true, std::move(written), 0, {}};
}

Explained explain(std::string_view line, const Options& options) {
    const Walked walk = walked("orvanel::explain", line, options);
    const char* text = walk.text();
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
