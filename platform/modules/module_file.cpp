// A module runs as the user's own code, so only a file that neither others
// nor a stranger can have put there is loaded: owned by root or by the user,
// writable by its owner only. It is checked on the opened file and loaded
// through that same descriptor, so it cannot be swapped in between. dlopen
// binds every symbol now (RTLD_NOW): a module whose libraries or symbols are
// missing fails here, with dlerror's reason, not at its first call.
#include "platform/modules/module_file.h"

#include <dlfcn.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <system_error>

namespace platform {
namespace {

// A descriptor, closed when it goes.
struct Descriptor {
    int value;
    ~Descriptor() {
        if (value >= 0) close(value);
    }
};

bool Trusted(const struct stat& file) {
    return S_ISREG(file.st_mode) && (file.st_uid == 0 || file.st_uid == geteuid()) &&
           (file.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace

std::filesystem::path ProgramDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::vector<std::filesystem::path> ModuleCandidates(const std::filesystem::path& programDirectory,
                                                    const std::string& fileName) {
    return {(programDirectory / TIMBROLA_MODULES_FROM_PROGRAM / fileName).lexically_normal(),
            programDirectory / fileName};
}

std::filesystem::path FindModule(const std::filesystem::path& programDirectory, const std::string& fileName) {
    for (const std::filesystem::path& candidate : ModuleCandidates(programDirectory, fileName)) {
        std::error_code error;
        if (std::filesystem::is_regular_file(candidate, error)) return candidate;
    }
    return {};
}

std::string MissingModuleMessage(const std::filesystem::path& programDirectory, const std::string& fileName) {
    const std::vector<std::filesystem::path> candidates = ModuleCandidates(programDirectory, fileName);
    return fileName + " is missing: looked for " + candidates[0].string() + " and " + candidates[1].string();
}

ModuleEntry OpenModule(const std::filesystem::path& programDirectory, const std::string& fileName,
                       const char* entryName) {
    const std::filesystem::path file = FindModule(programDirectory, fileName);
    if (file.empty()) return {nullptr, MissingModuleMessage(programDirectory, fileName)};
    Descriptor opened{open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat status;
    if (opened.value < 0 || fstat(opened.value, &status) != 0)
        return {nullptr, file.string() + ": " + std::generic_category().message(errno)};
    if (!Trusted(status))
        return {nullptr,
                file.string() + " is not loaded: it must be owned by root or the user and writable by its owner only"};
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(opened.value);
    void* module = dlopen(descriptorPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module) {
        // Neither is ever closed: the module's threads and exit handlers run until the process ends, and the loader
        // knows it by the descriptor's name, which must not come back for another module.
        opened.value = -1;
    } else {
        // dlerror names what it opened, the descriptor: say the file instead.
        std::string reason = dlerror();
        if (reason.starts_with(descriptorPath + ": ")) reason.erase(0, descriptorPath.size() + 2);
        return {nullptr, file.string() + ": " + reason};
    }
    const void* record = dlsym(module, entryName);
    if (!record)
        return {nullptr, file.string() + " is not a module of this version of the program (no " + entryName + ")"};
    return {record, {}};
}

}  // namespace platform
