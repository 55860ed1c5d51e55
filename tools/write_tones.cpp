// Writes the three built-in tones as their WAVE files (8-bit mono PCM at
// 22,050 samples per second) into the current directory, in the order
// Trumpet, Oboe, Clarinet, as a first run of the application does.
// Existing files of those names are overwritten. Exit status 1 if any fails.
#include <cstdio>

#include "render/instrument.h"
#include "wavefile/wave_writer.h"

int main() {
    int failures = 0;
    for (int k = 0; k < BuiltInInstrumentCount; ++k) {
        if (WriteInstrumentWave(Instruments[k], SoundFileNames[k]) != 1) {
            std::fprintf(stderr, "write_tones: could not write %s\n", SoundFileNames[k]);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
