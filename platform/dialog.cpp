// The dialog record of a modal dialog from a template, and its button and keyboard rules: the
// same on every desktop. The window on screen (dialog_gtk.cpp, dialog_win32.cpp) mirrors it.
#include "platform/backend.h"
#include "platform/messages.h"

static const DialogControl& controlAt(const PlatformDialog* dialog, int index)
{
    return dialog->layout->controls[index];
}

static uint32_t kindAt(const PlatformDialog* dialog, int index)
{
    return controlAt(dialog, index).style & BS_TYPEMASK;
}

static int controlCount(const PlatformDialog* dialog)
{
    return int(dialog->layout->controls.size());
}

// Template index of the control with this id, -1 if there is none.
static int indexOf(const PlatformDialog* dialog, int id)
{
    for (int i = 0; i < controlCount(dialog); i++)
        if (controlAt(dialog, i).id == id) return i;
    return -1;
}

// The group of a control runs from the nearest control at or before it that has WS_GROUP (or
// the first control) up to the next control that has WS_GROUP.
static void groupOf(const PlatformDialog* dialog, int index, int* first, int* end)
{
    *first = index;
    while (*first > 0 && !(controlAt(dialog, *first).style & WS_GROUP)) --*first;
    *end = index + 1;
    while (*end < controlCount(dialog) && !(controlAt(dialog, *end).style & WS_GROUP)) ++*end;
}

// The next control in [first, end) after `from` in `direction` (+1 or -1), wrapping around,
// that can hold the focus and has all the style bits of `need`; -1 if there is none.
static int step(const PlatformDialog* dialog, int from, int first, int end, int direction,
                uint32_t need)
{
    int count = end - first;
    int at = from >= first && from < end ? from - first : (direction > 0 ? count - 1 : 0);
    for (int n = 0; n < count; n++) {
        at = (at + direction + count) % count;
        const DialogControl& control = controlAt(dialog, first + at);
        if ((control.style & BS_TYPEMASK) != BS_GROUPBOX && (control.style & need) == need)
            return first + at;
    }
    return -1;
}

static bool isPushButton(uint32_t kind)
{
    return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

void platformDialogOpen(PlatformDialog* dialog, const DialogTemplate* layout,
                        PlatformDialogProc proc)
{
    dialog->layout = layout;
    dialog->proc = proc;
    dialog->checks.assign(layout->controls.size(), BST_UNCHECKED);
    dialog->ended = 0;
    dialog->result = 0;
    dialog->focus = step(dialog, -1, 0, controlCount(dialog), 1, WS_TABSTOP);
    proc(dialog, WM_INITDIALOG, 0, 0);
    platformDialogMirror(dialog);
}

void platformDialogDestroy(PlatformDialog* dialog)
{
    dialog->proc(dialog, WM_DESTROY, 0, 0);
}

void platformDialogCommand(PlatformDialog* dialog, int id)
{
    if (dialog->ended) return;
    // The notification code (high word) is 0, a click.
    dialog->proc(dialog, WM_COMMAND, uintptr_t(id) & 0xFFFF, 0);
}

void platformDialogClick(PlatformDialog* dialog, int id)
{
    int index = indexOf(dialog, id);
    if (index < 0 || dialog->ended) return;
    uint32_t kind = kindAt(dialog, index);
    if (kind == BS_GROUPBOX) return;
    if (kind == BS_AUTOCHECKBOX)
        dialog->checks[index] = dialog->checks[index] == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (kind == BS_AUTORADIOBUTTON) {
        int first, end;
        groupOf(dialog, index, &first, &end);
        for (int i = first; i < end; i++)
            if (kindAt(dialog, i) == BS_AUTORADIOBUTTON)
                dialog->checks[i] = i == index ? BST_CHECKED : BST_UNCHECKED;
    }
    dialog->focus = index;
    platformDialogMirror(dialog);
    platformDialogCommand(dialog, id);
}

void platformDialogKey(PlatformDialog* dialog, DialogKey key)
{
    if (dialog->ended) return;
    int count = controlCount(dialog);
    switch (key) {
    case DIALOG_KEY_TAB:
    case DIALOG_KEY_BACKTAB: {
        int next = step(dialog, dialog->focus, 0, count, key == DIALOG_KEY_TAB ? 1 : -1,
                        WS_TABSTOP);
        if (next >= 0) dialog->focus = next;
        break;
    }
    case DIALOG_KEY_NEXT:
    case DIALOG_KEY_PREVIOUS: {
        if (dialog->focus < 0) break;
        int first, end;
        groupOf(dialog, dialog->focus, &first, &end);
        int next = step(dialog, dialog->focus, first, end, key == DIALOG_KEY_NEXT ? 1 : -1, 0);
        if (next < 0) break;
        dialog->focus = next;
        // Arriving at a radio button picks it, so the arrows choose within a group.
        if (kindAt(dialog, next) == BS_AUTORADIOBUTTON && dialog->checks[next] != BST_CHECKED)
            platformDialogClick(dialog, controlAt(dialog, next).id);
        break;
    }
    case DIALOG_KEY_SPACE:
        if (dialog->focus >= 0) platformDialogClick(dialog, controlAt(dialog, dialog->focus).id);
        break;
    case DIALOG_KEY_ENTER: {
        // A focused push button answers Enter itself; elsewhere the default button does.
        int target = dialog->focus >= 0 && isPushButton(kindAt(dialog, dialog->focus))
                         ? dialog->focus
                         : -1;
        for (int i = 0; i < count && target < 0; i++)
            if (kindAt(dialog, i) == BS_DEFPUSHBUTTON) target = i;
        if (target >= 0) platformDialogCommand(dialog, controlAt(dialog, target).id);
        break;
    }
    case DIALOG_KEY_ESCAPE:
        platformDialogCommand(dialog, IDCANCEL);
        break;
    }
    platformDialogMirror(dialog);
}

void platformDialogCheck(PlatformDialog* dialog, int id, int state)
{
    int index = indexOf(dialog, id);
    if (index < 0) return;
    uint32_t kind = kindAt(dialog, index);
    if (kind != BS_AUTOCHECKBOX && kind != BS_AUTORADIOBUTTON) return;
    dialog->checks[index] = state == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
    platformDialogMirror(dialog);
}

int platformDialogIsChecked(const PlatformDialog* dialog, int id)
{
    int index = indexOf(dialog, id);
    return index < 0 ? BST_UNCHECKED : dialog->checks[index];
}

void platformDialogEnd(PlatformDialog* dialog, int result)
{
    dialog->ended = 1;
    dialog->result = result;
}
