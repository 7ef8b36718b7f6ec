// The setup dialog's template: caption, font, size and its ten controls in tab order, with
// the ids its dialog procedure answers to.
#pragma once
#include "platform/dialog.h"

// Control ids; Exit is IDCANCEL, so that Escape and the close button mean Exit.
constexpr int IDC_RUN = 1000;
constexpr int IDC_FULLSCREEN = 1003;
constexpr int IDC_640X480 = 1004;
constexpr int IDC_800X600 = 1005;
constexpr int IDC_1024X768 = 1006;
constexpr int IDC_LOOP = 1007;
constexpr int IDC_VSYNC = 1008;
constexpr int IDC_FSAA = 1009;

extern const DialogTemplate setupDialogTemplate;
