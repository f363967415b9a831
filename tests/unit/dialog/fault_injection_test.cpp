// argbox with every allocation of a run failing in turn, on the test double: each such run shows the
// error box and nothing else, ends with 203 at once, and asks nothing more of the platform.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog/argbox.h"
#include "platform/double/platform_double.h"
#include "tests/runtime_error_text.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

using platform_double::process;
using platform_double::window;

// Lines whose runs reach every kind of allocation: the first block of a text, the resizing of a
// parameter text to another length, and the growth of the message text.
std::string growing_parameters(int count) {
    std::string line = "prog";
    for (int i = 0; i < count; ++i) {
        line += ' ';
        line.append(static_cast<std::size_t>(i % 9 + 1), static_cast<char>('a' + i % 26));
    }
    return line;
}

// The longest line Windows allows, 32767 bytes, in eight long parameters.
std::string longest_line() {
    std::string line = "prog";
    while (line.size() < 32767) {
        line += " \"";
        line.append(4000, 'q');
        line += " x\"";
    }
    line.resize(32767);
    return line;
}

const std::string lines[] = {
    "prog",
    "prog a",
    "\"C:\\my prog.exe\" \"a b\" c\"\"d \x01 e",
    growing_parameters(40),
    longest_line(),
};

struct Outcome {
    std::uint32_t status = 0;
    long allocations = 0;
    std::vector<std::string> calls;
};

Outcome run(const std::string& line, long failing_allocation) {
    platform_double::reset();
    release_text(message_text);
    release_text(parameter_text);
    process.command_line = line;
    if (failing_allocation >= 0) process.failing_allocations = {failing_allocation};
    Outcome result;
    try {
#if defined(__SANITIZE_ADDRESS__)
        // The double's ExitProcess unwinds instead of ending the process, so a text on the stack of
        // a call cut short is left behind, where a real process would have ended; not a leak.
        if (failing_allocation >= 0) __lsan_disable();
#endif
        argbox_main();
        ADD_FAILURE() << "argbox_main returned";
    } catch (const platform_double::ProcessExit& exit) {
        result.status = exit.status;
    }
#if defined(__SANITIZE_ADDRESS__)
    if (failing_allocation >= 0) __lsan_enable();
#endif
    result.allocations = process.allocations;
    result.calls = platform_double::calls;
    return result;
}

class DialogFaultInjection : public testing::Test {
protected:
    void TearDown() override {
        release_text(message_text);
        release_text(parameter_text);
    }
};

TEST_F(DialogFaultInjection, EveryAllocationFailingInTurnShowsOnlyTheErrorBox) {
    bool resized = false;
    for (const std::string& line : lines) {
        SCOPED_TRACE("line of " + std::to_string(line.size()) + " bytes");
        const Outcome clean = run(line, -1);
        ASSERT_EQ(clean.status, 0u);
        ASSERT_EQ(window.boxes.size(), 1u);
        ASSERT_EQ(window.boxes[0].caption, "Orvanel.");
        for (const std::string& call : clean.calls) resized |= call == "HeapReAlloc";

        for (long failing = 0; failing < clean.allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
            const Outcome broken = run(line, failing);
            EXPECT_EQ(broken.status, 203u);
            EXPECT_EQ(process.exit_statuses, std::vector<std::uint32_t>{203});
            ASSERT_EQ(window.boxes.size(), 1u);
            EXPECT_TRUE(is_runtime_error_203(window.boxes[0].text)) << window.boxes[0].text;
            EXPECT_EQ(window.boxes[0].caption, "Error");
            EXPECT_EQ(window.boxes[0].style, 0u);
            EXPECT_EQ(window.boxes[0].owner, 0);
            // The failure ends the process at once: after the allocation that failed, only the box
            // and the end.
            EXPECT_EQ(broken.allocations, failing + 1);
            std::vector<std::string> after;
            for (auto call = broken.calls.rbegin(); call != broken.calls.rend(); ++call) {
                if (*call == "HeapAlloc" || *call == "HeapReAlloc") break;
                if (*call != "GetProcessHeap") after.insert(after.begin(), *call);
            }
            EXPECT_EQ(after, (std::vector<std::string>{"MessageBoxA", "ExitProcess"}));
        }
    }
    EXPECT_TRUE(resized) << "no line reached the resizing of a text";
}

}  // namespace
