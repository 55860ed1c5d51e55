// The dialog manager's windows, input handling and modal loops.
#include "platform/dialog/dialog_manager.h"

#include <strings.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/dialog/cursors.h"

namespace platform {
namespace {

// A handle and an id are the same number in two types, so this cast and the one in HandleOf undo
// each other. Nothing here follows an HWND as a pointer.
WindowId IdOf(HWND handle) {
    return static_cast<WindowId>(reinterpret_cast<uintptr_t>(handle));
}
HWND HandleOf(WindowId id) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(id));
}

// Button styles share the low four bits; only plain and default push buttons are known here.
constexpr uint32_t ButtonTypeMask = 0x0000000F;
// The value is compared after masking with ButtonTypeMask: a style with low bits 0x1 is a default
// button, one with 0x0 a plain one, whatever the higher bits say.
constexpr uint32_t BS_DEFPUSHBUTTON = 0x00000001;

// The static text of a message box, an id no dialog template uses.
constexpr int MessageTextId = 0xFFFF;
constexpr UINT MessageIconMask = 0x00F0;

// Hidden and disabled controls are treated alike: neither can be clicked, tabbed to or pressed by
// a key.
bool Operable(const ControlView& control) {
    return control.visible && control.enabled;
}

bool TakesClicks(const WindowView& window) {
    return window.enabled && !window.minimized;
}

// Builds the view a front end draws from the resource template. Null captions and texts become
// empty strings, and the controls keep the template's order, which MoveFocus later uses as the tab
// order.
WindowView ViewOfTemplate(const DialogTemplate& dialog) {
    WindowView view;
    view.kind = WindowKind::Dialog;
    view.caption = dialog.caption ? dialog.caption : "";
    view.placedByWindowManager = dialog.x == CW_USEDEFAULT;
    // CW_USEDEFAULT is a marker and not a coordinate, so x becomes 0 and the flag alone carries
    // its meaning.
    view.x = view.placedByWindowManager ? 0 : dialog.x;
    view.y = dialog.y;
    view.width = dialog.width;
    view.height = dialog.height;
    view.hasSystemMenu = (dialog.style & WS_SYSMENU) != 0;
    // For a top-level window these bits are the frame's boxes, not WS_GROUP/WS_TABSTOP.
    view.hasMinimizeBox = view.hasSystemMenu && (dialog.style & WS_MINIMIZEBOX) != 0;
    view.hasMaximizeBox = view.hasSystemMenu && (dialog.style & WS_MAXIMIZEBOX) != 0;
    view.resizable = (dialog.style & WS_THICKFRAME) != 0;
    for (int i = 0; i < dialog.itemCount; ++i) {
        const DialogItemTemplate& item = dialog.items[i];
        ControlView control;
        control.id = item.id;
        // The class name is compared without regard to case; a class other than BUTTON is shown as
        // static text, which takes neither clicks nor the focus by arrow keys.
        control.kind = strcasecmp(item.className, "BUTTON") == 0 ? ControlKind::PushButton : ControlKind::StaticText;
        control.text = item.text ? item.text : "";
        control.x = item.x;
        control.y = item.y;
        control.width = item.width;
        control.height = item.height;
        control.visible = (item.style & WS_VISIBLE) != 0;
        control.enabled = (item.style & WS_DISABLED) == 0;
        control.tabStop = (item.style & WS_TABSTOP) != 0;
        control.groupStart = (item.style & WS_GROUP) != 0;
        // If several buttons carry the default style, the last one in the template wins.
        if (control.kind == ControlKind::PushButton && (item.style & ButtonTypeMask) == BS_DEFPUSHBUTTON)
            view.defaultButton = control.id;
        view.controls.push_back(control);
    }
    return view;
}

WindowView ViewOfMessageBox(std::string_view text, std::string_view caption, UINT type) {
    WindowView view;
    view.kind = WindowKind::MessageBox;
    view.caption = caption;
    view.placedByWindowManager = true;
    // DefaultSystemCommand ignores Close on a window without a system menu, so the box needs one
    // for Close to reach MessageBoxProc as IDCANCEL.
    view.hasSystemMenu = true;
    view.icon = (type & MessageIconMask) == MB_ICONEXCLAMATION ? MessageIcon::Exclamation : MessageIcon::None;
    ControlView message;
    message.id = MessageTextId;
    message.kind = ControlKind::StaticText;
    message.text = text;
    ControlView ok;
    ok.id = IDOK;
    ok.kind = ControlKind::PushButton;
    ok.text = "OK";
    ok.tabStop = true;
    view.controls = {message, ok};
    // The focus is set here because MessageBoxProc answers FALSE to WM_INITDIALOG, so RunModal
    // does not choose a control itself.
    view.focusedControl = IDOK;
    view.defaultButton = IDOK;
    return view;
}

