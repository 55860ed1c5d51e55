// A module runs as the user's own code, so it is loaded only where nobody
// else can have put it or changed it. Its path is walked from / down by
// descriptors, each folder opened below the one checked before it and never
// through a symbolic link, so a folder renamed or replaced during the walk is
// not the one looked in next. The file itself is opened without following a
// link and without waiting (a FIFO in its place does not hold start-up),
// checked on that descriptor and loaded through it, so it cannot be swapped in
// between. A module is linked to bind its own symbols when it is loaded
// (-z now), so one whose libraries or symbols are missing fails here, with
// dlerror's reason, not at its first call. The libraries it brings are bound
// as they were linked, as in a program that links them: binding all of them
// at once (RTLD_NOW) made the desktop module's load 0.4 ms longer, for calls
// most of them never make.
#include "platform/modules/module_file.h"

#include <dlfcn.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

namespace platform {
namespace {

// A descriptor, closed when it goes.
class Descriptor {
public:
    explicit Descriptor(int value = -1) : value_(value) {}
    ~Descriptor() {
        if (value_ >= 0) close(value_);
    }
    Descriptor(Descriptor&& other) noexcept : value_(std::exchange(other.value_, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(value_, other.value_);
        return *this;
    }

    bool Open() const { return value_ >= 0; }
    int Get() const { return value_; }
    // Keeps it open for good.
    void Keep() { value_ = -1; }

private:
    int value_;
};

// What an entry that is not what was wanted is, for a person to read.
const char* KindOf(mode_t mode) {
    if (S_ISREG(mode)) return "a regular file";
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a device";
}

// Why an entry on the way to a module, named as name, lets someone other than
// root and the user change what is loaded; empty when nothing does. A sticky
// folder of a trusted owner may be shared when what lies below it is a
// folder: only that folder's owner (checked in its turn), the sticky folder's
// and root can then rename or remove it.
std::string WhyUnsafe(const struct stat& entry, const std::string& name, bool sharedIfSticky) {
    if (entry.st_uid != 0 && entry.st_uid != geteuid())
        return name + " belongs to user " + std::to_string(entry.st_uid) + ", neither root nor this user";
    if (sharedIfSticky && (entry.st_mode & S_ISVTX)) return {};
    if (entry.st_mode & S_IWOTH) return name + " can be written by others";
    if (entry.st_mode & S_IWGRP) return name + " can be written by its group";
    return {};
}

// A module file opened for loading, or why there is none.
struct OpenedFile {
    Descriptor descriptor;
    bool missing = false;
    std::string unsafe;  // the file or folder that is unsafe and why, when it is neither opened nor missing
};

OpenedFile Missing() {
    OpenedFile missing;
    missing.missing = true;
    return missing;
}

OpenedFile Unsafe(std::string why) {
    OpenedFile unsafe;
    unsafe.unsafe = std::move(why);
    return unsafe;
}

// Why name under folder could not be opened as the type wanted (S_IFDIR or S_IFREG), from the open's errno.
OpenedFile NotOpened(int error, int folder, const std::filesystem::path& name, const std::string& shownAs,
                     mode_t wanted) {
    if (error == ENOENT) return Missing();
    struct stat entry;
    if (fstatat(folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) == 0 && (entry.st_mode & S_IFMT) != wanted)
        return Unsafe(shownAs + " is " + KindOf(entry.st_mode) + ", not " + KindOf(wanted));
    return Unsafe(shownAs + ": " + std::generic_category().message(error));
}

// Opens folder/fileName, walking down from / and checking every folder on the way and the file.
OpenedFile OpenTrustedFile(const std::filesystem::path& folder, const std::string& fileName) {
    Descriptor current(open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    std::filesystem::path currentPath = "/";
    struct stat currentStatus;
    if (!current.Open() || fstat(current.Get(), &currentStatus) != 0)
        return Unsafe("/: " + std::generic_category().message(errno));
    for (const std::filesystem::path& part : folder.relative_path()) {
        Descriptor next(openat(current.Get(), part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        const int openError = errno;
        const std::filesystem::path nextPath = currentPath / part;
        if (!next.Open()) return NotOpened(openError, current.Get(), part, nextPath.string(), S_IFDIR);
        struct stat nextStatus;
        if (fstat(next.Get(), &nextStatus) != 0)
            return Unsafe(nextPath.string() + ": " + std::generic_category().message(errno));
        if (std::string why = WhyUnsafe(currentStatus, currentPath.string(), true); !why.empty()) return Unsafe(why);
        current = std::move(next);
        currentPath = nextPath;
        currentStatus = nextStatus;
    }
    if (std::string why = WhyUnsafe(currentStatus, currentPath.string(), false); !why.empty()) return Unsafe(why);

    OpenedFile opened;
    opened.descriptor =
        Descriptor(openat(current.Get(), fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!opened.descriptor.Open()) {
        const int openError = errno;
        return NotOpened(openError, current.Get(), fileName, "it", S_IFREG);
    }
    struct stat file;
    if (fstat(opened.descriptor.Get(), &file) != 0) return Unsafe("it: " + std::generic_category().message(errno));
    if (!S_ISREG(file.st_mode)) return Unsafe(std::string("it is ") + KindOf(file.st_mode) + ", not a regular file");
    if (std::string why = WhyUnsafe(file, "it", false); !why.empty()) return Unsafe(why);
    return opened;
}

}  // namespace

std::filesystem::path ProgramDirectory() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path();
}

std::filesystem::path ModuleFolder(const std::filesystem::path& programDirectory) {
    if (!programDirectory.is_absolute()) return {};
    if (programDirectory.filename() == TIMBROLA_INSTALLED_PROGRAM_FOLDER)
        return (programDirectory / TIMBROLA_MODULES_FROM_PROGRAM).lexically_normal();
    return programDirectory.lexically_normal();
}

std::filesystem::path FindModule(const std::filesystem::path& programDirectory, const std::string& fileName) {
    const std::filesystem::path folder = ModuleFolder(programDirectory);
    if (folder.empty()) return {};
    const std::filesystem::path file = folder / fileName;
    struct stat entry;
    if (lstat(file.c_str(), &entry) != 0 && (errno == ENOENT || errno == ENOTDIR)) return {};
    return file;
}

std::string MissingModuleMessage(const std::filesystem::path& programDirectory, const std::string& fileName) {
    const std::filesystem::path folder = ModuleFolder(programDirectory);
    if (folder.empty()) return fileName + " is missing: the program's own folder is not known";
    return fileName + " is missing: looked for " + (folder / fileName).string();
}

ModuleEntry OpenModule(const std::filesystem::path& programDirectory, const std::string& fileName,
                       const char* entryName) {
    const std::filesystem::path folder = ModuleFolder(programDirectory);
    if (folder.empty()) return {nullptr, MissingModuleMessage(programDirectory, fileName)};
    const std::filesystem::path file = folder / fileName;
    OpenedFile opened = OpenTrustedFile(folder, fileName);
    if (opened.missing) return {nullptr, MissingModuleMessage(programDirectory, fileName)};
    if (!opened.unsafe.empty()) return {nullptr, file.string() + " is not loaded: " + opened.unsafe};
    const std::string descriptorPath = "/proc/self/fd/" + std::to_string(opened.descriptor.Get());
    void* module = dlopen(descriptorPath.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (module) {
        // Neither is ever closed: the module's threads and exit handlers run until the process ends, and the loader
        // knows it by the descriptor's name, which must not come back for another module.
        opened.descriptor.Keep();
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
