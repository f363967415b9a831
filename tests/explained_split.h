// An explanation held to the programs' own cut of the same text: what the tests and the fuzz target of
// the explanation share. Runs over the test double of the platform, whose lead bytes and the console's
// lead-byte table use_lead_bytes sets to the same flags.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/argcon.h"
#include "console/console_args.h"
#include "dialog/dialog_params.h"
#include "explain/explain.h"
#include "platform/double/platform_double.h"

using Elements = std::vector<std::string>;

// Both programs step by lead_bytes from now on: argcon's table and the double's CharNextA.
inline void use_lead_bytes(const bool* lead_bytes) {
    for (int byte = 0; byte < 256; ++byte) {
        lead_byte_table[byte] = lead_bytes[byte];
        platform_double::code_page.lead_bytes[byte] = lead_bytes[byte];
    }
    lead_byte_table_filled = true;
}

// The elements argcon cuts text into.
inline Elements argcon_elements(const std::string& text) {
    process_heap = platform_double::private_heap;
    const ArgumentList list = split_command_line(text.c_str());
    Elements elements(list.elements, list.elements + list.count);
    platform::HeapFree(process_heap, list.elements);
    return elements;
}

// The program name and the parameters argbox cuts line into, by next_param as param_count walks it.
inline Elements argbox_elements(const std::string& line) {
    Elements elements;
    Text parameter{};
    std::size_t position = 0;
    do {
        position = next_param(line.c_str(), position, parameter);
        elements.emplace_back(parameter.bytes == nullptr ? "" : std::string(parameter.bytes, parameter.length));
    } while (elements.size() == 1 || !elements.back().empty());
    elements.pop_back();
    release_text(parameter);
    return elements;
}

// The bytes that explanation marks copied into each element, in order; empty when a copied byte
// names no element of the explanation.
inline Elements copied_elements(const Explanation& explanation) {
    Elements copied(static_cast<std::size_t>(explanation.elements.count));
    for (std::uint32_t index = 0; index < explanation.length; ++index) {
        const ByteExplanation& record = explanation.bytes[index];
        if (!record.copied) continue;
        if (record.element < 0 || record.element >= explanation.elements.count) return {};
        copied[static_cast<std::size_t>(record.element)] += explanation.text[index];
    }
    return copied;
}

// The elements explanation cut.
inline Elements explained_elements(const Explanation& explanation) {
    return Elements(explanation.elements.elements, explanation.elements.elements + explanation.elements.count);
}

// An explanation of text by rules in room of its own, stepping by the lead bytes use_lead_bytes set.
struct ExplainedText {
    explicit ExplainedText(RuleSet rules, const std::string& text, const bool* lead_bytes)
        : room(std::malloc(explanation_room(text.c_str()))),
          explanation(rules == kind_console_rules ? explain_console(text.c_str(), lead_bytes, room)
                                                  : explain_dialog(text.c_str(), lead_bytes, room)) {}
    ~ExplainedText() { std::free(room); }
    ExplainedText(const ExplainedText&) = delete;
    ExplainedText& operator=(const ExplainedText&) = delete;

    void* room;
    Explanation explanation;
};
