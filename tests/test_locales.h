// Locales made for the tests with localedef, so that no test relies on the ones the machine has: made
// into a folder of the test process's own (LOCPATH names it), which the processes it starts again
// (death tests) share through the environment, and which the process that made it removes at its end.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace test_locales {

inline const std::string& folder() {
    struct Folder {
        std::string path;
        bool owned = false;
        Folder() {
            const char* inherited = std::getenv("ORVANEL_TEST_LOCALES");
            if (inherited != nullptr) {
                path = inherited;
                return;
            }
            path = (std::filesystem::temp_directory_path() / ("orvanel-test-locales-" + std::to_string(getpid()))).string();
            std::filesystem::create_directories(path);
            setenv("ORVANEL_TEST_LOCALES", path.c_str(), 1);
            owned = true;
        }
        ~Folder() {
            if (owned) std::filesystem::remove_all(path);
        }
    };
    static const Folder made;
    return made.path;
}

// The name of the locale made from the definition source with the character map charmap:
// "source.charmap".
inline std::string name(const std::string& source, const std::string& charmap) { return source + "." + charmap; }

// Makes that locale in folder() under the name given (by default the one above) unless it is there;
// false when localedef could not make it.
inline bool make(const std::string& source, const std::string& charmap, std::string locale = {}) {
    if (locale.empty()) locale = name(source, charmap);
    const std::string path = folder() + "/" + locale;
    if (std::filesystem::exists(path + "/LC_CTYPE")) return true;
    const std::string command =
        "localedef --no-warnings=ascii -f " + charmap + " -i " + source + " '" + path + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// What to install when make fails.
inline constexpr const char* install_hint = "localedef could not make the locales; install them with: "
                                            "apt-get install -y locales";

}  // namespace test_locales
