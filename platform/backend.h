// What the back ends of this folder share among themselves (never included above it): the
// queued quit, the box a back end shows once the hook and the unattended mode are past, and
// the dialog record's mirror on screen.
#pragma once
#include "platform/dialog.h"
#include "platform/window.h"

// Takes the WM_QUIT that platformPostQuit queued, once; 0 when none is waiting.
int platformTakeQuit(PlatformMessage* message);
// The desktop's own modal box (window_sdl.cpp or window_win32.cpp).
void platformShowBox(const char* text, const char* caption, unsigned icon);
// Brings the dialog on screen, if it is the one shown, in line with its record: check states
// and keyboard focus (dialog_gtk.cpp or dialog_win32.cpp).
void platformDialogMirror(const PlatformDialog* dialog);
