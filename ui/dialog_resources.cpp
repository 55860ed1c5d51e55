// The program's resources: the "TIMBROLA" dialog, 176 x 48 dialog units,
// three play buttons that start disabled and a status line.
#include <iterator>

#include "platform/resources.h"
#include "platform/winapi.h"
#include "ui/main_dialog.h"

namespace {

constexpr uint32_t PlayButtonStyle = WS_CHILD | WS_VISIBLE | WS_DISABLED | WS_TABSTOP | BS_PUSHBUTTON;
constexpr uint32_t StatusStyle = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;

// The dialog procedure subtracts FirstPlayButtonId from a button's id to index Instruments, so
// these ids must stay consecutive and in that array's order: 12 - 10 = 2 is Clarinet.
constexpr DialogItemTemplate TimbrolaItems[] = {
    {FirstPlayButtonId, "BUTTON", "Trumpet", 8, 8, 48, 16, PlayButtonStyle},
    {FirstPlayButtonId + 1, "BUTTON", "Oboe", 64, 8, 48, 16, PlayButtonStyle},
    {FirstPlayButtonId + 2, "BUTTON", "Clarinet", 120, 8, 48, 16, PlayButtonStyle},
    {StatusTextId, "STATIC", "Preparing Data...", 8, 32, 100, 8, StatusStyle},
};

constexpr DialogTemplate TimbrolaDialog = {
    "TIMBROLA", WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,       CW_USEDEFAULT, 0, 176, 48,
    "Timbrola", static_cast<int16_t>(std::size(TimbrolaItems)), TimbrolaItems,
};

// A changed style constant stops the build here: 0x40000000 (child), 0x10000000 (visible),
// 0x08000000 (disabled) and 0x00010000 (tab stop) make 0x58010000.
static_assert(PlayButtonStyle == 0x58010000 && StatusStyle == 0x50020000);
static_assert((WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX) == 0x00CA0000);

constexpr const DialogTemplate* Dialogs[] = {&TimbrolaDialog};

}  // namespace

// The count is taken from the array, so another dialog needs only an entry in Dialogs.
const ModuleResources ApplicationResources = {std::size(Dialogs), Dialogs};
