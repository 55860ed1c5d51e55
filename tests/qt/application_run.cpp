// The real application under the scripted Qt front end. An object of its
// own, so that tests of the front end alone do not link the application's
// sound calls.
#include "platform/resources.h"
#include "platform/winapi.h"
#include "tests/qt/dialog_run.h"

int RunApplication(std::vector<ScriptedFrontEnd::Step> steps, const std::function<void(ScriptedFrontEnd&)>& prepare) {
    ModuleInstance instance{&ApplicationResources};
    char commandLine[] = "";
    return RunScripted(std::move(steps), prepare,
                       [&] { return WinMain(&instance, nullptr, commandLine, SW_SHOWNORMAL); });
}
