// A fresh directory under the temporary directory for one test or benchmark,
// removed with everything in it afterwards; made the current directory while
// it lives unless asked to stay aside.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

class ScratchDirectory {
public:
    enum class Use { MakeCurrent, Aside };

    // The directory is mode 0700; throws std::runtime_error when none can be made.
    explicit ScratchDirectory(Use use = Use::MakeCurrent);
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path previous_;  // empty when the current directory was left alone
    std::filesystem::path path_;
};

// The whole content of a file; empty when it can't be read.
std::vector<unsigned char> ReadBytes(const std::filesystem::path& file);
std::string ReadText(const std::filesystem::path& file);
// Writes text to the file, creating or truncating it.
void WriteTextFile(const std::filesystem::path& file, const std::string& text = "");
