// A process that writes the test tone under each name on its command line,
// for tests that watch or kill a writer from outside:
//   --pid-file=PATH        first writes its process id to PATH
//   --no-unnamed-files     as on a file system without O_TMPFILE
// Prints one line per name, "<failed step> <errno>", and exits with 0.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "wave_test_support.h"
#include "wavefile/wave_writer.h"

int main(int argc, char** argv) {
    const BoundPhaseTable phases;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--pid-file=")) {
            std::ofstream(argument.substr(11)) << getpid() << '\n';
        } else if (argument == "--no-unnamed-files") {
            if (!RefuseUnnamedFiles()) return 2;
        } else {
            const WaveWriteResult result = WriteWaveFile(TestTone(330), argument.c_str());
            std::printf("%d %d\n", static_cast<int>(result.failedStep), result.error);
            std::fflush(stdout);
        }
    }
    return 0;
}
