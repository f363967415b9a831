// Locales that the machine need not have installed, made with localedef in a folder of the test's own
// and chosen by LOCPATH and LC_ALL.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// The name of the locale made from source (ja_JP) and charmap (SHIFT_JIS): ja_JP.SHIFT_JIS.
inline std::string locale_name(const std::string& source, const std::string& charmap) {
    return source + "." + charmap;
}

// Makes that locale in folder; false when localedef cannot.
inline bool make_locale(const std::filesystem::path& folder, const std::string& source, const std::string& charmap) {
    const std::string command = "localedef --no-warnings=ascii -f " + charmap + " -i " + source + " " +
                                (folder / locale_name(source, charmap)).string() + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The environment that selects a locale made in folder.
inline std::vector<std::string> made_locale_environment(const std::filesystem::path& folder, const std::string& source,
                                                        const std::string& charmap) {
    return {"LOCPATH=" + folder.string(), "LC_ALL=" + locale_name(source, charmap)};
}

}  // namespace e2e
