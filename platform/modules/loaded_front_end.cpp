/*
 * Turns a module's C record into a FrontEnd, and the program's DialogInput into the record the
 * module calls back through. Opening checks the entry's version, builds a LoadedFrontEnd and lets
 * the module supply its calls. After that, views go out as records and input comes in through the
 * lambdas of RecordOf, each side passing back the other's context pointer.
 */
#include "platform/modules/loaded_front_end.h"

#include "platform/modules/front_end_records.h"
#include "platform/modules/module_entries.h"
#include "platform/modules/module_file.h"
#include "platform/modules/window_records.h"

namespace platform {
namespace {

DialogInput& Dialogs(void* dialogs) {
    return *static_cast<DialogInput*>(dialogs);
}

void Visit(const WindowView& view, WindowVisitor visit, void* visitContext) {
    // Held in a local so that the record stays valid until the visitor returns.
    const WindowRecordOf record(view);
    visit(visitContext, record.Record());
}

DialogInputRecord RecordOf(DialogInput& dialogs) {
    return DialogInputRecord{
        &dialogs,
        [](void* dialogs, int window, int controlId) { Dialogs(dialogs).Click(window, controlId); },
        [](void* dialogs, int window, int controlId) { Dialogs(dialogs).QueuedClick(window, controlId); },
        [](void* dialogs, int window, int key) { Dialogs(dialogs).Key(window, static_cast<DialogKey>(key)); },
        [](void* dialogs, int window, uintptr_t command) { Dialogs(dialogs).SystemCommand(window, command); },
        [](void* dialogs, int window) { Dialogs(dialogs).Painted(window); },
        [](void* dialogs, WindowVisitor visit, void* visitContext) {
            // Windows() returns a list of its own, so a visitor that changes the dialogs does not
            // disturb the loop.
            for (const WindowView& view : Dialogs(dialogs).Windows())
                Visit(view, visit, visitContext);
        },
        [](void* dialogs, int window, WindowVisitor visit, void* visitContext) {
            const std::optional<WindowView> view = Dialogs(dialogs).Window(window);
            if (!view) return 0;
            Visit(*view, visit, visitContext);
            return 1;
        },
    };
}

// The module's front end, driven through its record; the record of the
// dialogs it feeds lives as long.
class LoadedFrontEnd final : public FrontEnd {
public:
    explicit LoadedFrontEnd(DialogInput& dialogs) : dialogs_(RecordOf(dialogs)) {}
    ~LoadedFrontEnd() override {
        // A null context means nothing was opened, and destroy may then be null too. The members
        // are still alive here, so the module can use dialogs_ while it shuts down.
        if (calls_.frontEnd) calls_.destroy(calls_.frontEnd);
    }
    LoadedFrontEnd(const LoadedFrontEnd&) = delete;
    LoadedFrontEnd& operator=(const LoadedFrontEnd&) = delete;

    // False, with why in whyNot, when the module opened none.
    bool Open(const FrontEndModuleEntry& entry, int argc, char** argv, FrontEndOpening& opening) {
        // Zeroed, so a module that fills in nothing counts as having no front end, with an empty
        // reason.
        FrontEndOpeningRecord opened{};
        entry.open(argc, argv, &dialogs_, &opened);
        calls_ = opened.frontEnd;
        if (calls_.frontEnd) return true;
        opening.whyNot = opened.whyNot;
        opening.fatal = opened.fatal != 0;
        return false;
    }

    void WindowCreated(const WindowView& window) override {
        // The temporary record lasts until the call returns, so the module must copy what it wants
        // to keep.
        calls_.windowCreated(calls_.frontEnd, WindowRecordOf(window).Record());
    }
    void ShowWindow(const WindowView& window) override {
        calls_.showWindow(calls_.frontEnd, WindowRecordOf(window).Record());
    }
    void WindowChanged(const WindowView& window) override {
        calls_.windowChanged(calls_.frontEnd, WindowRecordOf(window).Record());
    }
    void WindowDestroyed(WindowId window) override { calls_.windowDestroyed(calls_.frontEnd, window); }
    void CursorChanged(CursorShape shape, bool visible) override {
        calls_.cursorChanged(calls_.frontEnd, static_cast<int>(shape), visible);
    }
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override {
        // No timeout travels as -1; 250 ms travels as 250, and 0 as 0.
        calls_.waitForInput(calls_.frontEnd, timeout ? timeout->count() : -1);
    }
    void RingBell() override { calls_.ringBell(calls_.frontEnd); }

private:
    const DialogInputRecord dialogs_;
    FrontEndRecord calls_{};
};

}  // namespace

FrontEndOpening OpenLoadedFrontEnd(const char* fileName, const char* entryName, int argc, char** argv,
                                   DialogInput& dialogs) {
    const ModuleEntry module = OpenModule(ProgramDirectory(), fileName, entryName);
    const auto* entry = static_cast<const FrontEndModuleEntry*>(module.record);
    // The version is compared before any function pointer in the entry is used, since another
    // layout could hold something else there. With version 2 wanted, an entry holding 1 is
    // refused; with no entry, the loader's error is the reason.
    if (!entry || entry->version != FrontEndModuleVersion) {
        return FrontEndOpening{
            nullptr, entry ? std::string(fileName) + " was built for another version of the program" : module.error,
            true};
    }
    return OpenFrontEndEntry(*entry, argc, argv, dialogs);
}

FrontEndOpening OpenFrontEndEntry(const FrontEndModuleEntry& entry, int argc, char** argv, DialogInput& dialogs) {
    FrontEndOpening opening;
    auto frontEnd = std::make_unique<LoadedFrontEnd>(dialogs);
    // When Open fails, the object is dropped with a null context and opening carries only the
    // reason.
    if (frontEnd->Open(entry, argc, argv, opening)) opening.frontEnd = std::move(frontEnd);
    return opening;
}

}  // namespace platform
