// The setup dialog's template as a table: one row per control, in tab order, positions and
// sizes in dialog units.
#include "content/dialog_template.h"

// Every control is a visible child window.
constexpr uint32_t CONTROL = WS_CHILD | WS_VISIBLE;

static const DialogControl setupControls[] = {
    // id            text            kind and style                                     x    y   w    h
    {IDC_RUN,        "Run",          CONTROL | BS_DEFPUSHBUTTON | BS_FLAT | WS_TABSTOP,  7, 113, 30,  15},
    {IDC_FULLSCREEN, "Fullscreen",   CONTROL | BS_AUTOCHECKBOX | WS_TABSTOP,            15,  53, 48,  10},
    {IDC_640X480,    "640x480",      CONTROL | BS_AUTORADIOBUTTON,                      15,  18, 47,  10},
    {IDC_800X600,    "800x600",      CONTROL | BS_AUTORADIOBUTTON,                      15,  29, 47,  10},
    {IDC_1024X768,   "1024x768",     CONTROL | BS_AUTORADIOBUTTON,                      15,  40, 51,  10},
    {IDC_STATIC,     "Display mode", CONTROL | BS_GROUPBOX | BS_FLAT,                    7,   5, 63, 104},
    {IDCANCEL,       "Exit",         CONTROL | BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP,    40, 113, 30,  15},
    {IDC_LOOP,       "Loop",         CONTROL | BS_AUTOCHECKBOX | WS_TABSTOP,            15,  66, 48,  10},
    {IDC_VSYNC,      "VSync",        CONTROL | BS_AUTOCHECKBOX | WS_TABSTOP,            15,  78, 48,  10},
    {IDC_FSAA,       "FSAA",         CONTROL | BS_AUTOCHECKBOX | WS_TABSTOP,            15,  91, 48,  10},
};

const DialogTemplate setupDialogTemplate = {
    WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_CENTER | DS_SETFOREGROUND | DS_SETFONT,
    0, 0, 77, 135,
    "ZINT",
    "Verdana", 8,
    setupControls,
};
