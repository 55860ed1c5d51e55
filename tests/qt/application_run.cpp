// The real application under the scripted Qt front end, with a sound service
// of its own. An object of its own, so that tests of the front end alone link
// no sound service.
#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/qt/dialog_run.h"
#include "tests/sound/bound_sound_service.h"
#include "tests/support/bound_phase_table.h"

int RunApplication(std::vector<ScriptedFrontEnd::Step> steps, const std::function<void(ScriptedFrontEnd&)>& prepare) {
    const BoundPhaseTable phases;
    const BoundSoundService sound;
    ModuleInstance instance{&ApplicationResources};
    char commandLine[] = "";
    return RunScripted(std::move(steps), prepare,
                       [&] { return WinMain(&instance, nullptr, commandLine, SW_SHOWNORMAL); });
}
