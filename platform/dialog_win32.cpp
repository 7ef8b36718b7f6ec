// The dialog record on screen through the desktop's own dialog manager (the Windows back end):
// the template table becomes an in-memory dialog template for DialogBoxIndirectParam. The
// dialog manager does the clicking, tabbing and grouping itself, by the same style bits the
// record's rules follow; the record takes the check states and focus from the controls before
// each command reaches the procedure, and the controls take what the procedure sets.
#include "platform/backend.h"
#include "platform/messages.h"

// After our own headers: windows.h defines the same message, style and button names as macros
// of the same values.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <vector>

static PlatformDialog* shown;
static HWND shownWindow;
static const DialogTemplate* shownLayout;
static PlatformDialogProc shownProc;
static char failure[256];

// ---- the in-memory template --------------------------------------------------------------

static void putWord(std::vector<WORD>* words, unsigned value)
{
    words->push_back(WORD(value));
}

static void putLong(std::vector<WORD>* words, uint32_t value)
{
    putWord(words, value & 0xFFFF);
    putWord(words, value >> 16);
}

static void putText(std::vector<WORD>* words, const char* text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::vector<wchar_t> wide(length > 0 ? size_t(length) : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, wide.data(), length);
    for (size_t i = 0; i < wcslen(wide.data()) + 1; i++)
        putWord(words, wide[i]);
}

// Each control's record starts on a four-byte boundary.
static void alignLong(std::vector<WORD>* words)
{
    if (words->size() % 2)
        putWord(words, 0);
}

// A DLGTEMPLATE followed by one DLGITEMTEMPLATE per control, every control a button of the
// kind its style names (group boxes are buttons too).
static std::vector<WORD> dialogTemplate(const DialogTemplate* layout)
{
    std::vector<WORD> words;
    putLong(&words, layout->style);
    putLong(&words, 0); // extended style
    putWord(&words, unsigned(layout->controls.size()));
    for (int value : {layout->x, layout->y, layout->width, layout->height})
        putWord(&words, unsigned(value));
    putWord(&words, 0); // no menu
    putWord(&words, 0); // the dialog manager's own window class
    putText(&words, layout->caption);
    if (layout->style & DS_SETFONT) {
        putWord(&words, unsigned(layout->fontSize));
        putText(&words, layout->font);
    }
    for (const DialogControl& control : layout->controls) {
        alignLong(&words);
        putLong(&words, control.style);
        putLong(&words, 0);
        for (int value : {control.x, control.y, control.width, control.height})
            putWord(&words, unsigned(value));
        putWord(&words, unsigned(control.id));
        putWord(&words, 0xFFFF); // a predefined class, by its atom:
        putWord(&words, 0x0080); // the button
        putText(&words, control.text);
        putWord(&words, 0); // no creation data
    }
    return words;
}

// ---- record and controls ---------------------------------------------------------------------

static int isCheckable(const DialogControl& control)
{
    uint32_t kind = control.style & BS_TYPEMASK;
    return kind == BS_AUTOCHECKBOX || kind == BS_AUTORADIOBUTTON;
}

void platformDialogMirror(const PlatformDialog* dialog)
{
    if (dialog != shown || !shownWindow)
        return;
    for (size_t i = 0; i < dialog->layout->controls.size(); i++) {
        const DialogControl& control = dialog->layout->controls[i];
        if (isCheckable(control))
            CheckDlgButton(shownWindow, control.id, UINT(dialog->checks[i]));
    }
    if (dialog->focus >= 0) {
        HWND control = GetDlgItem(shownWindow, dialog->layout->controls[dialog->focus].id);
        if (control && GetFocus() != control)
            SendMessageW(shownWindow, WM_NEXTDLGCTL, WPARAM(control), TRUE);
    }
}

// What the dialog manager did on screen since the last command, into the record.
static void takeFromControls(PlatformDialog* dialog)
{
    HWND focus = GetFocus();
    for (size_t i = 0; i < dialog->layout->controls.size(); i++) {
        const DialogControl& control = dialog->layout->controls[i];
        if (isCheckable(control))
            dialog->checks[i] = IsDlgButtonChecked(shownWindow, control.id) == BST_CHECKED
                                    ? BST_CHECKED
                                    : BST_UNCHECKED;
        if (control.id != IDC_STATIC && focus && focus == GetDlgItem(shownWindow, control.id))
            dialog->focus = int(i);
    }
}

static INT_PTR CALLBACK dialogMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        shownWindow = hwnd;
        platformDialogOpen(shown, shownLayout, shownProc);
        // The focus is placed already (the first tab stop, as the record has it).
        return FALSE;
    case WM_COMMAND:
        // Clicks only: Enter, Escape and the close button arrive as clicks too.
        if (HIWORD(wParam) != BN_CLICKED)
            return FALSE;
        takeFromControls(shown);
        platformDialogCommand(shown, LOWORD(wParam));
        if (shown->ended)
            EndDialog(hwnd, shown->result);
        return TRUE;
    case WM_DESTROY:
        platformDialogDestroy(shown);
        shownWindow = nullptr;
        return TRUE;
    }
    return FALSE;
}

int platformDialogRun(const DialogTemplate* layout, PlatformDialogProc proc)
{
    std::vector<WORD> words = dialogTemplate(layout);
    PlatformDialog dialog;
    shown = &dialog;
    shownLayout = layout;
    shownProc = proc;
    INT_PTR result = DialogBoxIndirectParamW(
        GetModuleHandleW(nullptr), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()), nullptr,
        dialogMessage, 0);
    shown = nullptr;
    if (result == -1) {
        snprintf(failure, sizeof failure,
                 "Cannot show the setup dialog (display mode and options): Windows error %lu",
                 GetLastError());
        return DIALOG_FAILED;
    }
    if (!dialog.ended) {
        snprintf(failure, sizeof failure, "The setup dialog was closed without an answer");
        return DIALOG_FAILED;
    }
    return dialog.result;
}

const char* platformDialogFailure()
{
    return failure;
}
