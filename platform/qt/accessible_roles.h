// What a screen reader is told about the front end's windows, beyond what
// Qt's own widgets say: the dialog is a dialog (a plain top-level QWidget
// would be a "filler"), a static text that labels no control is the
// dialog's status line (whose changes are announced), and the application
// carries the program's display name rather than its desktop id.
#pragma once

class QLabel;

namespace platform {

// Installs the accessibility factory; once per process, before the first window.
void InstallAccessibleRoles();

// Marks a static text as a status line: on Windows a static text labels the
// control after it, so one with no control after it only reports.
void MarkStatusLine(QLabel& label);

}  // namespace platform
