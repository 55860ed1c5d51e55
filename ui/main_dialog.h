// The application: its entry and the one dialog procedure that runs it.
#pragma once

#include "platform/winapi.h"

// Control ids of the "TIMBROLA" dialog template.
inline constexpr int FirstPlayButtonId = 10;  // Trumpet; Oboe and Clarinet follow
inline constexpr int StatusTextId = 13;

// The id and period (ms) of the timer that starts the preparation pass.
inline constexpr UINT PreparationTimerId = 1;
inline constexpr UINT PreparationTimerPeriod = 1;

// The main dialog's procedure: prepares the sound files on its first timer
// message, plays a file when its button is pressed, ends on Close.
// DLGPROC is the name under which the module exports its dialog procedure,
// and the program keeps it; extern "C" gives the symbol that very name,
// unmangled, as an exported procedure's is.
extern "C" BOOL DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
