// The native programs under a limit on their address space, swept from the least limit in which a
// program of their size can start at all: each run ends as the programs' own failure handling says
// (argcon's start-up failure text and 255, argbox's error box and 203) or with the normal result,
// never by a signal (an abort, a segmentation fault) or any other way.
#include <gtest/gtest.h>

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/console_text.h"
#include "tests/e2e/process_runner.h"
#include "tests/e2e/made_locale.h"

#if defined(ORVANEL_SANITIZED_PROGRAMS)
#define SKIP_WHEN_SANITIZED() GTEST_SKIP() << "the sanitizers reserve more address space than any limit leaves"
#define LEAST_STATIC_PROGRAM_PATH ""
#else
#define SKIP_WHEN_SANITIZED() (void)0
#endif

namespace {

constexpr std::size_t page = 4096;

// The address space that the loadable segments of the program at path take, in whole pages.
std::size_t mapped_size(const char* path) {
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    Elf64_Ehdr header{};
    std::size_t size = 0;
    if (file >= 0 && pread(file, &header, sizeof header, 0) == sizeof header) {
        for (int i = 0; i < header.e_phnum; ++i) {
            Elf64_Phdr segment{};
            if (pread(file, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment)) !=
                sizeof segment)
                break;
            if (segment.p_type != PT_LOAD) continue;
            const std::size_t first = segment.p_vaddr / page * page;
            const std::size_t end = (segment.p_vaddr + segment.p_memsz + page - 1) / page * page;
            size += end - first;
        }
    }
    if (file >= 0) close(file);
    return size;
}

enum class Result { normal, own_failure, other };

struct Line {
    const char* what;
    std::vector<std::string> words;      // after the program's name
    std::vector<std::string> arguments;  // what both programs cut them into
};

// The longest line, 32767 bytes with the six-byte name: one-byte words, or eight long ones.
Line one_byte_words() {
    Line line{"32767 bytes in one-byte words", {}, {}};
    for (int i = 0; i < 16379; ++i) line.words.emplace_back(1, static_cast<char>('a' + i % 26));
    line.words.emplace_back("zz");
    line.arguments = line.words;
    return line;
}

Line long_words() {
    Line line{"32767 bytes in eight long words", {}, {}};
    for (int i = 0; i < 7; ++i) line.words.emplace_back(4094, static_cast<char>('a' + i));
    line.words.emplace_back(32767 - 6 - 7 * 4095 - 1, 'z');
    line.arguments = line.words;
    return line;
}

const std::vector<Line> lines = {{"a short line", {"a", "b", "\"c d\""}, {"a", "b", "c d"}}, one_byte_words(),
                                 long_words()};

std::vector<std::string> argv_of(const char* name, const Line& line) {
    std::vector<std::string> argv = {name};
    argv.insert(argv.end(), line.words.begin(), line.words.end());
    return argv;
}

const std::regex argcon_failure(
    "\r\nruntime error (R6028\r\n- unable to initialize heap|R6027\r\n- not enough space for lowio initialization|"
    "R6008\r\n- not enough space for arguments|R6026\r\n- not enough space for stdio initialization)\r\n");
const std::regex argbox_failure("Runtime error 203 at [0-9A-F]{8}");

struct Case {
    const char* program;
    const char* path;
    bool on_terminal;
    std::vector<std::string> environment = {"LC_ALL=C"};
};

// One run of the case's program on the line under limit, judged.
Result run_once(const Case& c, const Line& line, std::size_t limit, std::string& seen) {
    const std::vector<std::string> argv = argv_of(c.program, line);
    const bool argcon = std::string(c.program) == "argcon";
    std::string text;  // what the program shows in the normal case
    if (argcon) {
        text = e2e::console_text(line.arguments);
    } else {
        for (const std::string& argument : line.arguments) text += argument + " ";
    }
    e2e::Run run{.program = c.path,
                 .argv = argv,
                 .output = c.on_terminal ? e2e::StandardOutput::terminal : e2e::StandardOutput::pipe,
                 .environment = c.environment,
                 .address_space_limit = limit};
    e2e::Outcome outcome;
    if (c.on_terminal) {
        e2e::Terminal terminal(run);
        // The key wait, the box or the error box takes the terminal; a key ends each of them.
        if (terminal.wait_for_raw_input(e2e::Milliseconds{60000})) terminal.send(argcon ? "a" : "\r");
        outcome = terminal.finish(e2e::Milliseconds{60000});
    } else {
        outcome = e2e::run_detached(run, e2e::Milliseconds{120000});
    }
    seen = (outcome.exited ? "status " : "signal ") + std::to_string(outcome.exit_status) + ", " +
           std::to_string(outcome.standard_output.size()) + " bytes out, error text \"" +
           outcome.standard_error.substr(0, 60) + "\"";
    if (!outcome.exited) return Result::other;
    const std::string& out = outcome.standard_output;
    if (argcon) {
        const int key_status = c.on_terminal ? 'a' : 255;
        const std::string expected = c.on_terminal ? e2e::with_crlf(text) : text;
        if (outcome.exit_status == key_status && out == expected && outcome.standard_error.empty())
            return Result::normal;
        if (outcome.exit_status == 255 && out.empty() && std::regex_match(outcome.standard_error, argcon_failure))
            return Result::own_failure;
        return Result::other;
    }
    if (!outcome.standard_error.empty()) return Result::other;
    if (c.on_terminal) {
        // The box's own drawing is tested elsewhere; here it is enough that the right box came.
        if (outcome.exit_status == 0 && out.find("Orvanel.") != std::string::npos) return Result::normal;
        if (outcome.exit_status == 203 && std::regex_search(out, argbox_failure)) return Result::own_failure;
        return Result::other;
    }
    if (outcome.exit_status == 0 && out == "Orvanel.\n" + text + "\n") return Result::normal;
    if (outcome.exit_status == 203 && std::regex_match(out, std::regex("Error\nRuntime error 203 at [0-9A-F]{8}\n")))
        return Result::own_failure;
    return Result::other;
}

