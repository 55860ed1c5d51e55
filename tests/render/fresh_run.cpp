// Fresh runs: fork, pipe the child's bytes back, check that it exited cleanly.
#include "tests/render/fresh_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "render/renderer.h"

namespace {

// A file descriptor closed when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    // Closes it now.
    void Close() {
        if (fd >= 0) {
            close(fd);
            // Keeps the destructor from closing the number again, which may belong to another file
            // by then.
            fd = -1;
        }
    }
};

// Writes all of bytes to fd; false on a write error.
bool WriteAll(int fd, const std::vector<uint8_t>& bytes) {
    // A pipe may take fewer bytes than offered, so each turn goes on from done.
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += static_cast<size_t>(written);
    }
    return true;
}

// Child side: run the work, send its bytes, leave without running the
// parent's exit handlers.
[[noreturn]] void RunChild(const std::function<std::vector<uint8_t>()>& work, int fd) {
    int code = 1;
    // Nothing may be thrown out of here, or the child would carry on as a second test program. The
    // parent sees 2 for a failed write and 3 for an exception.
    try {
        code = WriteAll(fd, work()) ? 0 : 2;
    } catch (...) {
        code = 3;
    }
    close(fd);
    _exit(code);
}

}  // namespace

std::vector<uint8_t> InFreshRun(const std::function<std::vector<uint8_t>()>& work) {
    int ends[2];
    if (pipe(ends) != 0) {
        ADD_FAILURE() << "pipe failed, errno " << errno;
        return {};
    }
    Descriptor readEnd{ends[0]};
    Descriptor writeEnd{ends[1]};
    const pid_t child = fork();
    if (child < 0) {
        ADD_FAILURE() << "fork failed, errno " << errno;
        return {};
    }
    if (child == 0) {
        readEnd.Close();
        RunChild(work, writeEnd.fd);
    }
    // While the parent holds a write end open, read does not report the end and the loop below
    // would not finish.
    writeEnd.Close();

    std::vector<uint8_t> bytes;
    uint8_t chunk[65536];
    for (;;) {
        const ssize_t got = read(readEnd.fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    int status = 0;
    // Waits only after reading to the end: a child with more output than the pipe holds blocks in
    // write until someone reads, so waiting first would hang both.
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "fresh run ended with status " << status;
    return bytes;
}

std::vector<std::vector<uint8_t>> RenderInFreshRun(const std::vector<Instrument>& sequence,
                                                   const std::vector<int32_t>& sampleCounts) {
    // The child's memory is its own, so the renders come back as one run of bytes and are cut
    // apart again by sampleCounts.
    const std::vector<uint8_t> all = InFreshRun([&] {
        std::vector<uint8_t> bytes;
        for (size_t i = 0; i < sequence.size(); ++i) {
            std::vector<uint8_t> buffer(static_cast<size_t>(sampleCounts[i]));
            RenderInstrument(sequence[i], buffer.data(), sampleCounts[i]);
            bytes.insert(bytes.end(), buffer.begin(), buffer.end());
        }
        return bytes;
    });
    std::vector<std::vector<uint8_t>> buffers;
    size_t offset = 0;
    for (const int32_t count : sampleCounts) {
        // A child that failed may have sent too little. With counts 100 and 50 and 120 bytes, the
        // buffers get 100 and 20.
        const size_t end = std::min(all.size(), offset + static_cast<size_t>(count));
        buffers.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(offset),
                             all.begin() + static_cast<std::ptrdiff_t>(end));
        offset = end;
    }
    return buffers;
}
