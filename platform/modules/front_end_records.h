// The two interfaces of platform/frontend.h in C terms, for front ends in
// modules: windows as plain records, and each side's calls as function
// pointers with the context they act on. The program hands a module the
// dialog manager's input as a DialogInputRecord and gets the front end back
// as a FrontEndRecord; neither side calls the other's C++.
#pragma once

#include <cstdint>

extern "C" {

// A ControlView; text is valid for the call the record is passed to.
struct ControlRecord {
    int id;
    int kind;  // platform::ControlKind
    const char* text;
    int x, y, width, height;
    int visible, enabled, tabStop, groupStart;
};

// A WindowView; its strings and controls are valid for the call the record
// is passed to.
struct WindowRecord {
    int id;
    int kind;  // platform::WindowKind
    int hasOwner;
    int owner;
    const char* caption;
    int placedByWindowManager;
    int x, y, width, height;
    int hasSystemMenu, hasMinimizeBox, hasMaximizeBox, resizable, minimized, enabled;
    int icon;  // platform::MessageIcon
    const ControlRecord* controls;
    int controlCount;
    int focusedControl;
    int defaultButton;
};

typedef void (*WindowVisitor)(void* visitContext, const WindowRecord* window);

// platform::DialogInput, acting on dialogs.
struct DialogInputRecord {
    void* dialogs;
    void (*click)(void* dialogs, int window, int controlId);
    void (*queuedClick)(void* dialogs, int window, int controlId);
    void (*key)(void* dialogs, int window, int key);  // platform::DialogKey
    void (*systemCommand)(void* dialogs, int window, uintptr_t command);
    void (*painted)(void* dialogs, int window);
    // Calls visit with every open window, oldest first.
    void (*windows)(void* dialogs, WindowVisitor visit, void* visitContext);
    // Calls visit with the window and returns 1 when it is open; 0 otherwise.
    int (*window)(void* dialogs, int window, WindowVisitor visit, void* visitContext);
};

// platform::FrontEnd, acting on frontEnd, which destroy deletes.
struct FrontEndRecord {
    void* frontEnd;
    void (*windowCreated)(void* frontEnd, const WindowRecord* window);
    void (*showWindow)(void* frontEnd, const WindowRecord* window);
    void (*windowChanged)(void* frontEnd, const WindowRecord* window);
    void (*windowDestroyed)(void* frontEnd, int window);
    void (*cursorChanged)(void* frontEnd, int shape, int visible);        // platform::CursorShape
    void (*waitForInput)(void* frontEnd, long long timeoutMilliseconds);  // negative: for ever
    void (*ringBell)(void* frontEnd);
    void (*destroy)(void* frontEnd);
};

// platform::FrontEndOpening: frontEnd.frontEnd is nullptr when there is none.
struct FrontEndOpeningRecord {
    FrontEndRecord frontEnd;
    char whyNot[512];
    int fatal;
};

// A front-end module's entry (the terminal's, the desktop's).
struct FrontEndModuleEntry {
    int version;  // platform::FrontEndModuleVersion
    // Opens the front end; its input goes to dialogs, which must outlive it.
    // Only argv[0] is looked at.
    void (*open)(int argc, char** argv, const DialogInputRecord* dialogs, FrontEndOpeningRecord* opening);
};
}
