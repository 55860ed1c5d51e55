// The entry runs the main dialog modally; the dialog procedure drives the rest.
#include "ui/main_dialog.h"

#include "render/instrument.h"
#include "wavefile/sound_file_preparation.h"

namespace {

// Makes every missing sound file under the hourglass and offers each present one.
void PrepareSoundFiles(HWND dialog) {
    // The timer repeats, and a warning's message box dispatches messages, so a timer left running
    // could start this pass again inside itself.
    KillTimer(dialog, PreparationTimerId);
    SetCursor(LoadCursor(nullptr, IDC_WAIT));
    // Raises the cursor's display count; ShowCursor(FALSE) below must take it back.
    ShowCursor(TRUE);

    for (int k = 0; k < BuiltInInstrumentCount; ++k)
        PrepareSoundFile(dialog, Instruments[k], SoundFileNames[k], FirstPlayButtonId + k);

    SetDlgItemText(dialog, StatusTextId, " ");
    SetFocus(GetDlgItem(dialog, FirstPlayButtonId));

    ShowCursor(FALSE);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

}  // namespace

extern "C" BOOL DLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        // WM_INITDIALOG arrives before the dialog is shown, so the timer puts the slow work off
        // until messages are being dispatched.
        SetTimer(dialog, PreparationTimerId, PreparationTimerPeriod, nullptr);
        return TRUE;
    case WM_TIMER:
        PrepareSoundFiles(dialog);
        return TRUE;
    case WM_COMMAND: {
        // Id 11 gives 1, Oboe; the status text's 13 gives 3 and is turned down.
        const int instrument = static_cast<int>(wParam) - FirstPlayButtonId;
        if (instrument < 0 || instrument >= BuiltInInstrumentCount) return FALSE;
        // SND_SYNC returns only once the sound has ended, so the dialog handles no input
        // meanwhile.
        sndPlaySound(SoundFileNames[instrument], SND_SYNC);
        return TRUE;
    }
    case WM_SYSCOMMAND:
        if (wParam != SC_CLOSE) return FALSE;
        EndDialog(dialog, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    // Must stay valid until EndDialog makes the modal DialogBox return, hence freed only
    // afterwards.
    const FARPROC dialogProc = MakeProcInstance(DLGPROC, instance);
    DialogBox(instance, "Timbrola", nullptr, dialogProc);
    FreeProcInstance(dialogProc);
    return 0;
}