// The message box's own dialog procedure. Its button, Enter, Esc and Close
// all end it with OK, the one answer a box with only OK has.
BOOL MessageBoxProc(HWND box, UINT message, WPARAM wParam, LPARAM) {
    if (message != WM_COMMAND || (wParam != IDOK && wParam != IDCANCEL)) return FALSE;
    EndDialog(box, IDOK);
    return TRUE;
}

}  // namespace

DialogManager* DialogManager::current_ = nullptr;

DialogManager::DialogManager(const TimerClock& clock) : clock_(clock) {}

// With no current manager, callers get a shared one without a front end instead of a null pointer.
// On it RunDialog returns -1 and RunMessageBox returns 0 at once, and no modal loop starts.
DialogManager& DialogManager::Current() {
    if (current_) return *current_;
    static DialogManager withoutFrontEnd;
    return withoutFrontEnd;
}

// ---------------------------------------------------------------- windows

HWND DialogManager::NewHandle() {
    // Handles are small numbers, so one fits the low word of a WM_COMMAND lParam.
    return reinterpret_cast<HWND>(nextHandle_++);
}

DialogManager::TopLevel* DialogManager::Find(WindowId id) {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

const DialogManager::TopLevel* DialogManager::Find(WindowId id) const {
    auto found = windows_.find(id);
    return found == windows_.end() ? nullptr : &found->second;
}

DialogManager::TopLevel* DialogManager::FindDialog(HWND dialog) {
    return Find(IdOf(dialog));
}

// Registers the window and then its controls, all numbered from one counter, so a window handle
// never equals a control handle. If the window gets 5, its two controls get 6 and 7.
// controlHandles, operableSinceWait and view.controls run in parallel, and ControlRef stores an
// index into them, so controls must not be added, removed or reordered afterwards.
WindowId DialogManager::Create(WindowView view, FARPROC procedure) {
    const WindowId id = IdOf(NewHandle());
    view.id = id;
    TopLevel& window = windows_[id];
    window.view = std::move(view);
    window.procedure = procedure;
    // Not offered to the user before the loop takes input with it shown.
    window.operableSinceWait.assign(window.view.controls.size(), false);
    for (std::size_t i = 0; i < window.view.controls.size(); ++i) {
        HWND control = NewHandle();
        window.controlHandles.push_back(control);
        controls_[control] = ControlRef{id, i};
    }
    if (frontEnd_) frontEnd_->WindowCreated(window.view);
    return id;
}

// Removes everything that refers to the window before telling the front end: control handles,
// timers and queued messages. Otherwise a timer or message could still name a window that is gone.
// An unknown id is ignored.
void DialogManager::Destroy(WindowId id) {
    TopLevel* window = Find(id);
    if (!window) return;
    for (HWND control : window->controlHandles)
        controls_.erase(control);
    std::erase_if(timers_, [id](const Timer& timer) { return timer.window == id; });
    std::erase_if(queue_, [id](const Message& message) { return message.window == id; });
    windows_.erase(id);
    if (frontEnd_) frontEnd_->WindowDestroyed(id);
}

// Must follow each change to a view that the front end should show. It also withdraws
// operableSinceWait from controls that can no longer be used. It never grants it: a button
// disabled and enabled again within one handler stays marked false until TookInput runs.
void DialogManager::Changed(TopLevel& window) {
    const bool takesClicks = TakesClicks(window.view);
    for (std::size_t i = 0; i < window.view.controls.size(); ++i)
        if (!takesClicks || !Operable(window.view.controls[i])) window.operableSinceWait[i] = false;
    if (frontEnd_) frontEnd_->WindowChanged(window.view);
}

// Runs right after the front end's wait returns, so that clicks delivered during that wait are
// judged by the state before it. Controls operable now count as offered to the user from the next
// wait on.
void DialogManager::TookInput() {
    for (auto& [id, window] : windows_) {
        const bool takesClicks = TakesClicks(window.view);
        for (std::size_t i = 0; i < window.view.controls.size(); ++i)
            window.operableSinceWait[i] = takesClicks && Operable(window.view.controls[i]);
    }
}

std::vector<WindowView> DialogManager::Windows() const {
    std::vector<WindowView> views;
    for (const auto& [id, window] : windows_)
        views.push_back(window.view);
    return views;
}

// Returns a copy, so later changes to the window do not show in it.
std::optional<WindowView> DialogManager::Window(WindowId id) const {
    const TopLevel* window = Find(id);
    if (!window) return std::nullopt;
    return window->view;
}

// Ids grow with each window created and the map is ordered by id, so walking backwards finds the
// newest window of that kind first.
std::optional<WindowView> DialogManager::TopWindow(WindowKind kind) const {
    for (auto it = windows_.rbegin(); it != windows_.rend(); ++it)
        if (it->second.view.kind == kind) return it->second.view;
    return std::nullopt;
}

// ---------------------------------------------------------------- modal loops

int DialogManager::RunDialog(const ModuleResources& resources, const char* templateName, HWND owner,
                             FARPROC dialogProc) {
    // -1 reports that no dialog ran: no front end, no procedure, or, below, no template of that
    // name.
    if (!frontEnd_ || !dialogProc) return -1;
    const DialogTemplate* dialog = FindDialogTemplate(resources, templateName);
    if (!dialog) return -1;
    return RunModal(ViewOfTemplate(*dialog), owner, dialogProc);
}

int DialogManager::RunMessageBox(HWND owner, std::string_view text, std::string_view caption, UINT type) {
    // Zero is what the Windows MessageBox function returns on failure, and it differs from IDOK.
    if (!frontEnd_) return 0;
    return RunModal(ViewOfMessageBox(text, caption, type), owner, MessageBoxProc);
}

// Runs one window from creation to removal and returns the result given to EndDialog. The order
// matters: create, disable the owner, let the procedure initialise, show, loop, read the result,
// enable the owner. The local destroyer removes the window last, after the result has been read
// from it.
int DialogManager::RunModal(WindowView view, HWND owner, FARPROC procedure) {
    const TopLevel* ownerWindow = FindDialog(owner);
    if (ownerWindow) view.owner = ownerWindow->view.id;
    const WindowId id = Create(std::move(view), procedure);
    // The window goes away however the loop ends, an exception included.
    struct Destroyer {
        DialogManager& manager;
        WindowId id;
        ~Destroyer() { manager.Destroy(id); }
    } destroyer{*this, id};

    // A modal window's owner takes no input until it ends.
    const bool ownerWasDisabled = ownerWindow ? Enable(owner, false) : true;

    // The procedure may change controls or even call EndDialog here, before the window is shown.
    // On FALSE the focus stays where the view or the procedure put it.
    if (procedure(HandleOf(id), WM_INITDIALOG, 0, 0)) {
        // TRUE asks for the focus on the first control the user can tab to.
        TopLevel& window = *Find(id);
        for (const ControlView& control : window.view.controls) {
            if (control.tabStop && Operable(control)) {
                window.view.focusedControl = control.id;
                break;
            }
        }
    }
    // A dialog ended during WM_INITDIALOG is neither shown nor given a loop; its result is still
    // returned below.
    if (TopLevel* window = Find(id); window && !window->ended) {
        if (frontEnd_) frontEnd_->ShowWindow(window->view);
        RunModalLoop(id);
    }
    const int result = Find(id) ? Find(id)->result : -1;
    // Enable returned whether the owner was already disabled. If it was, someone else disabled it,
    // an outer modal window for example, and it must stay so. The owner is looked up again because
    // it may have gone during the loop.
    if (!ownerWasDisabled && FindDialog(owner)) Enable(owner, true);
    return result;
}

// Only marks the window. It stays valid until the running handler returns and RunModalLoop sees
// the mark, so the handler may go on using its handles. A second call replaces the result.
void DialogManager::EndDialog(HWND dialog, int result) {
    TopLevel* window = FindDialog(dialog);
    if (!window) return;
    window->ended = true;
    window->result = result;
}

void DialogManager::RunModalLoop(WindowId id) {
    // The window is looked up on every pass because a dispatched message can run arbitrary
    // handlers, nested modal loops included, and a pointer kept from before could be stale.
    while (TopLevel* window = Find(id)) {
        if (window->ended) return;
        DispatchNext(id);
    }
}

// Does one piece of work and returns, so that the loop can check whether its window has ended.
// Queued messages come first, then one due timer, then the ready actions, and only when none of
// these is left does it wait for input.
void DialogManager::DispatchNext(WindowId loopWindow) {
    if (!queue_.empty()) {
        // The message is copied and taken off the queue before it is handled: the handler may open
        // a modal window whose own loop works on this same queue, and it must not meet the message
        // again.
        const Message message = queue_.front();
        queue_.pop_front();
        Dispatch(message);
        return;
    }
    const Clock::time_point now = clock_.Now();
    for (Timer& timer : timers_) {
        const TopLevel* window = Find(timer.window);
        // A timer of a window not yet painted is held back, however overdue, so its first tick
        // comes after the user can see the window.
        if (!window || !window->painted || timer.due > now) continue;
        // The next tick counts from now and not from the missed time, so a late timer does not
        // fire in a burst. With a 50 ms period, due at 100 and noticed at 180, it is next due at
        // 230. It is set before the handler runs, or a nested loop would find the timer still due.
        timer.due = now + timer.period;
        const Timer fired = timer;  // the handler may kill or re-arm it
        if (fired.callback) {
            fired.callback(HandleOf(fired.window), WM_TIMER, fired.id, 0);
        } else {
            Dispatch(Message{fired.window, WM_TIMER, fired.id, 0});
        }
        // The loop cannot go on to the next timer: the handler may have added or erased entries of
        // timers_, which would leave the iterator invalid.
        return;
    }
    if (RunReadyActions(loopWindow)) return;
    std::optional<std::chrono::milliseconds> timeout;
    if (const auto due = NextPaintedTimerDue()) {
        // Rounded up, because a wait cut short would wake before the timer is due: 2.3 ms left
        // gives 3 ms, where 2 ms would find nothing to fire. With no painted window's timer,
        // timeout stays empty and sets no limit.
        timeout = std::chrono::ceil<std::chrono::milliseconds>(std::max(*due - now, Clock::duration::zero()));
    }
    frontEnd_->WaitForInput(timeout);
    TookInput();
}

// Runs the actions given to WhenReady once the loop's window is painted and neither a message nor
// a timer is pending. It returns true when it ran them, so DispatchNext starts a fresh pass
// instead of waiting, as the actions may have queued messages.
bool DialogManager::RunReadyActions(WindowId loopWindow) {
    const TopLevel* window = Find(loopWindow);
    if (whenReady_.empty() || !window || !window->painted) return false;
    // A zero timeout collects input that is already there without blocking. Messages it queues are
    // dispatched in later passes, after the actions.
    frontEnd_->WaitForInput(std::chrono::milliseconds(0));
    TookInput();
    // An action may ask for another; that one waits for the next ready wait.
    const std::vector<std::function<void()>> actions = std::exchange(whenReady_, {});
    for (const std::function<void()>& action : actions)
        action();
    return true;
}

// Skips the same timers DispatchNext holds back. Counting an unpainted window's overdue timer
// would give waits of zero length that fire nothing, and the loop would spin.
std::optional<DialogManager::Clock::time_point> DialogManager::NextPaintedTimerDue() const {
    std::optional<Clock::time_point> next;
    for (const Timer& timer : timers_) {
        const TopLevel* window = Find(timer.window);
        if (!window || !window->painted) continue;
        if (!next || timer.due < *next) next = timer.due;
    }
    return next;
}

// Gives the message to the window's procedure, and a system command it leaves unhandled to
// DefaultSystemCommand. Messages to a window that no longer exists are dropped. The second lookup
// is needed because the procedure may have led to the window's removal.
void DialogManager::Dispatch(const Message& message) {
    TopLevel* window = Find(message.window);
    if (!window) return;
    const BOOL handled = window->procedure(HandleOf(message.window), message.message, message.wParam, message.lParam);
    if (!handled && message.message == WM_SYSCOMMAND) {
        if (TopLevel* stillOpen = Find(message.window)) DefaultSystemCommand(*stillOpen, message.wParam);
    }
}

void DialogManager::DefaultSystemCommand(TopLevel& window, WPARAM command) {
    // The low four bits of a system command are the system's own.
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        if (!window.view.hasMinimizeBox || window.view.minimized) return;
        window.view.minimized = true;
        Changed(window);
        return;
    case SC_RESTORE:
        if (!window.view.minimized) return;
        window.view.minimized = false;
        Changed(window);
        return;
    case SC_CLOSE:
        // An unhandled Close is the dialog's Cancel command.
        if (window.view.hasSystemMenu) Post(window.view.id, WM_COMMAND, IDCANCEL, 0);
        return;
    default:
        return;  // no maximise box and no sizing frame: nothing else applies
    }
}

