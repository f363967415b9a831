// The case files of the Wine tests, read by the Win32 driver and by the native program that records
// what the native build writes for the same lines.
//
// One case per line, fields separated by spaces; '#' starts a comment line:
//   NAME PROGRAM OUTPUT KEY STATUS LINE [EXPECT]
// PROGRAM  argcon, argbox, or argcon_spaced (a copy of argcon.exe in a folder whose name holds spaces)
// OUTPUT   argcon's standard output: console, file, pipe, none (null handle), invalid
//          (INVALID_HANDLE_VALUE), detached (no console at all, standard output a file); "-" for argbox
// KEY      the key-down record written once the child waits, as hex CHARACTER.SCAN.FLAGS; "-" for none
// STATUS   the exit status, decimal
// LINE     the exact command line as bytes (below), or "empty" for the empty command line
// EXPECT   what the child shows, when the native build cannot tell: "args=" and the arguments as bytes
//          separated by commas ("args=none" for none) for argcon, "text=" and bytes for argbox
// A line "acp N" makes every case expect the ANSI code page N.
//
// Bytes are pieces joined by '+': two hex digits per byte ("41fe"), or 'text' for printable bytes other
// than the space and the single quote (and the comma in argument lists); a piece followed by *N stands
// for N copies of it ("616220*3" is "ab ab ab ").
#pragma once

#include <cctype>
#include <cstdint>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace wine_cases {

struct KeyRecord {
    std::uint8_t character;
    std::uint16_t scan_code;
    std::uint32_t flags;
};

struct Case {
    std::string name;
    std::string program;
    std::string output;
    std::optional<KeyRecord> key;
    std::uint32_t status = 0;
    bool empty_line = false;
    std::string line;
    std::optional<std::vector<std::string>> expected_arguments;
    std::optional<std::string> expected_text;
};

struct CaseFile {
    std::uint32_t code_page = 0;   // 0: not checked
    std::vector<Case> cases;
};

inline std::string decode_bytes(const std::string& field) {
    std::string bytes;
    std::size_t at = 0;
    while (at < field.size()) {
        std::string piece;
        if (field[at] == '\'') {
            const std::size_t end = field.find('\'', at + 1);
            if (end == std::string::npos) throw std::runtime_error("unclosed text in " + field);
            piece = field.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            while (at < field.size() && std::isxdigit(static_cast<unsigned char>(field[at]))) {
                if (at + 1 >= field.size() || !std::isxdigit(static_cast<unsigned char>(field[at + 1])))
                    throw std::runtime_error("odd hex digits in " + field);
                piece += static_cast<char>(std::stoi(field.substr(at, 2), nullptr, 16));
                at += 2;
            }
            if (piece.empty()) throw std::runtime_error("bad bytes " + field);
        }
        std::size_t copies = 1;
        if (at < field.size() && field[at] == '*') {
            std::size_t digits = 0;
            copies = std::stoul(field.substr(at + 1), &digits);
            at += 1 + digits;
        }
        for (std::size_t i = 0; i < copies; ++i) bytes += piece;
        if (at < field.size() && field[at++] != '+') throw std::runtime_error("expected + in " + field);
    }
    if (bytes.find('\0') != std::string::npos) throw std::runtime_error("NUL byte in " + field);
    return bytes;
}

inline std::vector<std::string> decode_list(const std::string& field) {
    std::vector<std::string> items;
    if (field == "none") return items;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = field.find(',', start);
        const std::string piece = field.substr(start, comma == std::string::npos ? comma : comma - start);
        items.push_back(piece.empty() ? std::string() : decode_bytes(piece));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

inline KeyRecord decode_key(const std::string& field) {
    std::istringstream parts(field);
    std::string character, scan_code, flags;
    if (!std::getline(parts, character, '.') || !std::getline(parts, scan_code, '.') ||
        !std::getline(parts, flags))
        throw std::runtime_error("bad key " + field);
    return {static_cast<std::uint8_t>(std::stoul(character, nullptr, 16)),
            static_cast<std::uint16_t>(std::stoul(scan_code, nullptr, 16)),
            static_cast<std::uint32_t>(std::stoul(flags, nullptr, 16))};
}

inline CaseFile read_cases(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot read " + path);
    CaseFile file;
    std::string text;
    while (std::getline(in, text)) {
        std::istringstream fields(text);
        std::vector<std::string> f;
        for (std::string field; fields >> field;) f.push_back(field);
        if (f.empty() || f[0][0] == '#') continue;
        if (f[0] == "acp" && f.size() == 2) {
            file.code_page = static_cast<std::uint32_t>(std::stoul(f[1]));
            continue;
        }
        if (f.size() != 6 && f.size() != 7) throw std::runtime_error("bad case: " + text);
        Case c;
        c.name = f[0];
        c.program = f[1];
        c.output = f[2];
        if (f[3] != "-") c.key = decode_key(f[3]);
        c.status = static_cast<std::uint32_t>(std::stoul(f[4]));
        c.empty_line = f[5] == "empty";
        if (!c.empty_line) c.line = decode_bytes(f[5]);
        if (f.size() == 7) {
            if (f[6].rfind("args=", 0) == 0)
                c.expected_arguments = decode_list(f[6].substr(5));
            else if (f[6].rfind("text=", 0) == 0)
                c.expected_text = decode_bytes(f[6].substr(5));
            else
                throw std::runtime_error("bad expectation: " + text);
        }
        file.cases.push_back(c);
    }
    return file;
}

// What the native build is run for: a case whose outcome no expectation in the file gives.
inline bool needs_native_output(const Case& c) {
    return !c.empty_line && !c.expected_arguments && !c.expected_text;
}

}  // namespace wine_cases
