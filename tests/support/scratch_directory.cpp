/*
 * Creates a uniquely named directory, can move the whole process into it, and undoes both on
 * destruction. The current directory belongs to the process, so scopes that change it must end in
 * reverse order.
 */
#include "tests/support/scratch_directory.h"

#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

ScratchDirectory::ScratchDirectory(Use use) {
    std::string pattern = (std::filesystem::temp_directory_path() / "timbrola-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory in " + pattern);
    path_ = pattern;
    if (use == Use::MakeCurrent) {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
}

ScratchDirectory::~ScratchDirectory() {
    // The error_code overloads report failure without throwing, as a destructor must not let an
    // exception escape.
    std::error_code ignored;
    // Leave first, so the process is not standing in the directory being removed.
    if (!previous_.empty()) std::filesystem::current_path(previous_, ignored);
    // A test may have taken the write permission away to make a fault.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, ignored);
    std::filesystem::remove_all(path_, ignored);
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteTextFile(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}