// There is one queue for all windows, and the innermost modal loop dispatches whatever is at its
// front, whichever window it is for.
void DialogManager::Post(WindowId window, UINT message, WPARAM wParam, LPARAM lParam) {
    queue_.push_back(Message{window, message, wParam, lParam});
}

// ---------------------------------------------------------------- input

void DialogManager::Click(WindowId id, int controlId) {
    // Acts on the state at this moment: a click on a disabled or minimized window, a hidden or
    // disabled control, or static text is ignored. The focus moves first, then the press is
    // posted; the procedure runs later, from the loop.
    TopLevel* window = Find(id);
    if (!window || !window->view.enabled || window->view.minimized) return;
    const ControlView* control = window->view.Control(controlId);
    if (!control || !Operable(*control) || control->kind != ControlKind::PushButton) return;
    if (window->view.focusedControl != controlId) {
        window->view.focusedControl = controlId;
        Changed(*window);
    }
    Press(*window, *window->view.Control(controlId));
}

// For clicks that may have been made before the front end delivered them. If a handler disables a
// button, works for a while and enables it again, a click made meanwhile arrives in the next wait
// with operableSinceWait still false and is dropped; Click alone would accept it. An id without a
// control passes this loop and is refused by Click.
void DialogManager::QueuedClick(WindowId id, int controlId) {
    const TopLevel* window = Find(id);
    if (!window) return;
    for (std::size_t i = 0; i < window->view.controls.size(); ++i)
        if (window->view.controls[i].id == controlId && !window->operableSinceWait[i]) return;
    Click(id, controlId);
}

