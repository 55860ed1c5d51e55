// The Qt front end: one widget per window, one override cursor, and the
// dialog manager's waits spent in Qt's event loop.
#include "platform/qt/qt_front_end.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/qt/accessible_roles.h"
#include "platform/qt/application_identity.h"
#include "platform/qt/cursor_display.h"
#include "platform/qt/dialog_window.h"
#include "platform/qt/display_flush.h"
#include "platform/qt/input_delivery.h"
#include "platform/qt/message_box_window.h"
#include "platform/qt/platform_choice.h"

namespace platform {
namespace {

// The arguments a QApplication keeps a reference to for its whole life.
struct ApplicationArguments {
    explicit ApplicationArguments(const char* program) : name(program ? program : "timbrola") {}
    std::string name;
    std::vector<char*> argv{name.data(), nullptr};
    int argc = 1;
};

// A top-level widget the front end owns; one its Qt parent deleted first is left alone.
class OpenWindow {
public:
    explicit OpenWindow(WindowWidget* window) : window_(window), widget_(&window->Widget()) {}
    OpenWindow(const OpenWindow&) = delete;
    OpenWindow& operator=(const OpenWindow&) = delete;
    ~OpenWindow() { delete widget_.data(); }

    // nullptr once the widget is gone.
    [[nodiscard]] WindowWidget* IfAlive() const { return widget_ ? window_ : nullptr; }

private:
    WindowWidget* window_;
    QPointer<QWidget> widget_;
};

class QtFrontEnd final : public FrontEnd {
public:
    // arguments is empty when the process already has its QApplication.
    QtFrontEnd(std::unique_ptr<ApplicationArguments> arguments, DialogInput& dialogs);
    ~QtFrontEnd() override;

    void WindowCreated(const WindowView& window) override;
    void ShowWindow(const WindowView& window) override;
    void WindowChanged(const WindowView& window) override;
    void WindowDestroyed(WindowId window) override;
    void CursorChanged(CursorShape shape, bool visible) override;
    void WaitForInput(std::optional<std::chrono::milliseconds> timeout) override;

private:
    WindowWidget* Find(WindowId id) const;
    // Raises and activates the windows shown whose first frame is on the screen now.
    void ActivateExposedWindows();

    // Destroyed bottom up: windows and cursor before the application, the
    // application before the arguments it refers to.
    std::unique_ptr<ApplicationArguments> arguments_;
    std::unique_ptr<QApplication> application_;
    InputDelivery input_;
    CursorDisplay cursor_;
    std::map<WindowId, std::unique_ptr<OpenWindow>> windows_;
    std::vector<WindowId> awaitingFirstFrame_;  // shown, to be raised and activated
};

QtFrontEnd::QtFrontEnd(std::unique_ptr<ApplicationArguments> arguments, DialogInput& dialogs)
    : arguments_(std::move(arguments)), input_(dialogs) {
    if (arguments_) {
        application_ = std::make_unique<QApplication>(arguments_->argc, arguments_->argv.data());
        IdentifyApplication();
        // Windows end only through the dialog manager; a quit would end every wait at once.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    InstallAccessibleRoles();
}

QtFrontEnd::~QtFrontEnd() {
    // Newest first: a message box before the dialog that owns it.
    while (!windows_.empty())
        windows_.erase(std::prev(windows_.end()));
}

WindowWidget* QtFrontEnd::Find(WindowId id) const {
    const auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : found->second->IfAlive();
}

void QtFrontEnd::WindowCreated(const WindowView& window) {
    WindowWidget* made = nullptr;
    if (window.kind == WindowKind::MessageBox) {
        WindowWidget* owner = window.owner ? Find(*window.owner) : nullptr;
        made = new MessageBoxWindow(window, owner ? &owner->Widget() : nullptr, input_);
    } else {
        made = new DialogWindow(window, input_);
    }
    windows_[window.id] = std::make_unique<OpenWindow>(made);
}

void QtFrontEnd::ShowWindow(const WindowView& window) {
    WindowWidget* made = Find(window.id);
    if (!made) return;
    made->Apply(window);
    made->Widget().show();
    // Raised and activated once its first frame is on the screen: asked for
    // before, the window manager restacks the window before it maps it, and
    // Qt's xcb plugin sends the activation and waits for the X server when
    // the window is mapped, all before the frame can be drawn.
    awaitingFirstFrame_.push_back(window.id);
}

void QtFrontEnd::WindowChanged(const WindowView& window) {
    if (WindowWidget* made = Find(window.id)) made->Apply(window);
}

void QtFrontEnd::WindowDestroyed(WindowId window) {
    WindowWidget* made = Find(window);
    // As a dismissed message box hands the keyboard back to its dialog: asked
    // while the box still has the focus, as a Wayland compositor grants
    // activation only on behalf of the window that has it.
    if (QWidget* owner = made ? made->Widget().parentWidget() : nullptr) owner->activateWindow();
    windows_.erase(window);
}

void QtFrontEnd::CursorChanged(CursorShape shape, bool visible) {
    cursor_.Show(shape, visible);
}

void QtFrontEnd::WaitForInput(std::optional<std::chrono::milliseconds> timeout) {
    // Undo what the window system changed on its own and the dialog manager
    // did not take up (a minimise of a disabled dialog, a focus moved on activation).
    for (const auto& [id, window] : windows_) {
        WindowWidget* alive = window->IfAlive();
        if (!alive) continue;
        if (const auto view = input_.Dialogs().Window(id)) alive->Apply(*view);
    }
    input_.Wait(timeout);
    // What was painted reaches the screen before the dialog manager runs on.
    FlushDisplay();
    ActivateExposedWindows();
}

void QtFrontEnd::ActivateExposedWindows() {
    // A window is painted as soon as it is exposed, so its first frame has been flushed by now.
    std::erase_if(awaitingFirstFrame_, [this](WindowId id) {
        WindowWidget* made = Find(id);
        if (!made) return true;
        QWidget& widget = made->Widget();
        if (!widget.windowHandle() || !widget.windowHandle()->isExposed()) return false;
        widget.raise();
        widget.activateWindow();
        return true;
    });
}

}  // namespace

FrontEndOpening OpenQtFrontEnd(int argc, char** argv, DialogInput& dialogs) {
    FrontEndOpening opening;
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        opening.frontEnd = std::make_unique<QtFrontEnd>(nullptr, dialogs);
        return opening;
    }
    if (QCoreApplication::instance()) {
        opening.whyNot = "the process's Qt application has no widgets";
        return opening;
    }
    const QtPlatformChoice choice = ChooseQtPlatform();
    if (choice.platform.empty()) {
        opening.whyNot = DescribeMissingPlugins(choice);
        if (opening.whyNot.empty()) opening.whyNot = "no display could be opened";
        return opening;
    }
    qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(choice.platform));
    opening.frontEnd =
        std::make_unique<QtFrontEnd>(std::make_unique<ApplicationArguments>(argc > 0 ? argv[0] : nullptr), dialogs);
    return opening;
}

}  // namespace platform
