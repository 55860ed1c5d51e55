// Where the program's modules are and how one is opened. A module is looked
// for in one place only, told by where the program itself lies, never through
// the library search path: a program in a folder named as the installed
// program's (bin) takes its modules from the installed layout's module folder
// (lib/timbrola beside bin); any other is in a build tree and takes them from
// beside itself.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

// The folder of the running program, every link in it resolved; empty when
// it can't be told.
std::filesystem::path ProgramDirectory();

// The one folder the modules of a program in programDirectory are looked for
// in; empty when programDirectory is not an absolute path.
std::filesystem::path ModuleFolder(const std::filesystem::path& programDirectory);

// The module file's path when anything lies under its name in the module
// folder (a link is not followed); empty when nothing does.
std::filesystem::path FindModule(const std::filesystem::path& programDirectory, const std::string& fileName);

// "NAME is missing: looked for PATH", for a module that is not there.
std::string MissingModuleMessage(const std::filesystem::path& programDirectory, const std::string& fileName);

// The entry record of a module, opened and kept for the rest of the run
// (its code may be running until the process ends).
struct ModuleEntry {
    const void* record = nullptr;  // nullptr on failure
    std::string error;             // why it failed, for a person to read
};

// Opens the module (its own symbols bound now, as timbrola_bind_at_load links
// it) and looks up its entry record.
// Only a regular file that neither another user nor a stranger can have put
// there or changed is loaded: it and every folder above it are owned by root
// or the user and writable by their owner only, save a sticky folder (as /tmp
// is) directly above a folder that is safe in its turn. Anything else is
// refused with the file or folder that is unsafe and why.
ModuleEntry OpenModule(const std::filesystem::path& programDirectory, const std::string& fileName,
                       const char* entryName);

}  // namespace platform
