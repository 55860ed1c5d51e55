// Making sure an instrument's sound file exists before its button is offered.
#pragma once

#include "platform/winapi.h"
#include "render/instrument.h"

// Writes fileName from the instrument when no directory entry of that name
// exists, then enables the dialog's control controlId. When the file can't be
// written, warns with a beep and a message box naming it, and leaves the
// control disabled.
void PrepareSoundFile(HWND dialog, Instrument instrument, const char* fileName, int controlId);
