// argcon from its entry with faults injected through the test double: every allocation failing in
// turn, and every write to standard output failing or coming up short in turn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/argcon.h"
#include "console/console_args.h"
#include "console/key_wait.h"
#include "console/output_channel.h"
#include "platform/double/platform_double.h"
#include "tests/subsequence.h"

namespace {

using platform_double::output;
using platform_double::process;

struct Scenario {
    std::string command_line;
    std::uint32_t output_type;
};

struct Faults {
    std::vector<long> failing_allocations;
    long fail_allocations_from = -1;
    std::vector<long> failing_writes;
    std::vector<long> short_writes;
};

Faults allocation_failing(long number) {
    Faults faults;
    faults.failing_allocations = {number};
    return faults;
}

Faults allocations_failing_from(long number) {
    Faults faults;
    faults.fail_allocations_from = number;
    return faults;
}

// What a run left behind, as the user and the console would see it.
struct Outcome {
    std::uint32_t status = 0;
    long allocations = 0;
    std::vector<std::string> output_writes;   // bytes passed to WriteFile for standard output
    std::string delivered;                    // what reached standard output
    std::vector<std::string> error_writes;    // bytes passed to WriteFile for standard error
    std::size_t console_opens = 0;
    std::vector<std::uint32_t> console_modes;
    std::uint32_t console_reads = 0;
    std::uint32_t console_closes = 0;
};

constexpr char key = 'k';

// Gives back what the last run kept and puts every process-wide value back to its start.
void reset_process() {
    for (void* block : {static_cast<void*>(standard_output.buffer), static_cast<void*>(handle_table),
                        static_cast<void*>(stream_table), static_cast<void*>(argument_list.elements)})
        platform::HeapFree(platform_double::private_heap, block);
    standard_output = OutputChannel{platform::INVALID_HANDLE_VALUE, kind_missing, nullptr, 0, false};
    handle_table = nullptr;
    stream_table = nullptr;
    argument_list = ArgumentList{0, nullptr};
    lead_byte_table_filled = false;
    pending_byte = -1;
    console_input = console_input_not_opened;
    platform_double::reset();
}

Outcome run(const Scenario& scenario, const Faults& faults = {}) {
    reset_process();
    process.command_line = scenario.command_line;
    output.file_types[platform_double::standard_output] = scenario.output_type;
    platform_double::console_input.input.push_back({true, 1, platform_double::key_down(key, 0x25)});
    process.failing_allocations = faults.failing_allocations;
    process.fail_allocations_from = faults.fail_allocations_from;
    output.failing_writes = faults.failing_writes;
    output.short_writes = faults.short_writes;
    output.short_write_count = 1;

    Outcome outcome;
    try {
        argcon_entry();
        ADD_FAILURE() << "argcon_entry returned";
    } catch (const platform_double::ProcessExit& exit) {
        outcome.status = exit.status;
    }
    outcome.allocations = process.allocations;
    for (const platform_double::Write& write : output.writes) {
        if (write.handle == platform_double::standard_output) outcome.output_writes.push_back(write.bytes);
        if (write.handle == platform_double::standard_error) outcome.error_writes.push_back(write.bytes);
    }
    outcome.delivered = output.delivered(platform_double::standard_output);
    outcome.console_opens = platform_double::console_input.opens.size();
    outcome.console_modes = platform_double::console_input.modes_set;
    outcome.console_reads = platform_double::console_input.reads;
    outcome.console_closes = platform_double::console_input.closes;
    return outcome;
}

// A line of count arguments, some with line feeds, so that the text is longer than the 4096-byte
// buffer and several translation chunks.
std::string long_line(int count) {
    std::string line = "prog";
    for (int i = 0; i < count; ++i) line += " argument-" + std::to_string(i) + (i % 5 == 0 ? "\"\n\"x" : "");
    return line;
}

const Scenario scenarios[] = {
    {"prog one \"two three\"", platform::FILE_TYPE_DISK},
    {"prog one \"two three\"", platform::FILE_TYPE_CHAR},
    {"", platform::FILE_TYPE_PIPE},   // the program's own path is split
    {long_line(400), platform::FILE_TYPE_DISK},
    {long_line(400), platform::FILE_TYPE_PIPE},
    {long_line(400), platform::FILE_TYPE_CHAR},
};

std::string trace(const Scenario& scenario) {
    return "output type " + std::to_string(scenario.output_type) + ", line of " +
           std::to_string(scenario.command_line.size()) + " bytes";
}

// The start-up failure texts in the order of the start-up steps that report them.
const std::string startup_failure_texts[] = {
    "R6027\r\n- not enough space for lowio initialization\r\n",
    "R6008\r\n- not enough space for arguments\r\n",
    "R6026\r\n- not enough space for stdio initialization\r\n",
};

// The start-up step whose text the run wrote, or -1 when it wrote something else.
int startup_step_of(const Outcome& outcome) {
    if (outcome.error_writes.size() != 3 || outcome.error_writes[0] != "\r\n" ||
        outcome.error_writes[1] != "runtime error ")
        return -1;
    const auto found = std::find(std::begin(startup_failure_texts), std::end(startup_failure_texts),
                                 outcome.error_writes[2]);
    return found == std::end(startup_failure_texts) ? -1 : static_cast<int>(found - std::begin(startup_failure_texts));
}

void expect_startup_failure(const Outcome& outcome) {
    EXPECT_EQ(outcome.status, 255u);
    EXPECT_NE(startup_step_of(outcome), -1) << testing::PrintToString(outcome.error_writes);
    EXPECT_TRUE(outcome.output_writes.empty());
    EXPECT_EQ(outcome.console_opens, 0u);
    EXPECT_EQ(outcome.console_closes, 0u);
}

void expect_normal_end(const Outcome& outcome, const Outcome& clean) {
    EXPECT_EQ(outcome.status, static_cast<std::uint32_t>(key));
    EXPECT_EQ(outcome.delivered, clean.delivered);
    EXPECT_TRUE(outcome.error_writes.empty());
    EXPECT_EQ(outcome.console_modes, clean.console_modes);
    EXPECT_EQ(outcome.console_reads, clean.console_reads);
}

class FaultInjection : public testing::Test {
protected:
    void TearDown() override { reset_process(); }
};

// Allocations made during start-up end it with the text of the step they belong to; once start-up is
// done, the only allocation is the output buffer, and doing without it changes nothing the user sees.
TEST_F(FaultInjection, EveryAllocationFailingInTurn) {
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(trace(scenario));
        const Outcome clean = run(scenario);
        ASSERT_EQ(clean.status, static_cast<std::uint32_t>(key));
        ASSERT_TRUE(clean.delivered.ends_with("Press any key to exit."));

        std::vector<int> steps;
        bool started = false;
        for (long failing = 0; failing < clean.allocations; ++failing) {
            SCOPED_TRACE("allocation " + std::to_string(failing) + " fails");
            const Outcome outcome = run(scenario, allocation_failing(failing));
            if (outcome.status == 255u && !started) {
                expect_startup_failure(outcome);
                steps.push_back(startup_step_of(outcome));
                // The process ends at once: nothing more is asked of the heap.
                EXPECT_EQ(outcome.allocations, failing + 1);
            } else {
                started = true;
                expect_normal_end(outcome, clean);
            }
        }
        // Each of the three start-up steps that take memory reports its own text, in start-up order.
        EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end())) << testing::PrintToString(steps);
        for (int step = 0; step < 3; ++step)
            EXPECT_NE(std::find(steps.begin(), steps.end(), step), steps.end()) << "step " << step;
        EXPECT_TRUE(started) << "no run got past start-up";
    }
}

