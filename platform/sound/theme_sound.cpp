// The XDG search order, with relative and empty entries ignored as the XDG
// base directory rules ask.
#include "platform/sound/theme_sound.h"

#include "platform/separated_list.h"

#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace platform {
namespace {

// The order is the search priority: the user's own directory first, then the system ones as
// listed.
std::vector<std::filesystem::path> DataDirectories() {
    std::vector<std::filesystem::path> directories;
    const auto addIfAbsolute = [&directories](std::string_view entry) {
        const std::filesystem::path directory(entry);
        if (directory.is_absolute()) directories.push_back(directory);
    };

    const char* dataHome = std::getenv("XDG_DATA_HOME");
    // A relative value counts as unset, so HOME is used instead.
    if (dataHome && std::filesystem::path(dataHome).is_absolute()) {
        directories.emplace_back(dataHome);
    } else if (const char* home = std::getenv("HOME")) {
        addIfAbsolute(std::string(home) + "/.local/share");
    }

    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    // The defaults replace only an unset or empty variable; a list of nothing but relative entries
    // adds no directory.
    for (const std::string& entry : SplitList(dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share", ':'))
        addIfAbsolute(entry);
    return directories;
}

}  // namespace

std::optional<std::filesystem::path> FindThemeSound(std::string_view name) {
    for (const std::filesystem::path& directory : DataDirectories()) {
        // Directory outranks extension: a .wav in the user's directory wins over an .oga in
        // /usr/share.
        for (const char* extension : {".oga", ".ogg", ".wav"}) {
            std::filesystem::path candidate = directory / "sounds" / "freedesktop" / "stereo" / name;
            // Appended rather than replaced, so a dot within the name survives.
            candidate += extension;
            std::error_code error;
            // With the error code, a candidate that can't be examined is passed over instead of
            // throwing.
            if (std::filesystem::is_regular_file(candidate, error)) return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace platform
