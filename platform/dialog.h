// Modal dialogs built from a compiled-in template: a table of buttons, check boxes, radio
// buttons and group boxes placed in dialog units, driven by a dialog procedure that receives
// WM_INITDIALOG, WM_COMMAND (control id in the low word of wParam) and WM_DESTROY.
//
// The check states and the keyboard focus live in a plain record (PlatformDialog); the
// procedure reads and writes only that record, and the controls on screen mirror it (GTK on
// Linux, the desktop's own dialog manager on Windows). So the same record can be driven
// without a display: open it, click its controls, press keys.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

// ---- template --------------------------------------------------------------------------------

// Window style bits of the dialog and its controls.
constexpr uint32_t WS_POPUP = 0x80000000;
constexpr uint32_t WS_CHILD = 0x40000000;
constexpr uint32_t WS_VISIBLE = 0x10000000;
constexpr uint32_t WS_CAPTION = 0x00C00000;
constexpr uint32_t WS_SYSMENU = 0x00080000;
// Starts a new group: radio buttons uncheck each other and arrow keys move only within one.
constexpr uint32_t WS_GROUP = 0x00020000;
// Tab and Shift+Tab stop at this control.
constexpr uint32_t WS_TABSTOP = 0x00010000;
constexpr uint32_t DS_SETFONT = 0x0040;
// The dialog takes the keyboard focus as soon as it is on screen.
constexpr uint32_t DS_SETFOREGROUND = 0x0200;
// The dialog is centred on the screen instead of placed at its x, y.
constexpr uint32_t DS_CENTER = 0x0800;

// Button kinds: the low four bits of a control's style.
constexpr uint32_t BS_TYPEMASK = 0x000F;
constexpr uint32_t BS_PUSHBUTTON = 0x0000;
// The push button that Enter presses.
constexpr uint32_t BS_DEFPUSHBUTTON = 0x0001;
// A check box that toggles itself when clicked.
constexpr uint32_t BS_AUTOCHECKBOX = 0x0003;
constexpr uint32_t BS_GROUPBOX = 0x0007;
// A radio button that checks itself and unchecks the others of its group when clicked.
constexpr uint32_t BS_AUTORADIOBUTTON = 0x0009;
// A flat rather than a raised look; GTK draws every button in its theme's one look.
constexpr uint32_t BS_FLAT = 0x8000;

// Command sent by Escape and by the close button of the title bar.
constexpr int IDCANCEL = 2;
// Id of a control that sends no commands (a group box).
constexpr int IDC_STATIC = -1;

struct DialogControl {
    int id;
    const char* text;
    uint32_t style; // WS_* bits and the button kind
    int x, y, width, height; // dialog units
};

struct DialogTemplate {
    uint32_t style; // WS_* and DS_* bits
    int x, y, width, height; // dialog units
    const char* caption;
    const char* font;
    int fontSize; // points
    std::span<const DialogControl> controls; // in tab order
};

// ---- the dialog record -----------------------------------------------------------------------

struct PlatformDialog;

// Returns true when it handled the message.
typedef bool (*PlatformDialogProc)(PlatformDialog* dialog, unsigned message, uintptr_t wParam,
                                   intptr_t lParam);

struct PlatformDialog {
    const DialogTemplate* layout = nullptr;
    PlatformDialogProc proc = nullptr;
    std::vector<int> checks; // BST_* of each control, by template index
    int focus = -1; // template index of the control with the keyboard focus
    int ended = 0; // set by platformDialogEnd; input is ignored from then on
    int result = 0;
};

// Keys the dialog handles itself.
enum DialogKey {
    DIALOG_KEY_TAB, // next tab stop
    DIALOG_KEY_BACKTAB, // previous tab stop (Shift+Tab)
    DIALOG_KEY_NEXT, // next control of the group (Down, Right)
    DIALOG_KEY_PREVIOUS, // previous control of the group (Up, Left)
    DIALOG_KEY_SPACE, // clicks the focused control
    DIALOG_KEY_ENTER, // the focused push button, otherwise the default one (BS_DEFPUSHBUTTON)
    DIALOG_KEY_ESCAPE, // IDCANCEL
};

// Fills the record from the template, puts the focus on the first tab stop and sends
// WM_INITDIALOG (lParam 0).
void platformDialogOpen(PlatformDialog* dialog, const DialogTemplate* layout,
                        PlatformDialogProc proc);
// Sends WM_DESTROY.
void platformDialogDestroy(PlatformDialog* dialog);
// What a mouse click on the control does: an auto check box toggles, an auto radio button
// checks itself and unchecks the other radio buttons of its group, then WM_COMMAND with the
// control id goes to the procedure. Group boxes and unknown ids do nothing.
void platformDialogClick(PlatformDialog* dialog, int id);
// What a key does: moves the focus, clicks the focused control or sends a command.
void platformDialogKey(PlatformDialog* dialog, DialogKey key);
// Sends WM_COMMAND with id in the low word of wParam, as the title bar's close button does
// with IDCANCEL.
void platformDialogCommand(PlatformDialog* dialog, int id);

// ---- operations for the dialog procedure -----------------------------------------------------

// Sets a check box or radio button to BST_CHECKED or BST_UNCHECKED; nothing else changes
// (no group rules). Other controls and unknown ids are ignored.
void platformDialogCheck(PlatformDialog* dialog, int id, int state);
// BST_CHECKED or BST_UNCHECKED; BST_UNCHECKED for unknown ids.
int platformDialogIsChecked(const PlatformDialog* dialog, int id);
// Ends the modal run with this result once the procedure returns.
void platformDialogEnd(PlatformDialog* dialog, int result);

// ---- on screen -------------------------------------------------------------------------------

constexpr int DIALOG_FAILED = -1;

// Shows the dialog modally until the procedure ends it; returns the result given to
// platformDialogEnd. The dialog is gone from the screen when this returns. DIALOG_FAILED when
// it cannot be shown (no display); platformDialogFailure then says why.
int platformDialogRun(const DialogTemplate* layout, PlatformDialogProc proc);
const char* platformDialogFailure();