// With no memory at all once start-up is done, the output goes on without the buffer: through the
// small area for a console, a byte at a time for a file or pipe.
TEST_F(FaultInjection, NoMemoryAfterStartupChangesNothingTheUserSees) {
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(trace(scenario));
        const Outcome clean = run(scenario);
        long startup_allocations = 0;
        while (run(scenario, allocation_failing(startup_allocations)).status == 255u) ++startup_allocations;
        for (long from = 0; from < startup_allocations; ++from)
            expect_startup_failure(run(scenario, allocations_failing_from(from)));
        const Outcome outcome = run(scenario, allocations_failing_from(startup_allocations));
        expect_normal_end(outcome, clean);
        EXPECT_GT(outcome.output_writes.size(), clean.output_writes.size());
    }
}

// The start-up failure texts go out whatever becomes of each write to standard error.
TEST_F(FaultInjection, FailedWritesToStandardErrorChangeNothingOfAStartupFailure) {
    const Scenario scenario = scenarios[0];
    const Outcome clean = run(scenario, allocation_failing(0));
    ASSERT_EQ(clean.error_writes.size(), 3u);
    for (long broken = 0; broken < 3; ++broken) {
        for (const bool short_write : {false, true}) {
            SCOPED_TRACE("write " + std::to_string(broken) + (short_write ? " short" : " fails"));
            Faults faults = allocation_failing(0);
            (short_write ? faults.short_writes : faults.failing_writes) = {broken};
            const Outcome outcome = run(scenario, faults);
            EXPECT_EQ(outcome.status, 255u);
            EXPECT_EQ(outcome.error_writes, clean.error_writes);
            EXPECT_TRUE(outcome.output_writes.empty());
        }
    }
}