void DialogManager::Key(WindowId id, DialogKey key) {
    TopLevel* window = Find(id);
    if (!window || !window->view.enabled) return;
    const ControlView* focused = window->view.Control(window->view.focusedControl);
    // A control may hold the focus while disabled, so the focus alone does not allow a press.
    const bool focusedButton = focused && focused->kind == ControlKind::PushButton && Operable(*focused);
    switch (key) {
    case DialogKey::Tab:
        MoveFocus(*window, +1);
        return;
    case DialogKey::ShiftTab:
        MoveFocus(*window, -1);
        return;
    case DialogKey::Space:
        if (focusedButton) Press(*window, *focused);
        return;
    case DialogKey::Enter:
        // Enter tries the focused button, then the default button, then a bare IDOK command with
        // lParam 0, which names no control. With the focus on a disabled button, for example, an
        // operable default button is pressed.
        if (focusedButton) {
            Press(*window, *focused);
        } else if (const ControlView* button = window->view.Control(window->view.defaultButton);
                   button && Operable(*button)) {
            Press(*window, *button);
        } else {
            Post(id, WM_COMMAND, IDOK, 0);
        }
        return;
    case DialogKey::Escape:
        // Sent whether or not the dialog has a control with the id IDCANCEL.
        Post(id, WM_COMMAND, IDCANCEL, 0);
        return;
    case DialogKey::AltF4:
        // Goes through WM_SYSCOMMAND, so the procedure can handle the Close itself before it turns
        // into IDCANCEL.
        SystemCommand(id, SC_CLOSE);
        return;
    case DialogKey::Left:
    case DialogKey::Up:
        MoveFocusInGroup(*window, -1);
        return;
    case DialogKey::Right:
    case DialogKey::Down:
        MoveFocusInGroup(*window, +1);
        return;
    }
}