// The least limit, in whole pages, in which the least static program starts with this argv every
// time: the randomised layout of a process moves its need by a page or two from one start to the
// next, so each limit is tried eight times.
std::size_t least_start(const std::vector<std::string>& argv) {
    const auto starts_every_time = [&](std::size_t limit) {
        for (int attempt = 0; attempt < 8; ++attempt) {
            const e2e::Outcome outcome = e2e::run_detached({.program = LEAST_STATIC_PROGRAM_PATH,
                                                            .argv = argv,
                                                            .output = e2e::StandardOutput::pipe,
                                                            .environment = {"LC_ALL=C"},
                                                            .address_space_limit = limit});
            if (!outcome.exited || outcome.exit_status != 0) return false;
        }
        return true;
    };
    std::size_t low = 0;                   // too little
    std::size_t high = 256 * 1024 * 1024;  // enough
    while (high - low > page) {
        const std::size_t middle = (low + high) / 2 / page * page;
        (starts_every_time(middle) ? high : low) = middle;
    }
    return high;
}

// Room for that randomness on top of the floor.
constexpr std::size_t layout_margin = 2 * page;

void sweep(const Case& c, const std::vector<Line>& swept = lines) {
    const std::size_t size_above_least = mapped_size(c.path) - mapped_size(LEAST_STATIC_PROGRAM_PATH);
    for (const Line& line : swept) {
        SCOPED_TRACE(std::string(c.program) + (c.on_terminal ? " on a terminal, " : " without a terminal, ") + line.what);
        // A program larger than the least one needs that much more to start at all.
        const std::size_t floor = least_start(argv_of(c.program, line)) + size_above_least + layout_margin;
        std::map<Result, int> counts;
        std::vector<std::string> others;
        std::size_t first_normal = 0;
        int normal_in_a_row = 0;
        // Every page at first, then ever wider steps, until the normal result has come three times
        // in a row.
        for (std::size_t limit = floor; normal_in_a_row < 3; limit += std::max(page, (limit - floor) / 16 / page * page)) {
            ASSERT_LT(limit, floor + 512 * 1024 * 1024) << "never the normal result";
            std::string seen;
            const Result result = run_once(c, line, limit, seen);
            ++counts[result];
            if (result == Result::other)
                others.push_back("limit " + std::to_string(limit) + " (" + std::to_string(limit - floor) +
                                 " above the floor): " + seen);
            normal_in_a_row = result == Result::normal ? normal_in_a_row + 1 : 0;
            if (result == Result::normal && first_normal == 0) first_normal = limit;
        }
        std::cout << c.program << (c.on_terminal ? " on a terminal, " : ", ") << line.what << ": floor " << floor
                  << ", own failure " << counts[Result::own_failure] << " times, normal from " << first_normal << " ("
                  << (first_normal - floor) / 1024 << " KiB above), other " << counts[Result::other] << "\n";
        EXPECT_TRUE(others.empty()) << others.size() << " runs ended otherwise, the first of them:\n"
                                    << others.front() << (others.size() > 1 ? "\n" + others[1] : "")
                                    << "\nthe last: " << others.back();
    }
}

TEST(LowMemory, ArgconWithoutATerminal) {
    SKIP_WHEN_SANITIZED();
    sweep({"argcon", ARGCON_PATH, false});
}

TEST(LowMemory, ArgboxWithoutATerminal) {
    SKIP_WHEN_SANITIZED();
    sweep({"argbox", ARGBOX_PATH, false});
}

TEST(LowMemory, ArgconOnATerminal) {
    SKIP_WHEN_SANITIZED();
    sweep({"argcon", ARGCON_PATH, true});
}

TEST(LowMemory, ArgboxOnATerminal) {
    SKIP_WHEN_SANITIZED();
    sweep({"argbox", ARGBOX_PATH, true});
}

// Under a double-byte locale, whether its name gives the code set or the locale must be loaded to
// tell it, every run splits by the locale's code page (after the lead byte 0x95 of 932 the quote is
// part of the character) or ends as the programs' failure handling says: never by another code page,
// which would take the quote for one.
TEST(LowMemory, ADoubleByteLocaleSplitsByItsCodePageOrFails) {
    SKIP_WHEN_SANITIZED();
    ASSERT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "ja_JP", "SHIFT_JIS")) << e2e::localedef_missing;
    ASSERT_TRUE(e2e::make_locale(e2e::own_locale_folder(), "ja_JP", "SHIFT_JIS", "japanese_made"))
        << e2e::localedef_missing;
    const std::vector<Line> lead_byte = {{"a lead byte before a quote", {"\x95\"x", "y"}, {"\x95\"x", "y"}}};
    for (const std::string& locale : {e2e::locale_name("ja_JP", "SHIFT_JIS"), std::string("japanese_made")}) {
        const std::vector<std::string> environment = {"LOCPATH=" + e2e::own_locale_folder().string(),
                                                      "LC_ALL=" + locale};
        SCOPED_TRACE(locale);
        sweep({"argcon", ARGCON_PATH, false, environment}, lead_byte);
        sweep({"argbox", ARGBOX_PATH, false, environment}, lead_byte);
    }
}

}  // namespace
