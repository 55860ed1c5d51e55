// Where the program's modules are and how one is opened. They are looked for
// relative to the program itself, never through the library search path:
// first in the installed layout's module folder, then beside the program (a
// build tree).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// The folder of the running program.
std::filesystem::path ProgramDirectory();

// The places a module file is looked for, in order.
std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& programDirectory,
                                                    const std::string& fileName);

// The first candidate that exists; empty when none does.
std::filesystem::path FindModule(const std::filesystem::path& programDirectory, const std::string& fileName);

// "NAME is missing: looked for A and B", for a module found nowhere.
std::string MissingModuleMessage(const std::filesystem::path& programDirectory, const std::string& fileName);

// The entry record of a module, opened and kept for the rest of the run
// (its code may be running until the process ends).
struct ModuleEntry {
    const void* record = nullptr;  // nullptr on failure
    std::string error;             // why it failed, for a person to read
};

// Opens the module (all its symbols bound now) and looks up its entry record.
ModuleEntry OpenModule(const std::filesystem::path& programDirectory, const std::string& fileName,
                       const char* entryName);

}  // namespace platform