// A failed or short write loses what it did not deliver, and nothing else changes: the key wait, the
// exit status, the writes before it; nothing is tried again and nothing goes to standard error.
TEST_F(FaultInjection, EveryOutputWriteFailingOrShortInTurn) {
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(trace(scenario));
        const Outcome clean = run(scenario);
        ASSERT_GT(clean.output_writes.size(), 0u);
        std::string clean_bytes;
        for (const std::string& bytes : clean.output_writes) clean_bytes += bytes;
        const long writes = static_cast<long>(clean.output_writes.size());

        for (long broken = 0; broken < writes; ++broken) {
            for (const bool short_write : {false, true}) {
                SCOPED_TRACE("write " + std::to_string(broken) + (short_write ? " short" : " fails"));
                Faults faults;
                (short_write ? faults.short_writes : faults.failing_writes) = {broken};
                const Outcome outcome = run(scenario, faults);

                EXPECT_EQ(outcome.status, static_cast<std::uint32_t>(key));
                EXPECT_EQ(outcome.console_opens, 1u);
                EXPECT_EQ(outcome.console_modes, clean.console_modes);
                EXPECT_EQ(outcome.console_reads, clean.console_reads);
                EXPECT_EQ(outcome.console_closes, 1u);
                EXPECT_TRUE(outcome.error_writes.empty());

                ASSERT_GT(outcome.output_writes.size(), static_cast<std::size_t>(broken));
                EXPECT_TRUE(std::equal(clean.output_writes.begin(), clean.output_writes.begin() + broken + 1,
                                       outcome.output_writes.begin()));
                std::string attempted;
                for (const std::string& bytes : outcome.output_writes) attempted += bytes;
                EXPECT_TRUE(is_subsequence(attempted, clean_bytes)) << "bytes written twice or made up";
                EXPECT_LT(outcome.delivered.size(), clean.delivered.size());
                // On a console every request stands alone: the prompt still reaches the screen.
                if (scenario.output_type == platform::FILE_TYPE_CHAR && broken + 1 < writes) {
                    EXPECT_EQ(outcome.output_writes.back(), clean.output_writes.back());
                }
            }
        }
    }
}

}  // namespace
