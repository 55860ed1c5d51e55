/*
 * Lets plain C calls drive a C++ front end, and sends its input back to the program the same way.
 * OpenExportedFrontEnd builds the input object, opens the front end on it, then fills a record
 * with fixed calls and one heap context. Each later call finds the front end through that context,
 * until destroy deletes both.
 */
#include "platform/modules/front_end_export.h"

#include <cstdio>
#include <memory>

#include "platform/modules/window_records.h"

namespace platform {
namespace {

// The program's dialog manager, reached through its record.
class RecordedDialogInput final : public DialogInput {
public:
    explicit RecordedDialogInput(const DialogInputRecord& record) : record_(record) {}

    void Click(WindowId window, int controlId) override { record_.click(record_.dialogs, window, controlId); }
    void QueuedClick(WindowId window, int controlId) override {
        record_.queuedClick(record_.dialogs, window, controlId);
    }
    void Key(WindowId window, DialogKey key) override { record_.key(record_.dialogs, window, static_cast<int>(key)); }
    void SystemCommand(WindowId window, WPARAM command) override {
        record_.systemCommand(record_.dialogs, window, command);
    }
    void Painted(WindowId window) override { record_.painted(record_.dialogs, window); }

    [[nodiscard]] std::vector<WindowView> Windows() const override {
        std::vector<WindowView> views;
        // Collect runs inside this call, so a pointer to the local list is enough as its context.
        record_.windows(record_.dialogs, &Collect, &views);
        return views;
    }
    [[nodiscard]] std::optional<WindowView> Window(WindowId window) const override {
        std::vector<WindowView> views;
        if (!record_.window(record_.dialogs, window, &Collect, &views)) return std::nullopt;
        // A nonzero result means the visitor was called with the window, so the list has a first
        // element.
        return std::move(views.front());
    }

private:
    static void Collect(void* views, const WindowRecord* window) {
        static_cast<std::vector<WindowView>*>(views)->push_back(ViewOf(*window));
    }

    DialogInputRecord record_;
};

// A front end with the input it feeds, destroyed in that order.
struct ExportedFrontEnd {
    explicit ExportedFrontEnd(const DialogInputRecord& dialogs) : input(dialogs) {}
    RecordedDialogInput input;
    std::unique_ptr<FrontEnd> frontEnd;
};

FrontEnd& Of(void* exported) {
    return *static_cast<ExportedFrontEnd*>(exported)->frontEnd;
}

// The entries fill FrontEndRecord's fields by position, so their order matters. The lambdas
// capture nothing, which lets them become plain function pointers; the null context is replaced at
// each opening.
const FrontEndRecord Calls{
    nullptr,
    [](void* exported, const WindowRecord* window) { Of(exported).WindowCreated(ViewOf(*window)); },
    [](void* exported, const WindowRecord* window) { Of(exported).ShowWindow(ViewOf(*window)); },
    [](void* exported, const WindowRecord* window) { Of(exported).WindowChanged(ViewOf(*window)); },
    [](void* exported, int window) { Of(exported).WindowDestroyed(window); },
    [](void* exported, int shape, int visible) {
        Of(exported).CursorChanged(static_cast<CursorShape>(shape), visible != 0);
    },
    [](void* exported, long long timeoutMilliseconds) {
        std::optional<std::chrono::milliseconds> timeout;
        // A negative number leaves the timeout empty, a wait without limit; 0 stays a timeout of
        // zero.
        if (timeoutMilliseconds >= 0) timeout = std::chrono::milliseconds(timeoutMilliseconds);
        Of(exported).WaitForInput(timeout);
    },
    [](void* exported) { Of(exported).RingBell(); },
    [](void* exported) { delete static_cast<ExportedFrontEnd*>(exported); },
};

}  // namespace

void OpenExportedFrontEnd(FrontEndOpener open, int argc, char** argv, const DialogInputRecord& dialogs,
                          FrontEndOpeningRecord& opening) {
    opening = FrontEndOpeningRecord{};
    // On the heap before open runs: the front end gets a reference to input, whose address must
    // not change when ownership passes on.
    auto exported = std::make_unique<ExportedFrontEnd>(dialogs);
    FrontEndOpening opened = open(argc, argv, exported->input);
    if (!opened.frontEnd) {
        // A reason longer than 511 bytes is cut to fit and still ends in a null.
        std::snprintf(opening.whyNot, sizeof opening.whyNot, "%s", opened.whyNot.c_str());
        opening.fatal = opened.fatal;
        return;
    }
    exported->frontEnd = std::move(opened.frontEnd);
    opening.frontEnd = Calls;
    // From here on destroy frees it; on the return above, the unique_ptr does.
    opening.frontEnd.frontEnd = exported.release();
}

}  // namespace platform
