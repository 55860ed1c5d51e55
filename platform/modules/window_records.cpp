/*
 * Flattens a WindowView into a record of plain numbers and borrowed pointers, and rebuilds a view
 * that owns its data from such a record. Enums travel as int and the optional owner as a flag with
 * a value. The two directions must stay in step: a field added to one but not the other is
 * silently lost on the way.
 */
#include "platform/modules/window_records.h"

namespace platform {

WindowRecordOf::WindowRecordOf(const WindowView& view) {
    controls_.reserve(view.controls.size());
    for (const ControlView& control : view.controls)
        controls_.push_back(ControlRecord{control.id, static_cast<int>(control.kind), control.text.c_str(), control.x,
                                          control.y, control.width, control.height, control.visible, control.enabled,
                                          control.tabStop, control.groupStart});
    record_.id = view.id;
    record_.kind = static_cast<int>(view.kind);
    // The flag alone tells whether there is an owner; the 0 stored without one is filler that
    // ViewOf ignores.
    record_.hasOwner = view.owner.has_value();
    record_.owner = view.owner.value_or(0);
    record_.caption = view.caption.c_str();
    record_.placedByWindowManager = view.placedByWindowManager;
    record_.x = view.x;
    record_.y = view.y;
    record_.width = view.width;
    record_.height = view.height;
    record_.hasSystemMenu = view.hasSystemMenu;
    record_.hasMinimizeBox = view.hasMinimizeBox;
    record_.hasMaximizeBox = view.hasMaximizeBox;
    record_.resizable = view.resizable;
    record_.minimized = view.minimized;
    record_.enabled = view.enabled;
    record_.icon = static_cast<int>(view.icon);
    // Taken only after the last push_back, since a growing vector moves its elements and would
    // leave this pointer dangling.
    record_.controls = controls_.data();
    record_.controlCount = static_cast<int>(controls_.size());
    record_.focusedControl = view.focusedControl;
    record_.defaultButton = view.defaultButton;
}

WindowView ViewOf(const WindowRecord& record) {
    WindowView view;
    view.id = record.id;
    // The cast checks nothing, so both sides must number the enumerators alike.
    view.kind = static_cast<WindowKind>(record.kind);
    if (record.hasOwner) view.owner = record.owner;
    // Copies the characters up to the first NUL, so the view doesn't depend on the record
    // afterwards; the pointer must not be null.
    view.caption = record.caption;
    view.placedByWindowManager = record.placedByWindowManager != 0;
    view.x = record.x;
    view.y = record.y;
    view.width = record.width;
    view.height = record.height;
    view.hasSystemMenu = record.hasSystemMenu != 0;
    view.hasMinimizeBox = record.hasMinimizeBox != 0;
    view.hasMaximizeBox = record.hasMaximizeBox != 0;
    view.resizable = record.resizable != 0;
    view.minimized = record.minimized != 0;
    view.enabled = record.enabled != 0;
    view.icon = static_cast<MessageIcon>(record.icon);
    // The count must not be negative: as an unsigned size, -1 would become huge and reserve would
    // throw. With 0, the controls pointer is never read.
    view.controls.reserve(record.controlCount);
    for (int i = 0; i < record.controlCount; ++i) {
        const ControlRecord& control = record.controls[i];
        view.controls.push_back(ControlView{control.id, static_cast<ControlKind>(control.kind), control.text, control.x,
                                            control.y, control.width, control.height, control.visible != 0,
                                            control.enabled != 0, control.tabStop != 0, control.groupStart != 0});
    }
    view.focusedControl = record.focusedControl;
    view.defaultButton = record.defaultButton;
    return view;
}

}  // namespace platform
