// Starts a native program on an exact command line given in hexadecimal. The native stand-in rebuilds
// its line as argv[0] and then each further argument after one space, so the line is reproduced by
// cutting it at its first space only; the empty line starts the program with no argv at all.
// The program runs in a session of its own, so that it has no controlling terminal.
// Usage: exec_line PROGRAM HEX_LINE
#include <unistd.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PROGRAM HEX_LINE\n", argv[0]);
        return 126;
    }
    std::string line;
    for (const char* digit = argv[2]; digit[0] != '\0' && digit[1] != '\0'; digit += 2)
        line += static_cast<char>(std::stoi(std::string(digit, 2), nullptr, 16));
    std::string name = line, rest;
    const std::size_t space = line.find(' ');
    if (space != std::string::npos) {
        name = line.substr(0, space);
        rest = line.substr(space + 1);
    }
    char* words[] = {name.data(), space != std::string::npos ? rest.data() : nullptr, nullptr};
    char* no_words[] = {nullptr};
    setsid();
    execv(argv[1], line.empty() ? no_words : words);
    std::perror("execv");
    return 127;
}
