// Records what the native programs write for the command line of each case that needs it, into
// OUT_DIR/NAME.out, for the Wine driver to compare with. The native stand-in rebuilds its command line
// as argv[0] and then each further argument after one space, so a line is reproduced exactly by cutting
// it at its first space only. The programs run without a controlling terminal: argcon's key wait then
// ends at once, and argbox writes its caption and text to standard output.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "cases.h"

namespace {

void run_native(const std::string& program, const std::string& line, const std::string& output_path) {
    std::vector<std::string> words;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) {
        words = {line};
    } else {
        words = {line.substr(0, space), line.substr(space + 1)};
    }
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        setsid();
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 126 || WEXITSTATUS(status) == 127)
        throw std::runtime_error("could not run " + program + " for " + output_path);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s CASE_FILE OUT_DIR NATIVE_ARGCON NATIVE_ARGBOX\n", argv[0]);
        return 2;
    }
    try {
        for (const wine_cases::Case& c : wine_cases::read_cases(argv[1]).cases) {
            if (!wine_cases::needs_native_output(c)) continue;
            const std::string program = c.program == "argbox" ? argv[4] : argv[3];
            run_native(program, c.line, std::string(argv[2]) + "/" + c.name + ".out");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
