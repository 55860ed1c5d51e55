// A sound file is made only in a run that finds it missing; any directory
// entry of its name, even an empty file or a directory, counts as present.
#include "wavefile/sound_file_preparation.h"

#include <sys/stat.h>

#include <cstdio>

#include "wavefile/wave_writer.h"

namespace {

const char* const ProgramName = "Timbrola";

bool DirectoryEntryExists(const char* fileName) {
    struct stat status;
    return stat(fileName, &status) == 0;
}

}  // namespace

void PrepareSoundFile(HWND dialog, Instrument instrument, const char* fileName, int controlId) {
    if (!DirectoryEntryExists(fileName) && WriteInstrumentWave(instrument, fileName) != 1) {
        char warning[64];
        std::snprintf(warning, sizeof warning, "Could not create %s.", fileName);
        MessageBeep(MB_ICONEXCLAMATION);
        MessageBox(dialog, warning, ProgramName, MB_ICONEXCLAMATION | MB_OK);
        return;
    }
    EnableWindow(GetDlgItem(dialog, controlId), TRUE);
}
