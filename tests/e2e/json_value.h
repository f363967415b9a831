// A reader of JSON text, as much of it as the tests read back from the programs: objects, arrays,
// strings (with \" \\ \/ \b \f \n \r \t and \u escapes of one byte's value), integers, true, false
// and null. Text that is no JSON throws std::runtime_error, which fails the test that reads it.
#pragma once

#include <cstddef>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace json {

// Turns JSON text into a tree of values by recursive descent. parse starts a Reader at offset 0,
// and read_value picks a branch by the next character, calling itself for array items and object
// members. The helpers share one Reader and move its offset forward only, so there is no
// backtracking. In a Value that was read, kind tells which of the other fields was filled; the
// rest keep their defaults.
struct Value {
    enum Kind { kind_null, kind_boolean, kind_number, kind_string, kind_array, kind_object };
    Kind kind = kind_null;
    bool boolean = false;
    long long number = 0;
    std::string string;
    std::vector<Value> items;
    std::map<std::string, Value> members;

    // The member named key of an object; throws when there is none.
    const Value& operator[](const std::string& key) const {
        const auto found = members.find(key);
        if (kind != kind_object || found == members.end()) throw std::runtime_error("no member " + key);
        return found->second;
    }
};

namespace reading {

struct Reader {
    // A reference, not a copy: the text must outlive the Reader.
    const std::string& text;
    // Offset of the next unread byte; it never passes text.size(), which take_word's compare needs
    // in order not to throw.
    std::size_t at;
};

[[noreturn]] inline void fail(const Reader& reader, const char* what) {
    throw std::runtime_error(std::string("no JSON at byte ") + std::to_string(reader.at) + ": " + what);
}

inline void skip_space(Reader& reader) {
    while (reader.at < reader.text.size() && std::string(" \t\r\n").find(reader.text[reader.at]) != std::string::npos)
        ++reader.at;
}

// Skips white space even when it then returns false, so a failed take can still move the offset,
// but never past a character that matters.
inline bool take(Reader& reader, char expected) {
    skip_space(reader);
    if (reader.at < reader.text.size() && reader.text[reader.at] == expected) {
        ++reader.at;
        return true;
    }
    return false;
}

inline void expect(Reader& reader, char expected) {
    if (!take(reader, expected)) fail(reader, "a delimiter is missing");
}

// Matches a prefix only: "truex" is taken as true, and the x left over then fails in the caller,
// which wants a delimiter or the end of the text.
inline bool take_word(Reader& reader, const std::string& word) {
    skip_space(reader);
    if (reader.text.compare(reader.at, word.size(), word) != 0) return false;
    reader.at += word.size();
    return true;
}

inline std::string read_string(Reader& reader) {
    expect(reader, '"');
    std::string bytes;
    while (true) {
        if (reader.at >= reader.text.size()) fail(reader, "an unterminated string");
        const char byte = reader.text[reader.at++];
        if (byte == '"') return bytes;
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and
        // count as control bytes.
        if (static_cast<unsigned char>(byte) < 0x20) fail(reader, "a control byte in a string");
        if (byte != '\\') {
            bytes += byte;
            continue;
        }
        if (reader.at >= reader.text.size()) fail(reader, "an escape cut short");
        const char escape = reader.text[reader.at++];
        // The two strings run in parallel: n is at index 5 of simple, and index 5 of meant is the
        // line feed.
        const std::string simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
        if (simple.find(escape) != std::string::npos) {
            bytes += meant[simple.find(escape)];
        } else if (escape == 'u' && reader.at + 4 <= reader.text.size()) {
            const unsigned long value = std::stoul(reader.text.substr(reader.at, 4), nullptr, 16);
            if (value > 0xFF) fail(reader, "a \\u escape beyond one byte");
            bytes += static_cast<char>(value);
            reader.at += 4;
        } else {
            fail(reader, "an unknown escape");
        }
    }
}

inline Value read_value(Reader& reader) {
    skip_space(reader);
    Value value;
    if (take(reader, '{')) {
        value.kind = Value::kind_object;
        if (take(reader, '}')) return value;
        do {
            skip_space(reader);
            const std::string key = read_string(reader);
            expect(reader, ':');
            // emplace leaves an existing key alone and returns false in second, which is how a
            // repeated name is noticed.
            if (!value.members.emplace(key, read_value(reader)).second) fail(reader, "a member named twice");
        } while (take(reader, ','));
        expect(reader, '}');
    } else if (take(reader, '[')) {
        value.kind = Value::kind_array;
        if (take(reader, ']')) return value;
        // At least one item must follow here, and one after each comma, so "[1,]" fails with "no
        // value" at the bracket.
        do value.items.push_back(read_value(reader));
        while (take(reader, ','));
        expect(reader, ']');
    } else if (reader.at < reader.text.size() && reader.text[reader.at] == '"') {
        // Only looks at the quote, since read_string consumes it itself.
        value.kind = Value::kind_string;
        value.string = read_string(reader);
    } else if (take_word(reader, "true")) {
        value.kind = Value::kind_boolean;
        value.boolean = true;
    } else if (take_word(reader, "false")) {
        value.kind = Value::kind_boolean;
    } else if (take_word(reader, "null")) {
        value.kind = Value::kind_null;
    } else {
        std::size_t end = reader.at + (reader.at < reader.text.size() && reader.text[reader.at] == '-' ? 1 : 0);
        while (end < reader.text.size() && reader.text[end] >= '0' && reader.text[end] <= '9') ++end;
        // The first test covers no characters at all and also keeps end - 1 from wrapping below
        // zero; the second covers a lone minus sign. For "1.5" the number ends at the point, which
        // the caller then rejects.
        if (end == reader.at || reader.text[end - 1] == '-') fail(reader, "no value");
        value.kind = Value::kind_number;
        value.number = std::stoll(reader.text.substr(reader.at, end - reader.at));
        reader.at = end;
    }
    return value;
}

}  // namespace reading

// The one value that text holds, with nothing but white space around it.
inline Value parse(const std::string& text) {
    reading::Reader reader{text, 0};
    Value value = reading::read_value(reader);
    reading::skip_space(reader);
    if (reader.at != text.size()) reading::fail(reader, "more after the value");
    return value;
}

}  // namespace json
