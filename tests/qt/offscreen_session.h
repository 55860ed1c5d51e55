// What the Qt tests' main sets up for every test in the run.
#pragma once

#include <cstdlib>
#include <filesystem>

// Where SDL's disk driver writes what the audio device plays.
inline std::filesystem::path DiskAudioFile(const std::filesystem::path& session) {
    return session / "device.raw";
}

// The audio device file of this run.
inline std::filesystem::path DiskAudioFile() {
    const char* file = std::getenv("SDL_DISKAUDIOFILE");
    return file ? file : "";
}
