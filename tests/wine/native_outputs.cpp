// Records what the native programs write for the command line of each case that needs it, into
// OUT_DIR/NAME.out, for the Wine driver to compare with. The native stand-in rebuilds its command line
// as argv[0] and then each further argument after one space, so a line is reproduced exactly by cutting
// it at its first space only. The programs run without a controlling terminal: argcon's key wait then
// ends at once, and argbox writes its caption and text to standard output. They run under the locale
// of the case file's code page: the C locale for 1252 (and for a file that names none), C.UTF-8 for
// 65001; the other code pages have no locale here, so their cases give their outcomes themselves.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

// The locale of code_page, or null where there is none.
const char* native_locale(std::uint32_t code_page) {
    if (code_page == 0 || code_page == 1252) return "C";
    if (code_page == 65001) return "C.UTF-8";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s CASE_FILE OUT_DIR NATIVE_ARGCON NATIVE_ARGBOX\n", argv[0]);
        return 2;
    }
    try {
        const wine_cases::CaseFile file = wine_cases::read_cases(argv[1]);
        for (const wine_cases::Case& c : file.cases) {
            if (!wine_cases::needs_native_output(c)) continue;
            const char* locale = native_locale(file.code_page);
            if (locale == nullptr)
                throw std::runtime_error(c.name + " needs its outcome in the case file: no native locale has code page " +
                                         std::to_string(file.code_page));
            setenv("LC_ALL", locale, 1);
            const std::string program = c.program == "argbox" ? argv[4] : argv[3];
            run_native(program, c.line, std::string(argv[2]) + "/" + c.name + ".out");
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