void DialogManager::SystemCommand(WindowId id, WPARAM command) {
    TopLevel* window = Find(id);
    if (!window || !window->view.enabled) return;
    Post(id, WM_SYSCOMMAND, command, 0);
}

// Opens the way for the window's timers and for ready actions, which both wait for this mark.
// Nothing here clears it again, so it holds until the window is destroyed.
void DialogManager::Painted(WindowId id) {
    if (TopLevel* window = Find(id)) window->painted = true;
}

void DialogManager::Press(TopLevel& window, const ControlView& control) {
    // The index comes from the element's address, so control must be a reference into
    // window.view.controls itself; a copy would give a meaningless index.
    const auto index = static_cast<std::size_t>(&control - window.view.controls.data());
    const auto controlHandle = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(window.controlHandles[index]));
    // lParam: the control's handle in the low word, the notification in the high word.
    const auto lParam = static_cast<LPARAM>((static_cast<uint32_t>(BN_CLICKED) << 16) | controlHandle);
    Post(window.view.id, WM_COMMAND, static_cast<WPARAM>(control.id), lParam);
}

// Moves the focus to the next or previous tab stop that can be operated, wrapping round at the
// ends. The stops are pointers into one vector, so comparing them compares places in the template.
void DialogManager::MoveFocus(TopLevel& window, int step) {
    std::vector<const ControlView*> stops;
    for (const ControlView& control : window.view.controls)
        if (control.tabStop && Operable(control)) stops.push_back(&control);
    if (stops.empty()) return;
    const auto current = std::find_if(stops.begin(), stops.end(),
                                      [&](const ControlView* c) { return c->id == window.view.focusedControl; });
    const int count = static_cast<int>(stops.size());
    int next;
    if (current != stops.end()) {
        // The remainder of a negative number is negative in C++, hence the added count. With three
        // stops, a step back from the first gives (-1 % 3 + 3) % 3 = 2, the last.
        next = ((static_cast<int>(current - stops.begin()) + step) % count + count) % count;
    } else {
        // From a control outside the tab order, continue from its place in the template.
        const ControlView* focused = window.view.Control(window.view.focusedControl);
        // These are the wrapped results, kept when no stop lies on that side. Otherwise, with
        // stops at places 1, 2 and 4 and the focus at 3, a step forward stops at the first one
        // beyond (4), while a step back keeps overwriting until the nearest one before (2).
        next = step > 0 ? 0 : count - 1;
        if (focused) {
            for (int i = 0; i < count; ++i) {
                if (step > 0 && stops[i] > focused) {
                    next = i;
                    break;
                }
                if (step < 0 && stops[i] < focused) next = i;
            }
        }
    }
    window.view.focusedControl = stops[next]->id;
    Changed(window);
}

