// Locales that the machine need not have installed, made with localedef in a folder of the test's own
// and chosen by LOCPATH and LC_ALL.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The name of the locale made from source (ja_JP) and charmap (SHIFT_JIS): ja_JP.SHIFT_JIS.
inline std::string locale_name(const std::string& source, const std::string& charmap) {
    return source + "." + charmap;
}

// Makes that locale in folder, under name when one is given, unless it is there already; false when
// localedef cannot.
inline bool make_locale(const std::filesystem::path& folder, const std::string& source, const std::string& charmap,
                        const std::string& name = {}) {
    const std::filesystem::path path = folder / (name.empty() ? locale_name(source, charmap) : name);
    if (std::filesystem::exists(path / "LC_CTYPE")) return true;
    const std::string command =
        "localedef --no-warnings=ascii -f " + charmap + " -i " + source + " '" + path.string() + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The environment that selects a locale made in folder.
inline std::vector<std::string> made_locale_environment(const std::filesystem::path& folder, const std::string& source,
                                                        const std::string& charmap) {
    return {"LOCPATH=" + folder.string(), "LC_ALL=" + locale_name(source, charmap)};
}

// A folder for made locales that the test process owns and removes when it ends; the processes it
// starts again for death tests find it through the environment and share it.
inline const std::filesystem::path& own_locale_folder() {
    struct Folder {
        std::filesystem::path path;
        bool owned = false;
        Folder() {
            if (const char* inherited = std::getenv("ORVANEL_TEST_LOCALES")) {
                path = inherited;
                return;
            }
            path = std::filesystem::temp_directory_path() / ("orvanel-test-locales-" + std::to_string(getpid()));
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

// What a test that cannot make its locales says.
inline constexpr const char* localedef_missing = "localedef could not make the locales; install them with: "
                                                 "apt-get install -y locales";

}  // namespace e2e
