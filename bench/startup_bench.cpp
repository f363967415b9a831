// Whole-process cost of native argcon, start to exit, beside /bin/true in the same run. Both are
// started in a session of their own (no controlling terminal, so argcon's key wait ends at once) with
// standard input and output on /dev/null.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts program with argv in a new session and waits for it; its exit status, or -1 when it could
// not be started or did not exit normally.
int spawn_and_wait(const char* program, std::vector<std::string> argv) {
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t child = 0;
    const int started = posix_spawn(&child, program, &actions, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) return -1;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

void run_starts(benchmark::State& state, const char* program, const std::vector<std::string>& argv,
                int expected_status) {
    for (auto _ : state) {
        if (spawn_and_wait(program, argv) != expected_status) {
            state.SkipWithError("the program did not end with its expected status");
            break;
        }
    }
}

// argcon without a terminal: banner, three argument lines and the prompt, then -1 (255 natively).
void argcon_three_arguments(benchmark::State& state) {
    run_starts(state, ARGCON_PATH, {"argcon", "red", "\"blue sky\"", "a\\\\\"b"}, 255);
}

void bin_true(benchmark::State& state) { run_starts(state, "/bin/true", {"true"}, 0); }

BENCHMARK(bin_true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(argcon_three_arguments)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