void DialogManager::MoveFocusInGroup(TopLevel& window, int step) {
    const std::vector<ControlView>& controls = window.view.controls;
    const auto focused = std::find_if(controls.begin(), controls.end(),
                                      [&](const ControlView& c) { return c.id == window.view.focusedControl; });
    if (focused == controls.end()) return;
    // The group runs from the control that starts it to the next one that starts one.
    auto first = focused;
    // If no control before the focus starts a group, the group begins with the first control.
    while (first != controls.begin() && !first->groupStart)
        --first;
    auto last = std::find_if(focused + 1, controls.end(), [](const ControlView& c) { return c.groupStart; });
    const auto size = last - first;
    auto offset = focused - first;
    // Tries each other member once and leaves out the focused one, so a group with no other
    // operable button changes nothing. In a group of four, offset 3 and step +1 give 0, the
    // group's first control.
    for (auto tried = 1; tried < size; ++tried) {
        offset = ((offset + step) % size + size) % size;
        const ControlView& candidate = first[offset];
        // As Tab does, only a push button the user can operate takes the focus.
        if (candidate.kind != ControlKind::PushButton || !Operable(candidate)) continue;
        window.view.focusedControl = candidate.id;
        Changed(window);
        return;
    }
}

// ---------------------------------------------------------------- window services

HWND DialogManager::ControlOf(HWND dialog, int controlId) const {
    const TopLevel* window = Find(IdOf(dialog));
    if (!window) return nullptr;
    // If two controls share an id, the first in the template is taken, as in SetControlText.
    for (std::size_t i = 0; i < window->view.controls.size(); ++i)
        if (window->view.controls[i].id == controlId) return window->controlHandles[i];
    return nullptr;
}

