// Finds a sound of the freedesktop sound theme in the XDG data directories.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace platform {

// The first of sounds/freedesktop/stereo/<name>.oga, .ogg, .wav that is a file,
// searched in $XDG_DATA_HOME (else ~/.local/share), then in each directory of
// $XDG_DATA_DIRS (else /usr/local/share and /usr/share); nothing when none is.
// The environment is read on every call.
std::optional<std::filesystem::path> FindThemeSound(std::string_view name);

}  // namespace platform
