// The setup dialog: its procedure, which turns the viewer's choices into the settings, and
// the modal run that shows it before anything else.
#pragma once
#include <cstdint>

#include "platform/dialog.h"

bool zintSetupDialogProc(PlatformDialog* dialog, unsigned message, uintptr_t wParam,
                         intptr_t lParam);
// Shows the setup dialog modally: 1 for Run, 0 for Exit (also Escape and the close button),
// DIALOG_FAILED when it cannot be shown (platformDialogFailure says why).
int zintSetupDialog();
// Sets the screen and capture sizes of the dialog's resolution width x height, as its button
// would; 0 (settings untouched) when the dialog offers no such resolution.
int zintChooseResolution(int width, int height);