void DialogManager::SetControlText(HWND dialog, int controlId, std::string_view text) {
    TopLevel* window = FindDialog(dialog);
    if (!window) return;
    for (ControlView& control : window->view.controls) {
        if (control.id != controlId) continue;
        control.text = text;
        Changed(*window);
        return;
    }
}

// Takes a window's handle or a control's, and returns whether it was disabled before the call, as
// EnableWindow does in Windows. An unknown handle also gives false.
bool DialogManager::Enable(HWND handle, bool enable) {
    bool* enabled = nullptr;
    TopLevel* window = FindDialog(handle);
    if (window) {
        enabled = &window->view.enabled;
    } else if (auto control = controls_.find(handle); control != controls_.end()) {
        // Destroy erases a window's control handles along with the window, so a handle found in
        // controls_ has a living window.
        window = Find(control->second.window);
        enabled = &window->view.controls[control->second.index].enabled;
    }
    if (!enabled) return false;
    const bool wasDisabled = !*enabled;
    // The front end hears only of real changes, so repeated calls with the same value cost no
    // redraw.
    if (*enabled != enable) {
        *enabled = enable;
        Changed(*window);
    }
    return wasDisabled;
}

// Returns the control that had the focus before, or nullptr if none had. An unknown handle, a
// window's own included, leaves the focus alone.
HWND DialogManager::Focus(HWND handle) {
    auto control = controls_.find(handle);
    if (control == controls_.end()) return nullptr;
    TopLevel& window = *Find(control->second.window);
    const HWND previous = ControlOf(HandleOf(window.view.id), window.view.focusedControl);
    // As in Windows, a disabled control may hold the focus; it just takes no input.
    const int id = window.view.controls[control->second.index].id;
    if (window.view.focusedControl != id) {
        window.view.focusedControl = id;
        Changed(window);
    }
    return previous;
}

bool DialogManager::StartTimer(HWND handle, UINT timerId, std::chrono::milliseconds period, TIMERPROC callback) {
    TopLevel* window = FindDialog(handle);
    if (!window || timerId == 0) return false;
    // Starting an id that is already running replaces that timer, so a window has at most one
    // timer for each id and the period begins anew.
    StopTimer(handle, timerId);
    // A period of zero would be due again on every pass, and DispatchNext would keep firing it
    // without ever reaching the wait for input.
    period = std::max(period, std::chrono::milliseconds(1));
    timers_.push_back(Timer{window->view.id, timerId, callback, period, clock_.Now() + period});
    return true;
}

// Returns false when there was no such timer. A timer's own handler may call this, because
// DispatchNext works from a copy once the timer fires.
bool DialogManager::StopTimer(HWND handle, UINT timerId) {
    const WindowId id = IdOf(handle);
    return std::erase_if(timers_, [&](const Timer& t) { return t.window == id && t.id == timerId; }) > 0;
}

void DialogManager::RingBell() {
    if (frontEnd_) frontEnd_->RingBell();
}

// The action is only stored here. It runs once, from a modal loop with a painted window and
// nothing more urgent to do.
void DialogManager::WhenReady(std::function<void()> action) {
    whenReady_.push_back(std::move(action));
}

HCURSOR DialogManager::SetCursor(HCURSOR cursor) {
    // The previous cursor is rebuilt from its shape, so after a cursor that shows none it is
    // nullptr.
    const HCURSOR previous = CursorOfShape(cursorShape_);
    const CursorShape shape = ShapeOfCursor(cursor);
    if (shape != cursorShape_) {
        cursorShape_ = shape;
        if (frontEnd_) frontEnd_->CursorChanged(cursorShape_, cursorDisplayCount_ >= 0);
    }
    return previous;
}

// Visibility is a count, as in Windows, so hides and shows must balance. From 0, two hides give -2
// and the first of two shows gives -1, still hidden; the second brings back 0 and the cursor. The
// front end is told only when the count crosses between -1 and 0.
int DialogManager::ShowCursor(bool show) {
    const bool wasVisible = cursorDisplayCount_ >= 0;
    cursorDisplayCount_ += show ? 1 : -1;
    if (frontEnd_ && wasVisible != (cursorDisplayCount_ >= 0))
        frontEnd_->CursorChanged(cursorShape_, cursorDisplayCount_ >= 0);
    return cursorDisplayCount_;
}

}  // namespace platform
