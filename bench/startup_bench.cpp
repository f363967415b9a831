// Whole-process cost of the native argcon and argbox, start to exit, beside /bin/true in the same run.
// Each is started in a session of its own (no controlling terminal, so argcon's key wait ends at once
// and argbox writes its caption and text instead of drawing a box), with standard input on /dev/null
// and standard output on a pipe that is drained to its end: /dev/null would be a character device,
// which argcon writes to as a console.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

// Starts program with argv in a new session, reads its standard output to the end and waits for it;
// its exit status, or -1 when it could not be started or did not exit normally.
int spawn_and_wait(const char* program, std::vector<std::string> argv) {
    std::vector<char*> words;
    for (std::string& word : argv) words.push_back(word.data());
    words.push_back(nullptr);

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);

    pid_t child = 0;
    const int started = posix_spawn(&child, program, &actions, &attributes, words.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    char chunk[4096];
    while (started == 0 && read(output[0], chunk, sizeof chunk) > 0) {
    }
    close(output[0]);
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

// argbox without a terminal: the caption and the three parameters joined, then 0.
void argbox_three_parameters(benchmark::State& state) {
    run_starts(state, ARGBOX_PATH, {"argbox", "red", "\"blue sky\"", "a\\\"b"}, 0);
}

void bin_true(benchmark::State& state) { run_starts(state, "/bin/true", {"true"}, 0); }

BENCHMARK(bin_true)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(argcon_three_arguments)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(argbox_three_parameters)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
