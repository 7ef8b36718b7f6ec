// The setup dialog's procedure and its modal run; the settings it fills live here.
#include "app/dialog.h"

#include "app/settings.h"
#include "content/dialog_template.h"
#include "platform/messages.h"

// Runs the modal setup dialog and turns its controls into the shared settings. The procedure ticks
// the defaults on WM_INITDIALOG; Run copies the controls and ends with 1, while Cancel ends with 0
// and leaves the settings as they were. One resolution table serves both the dialog's buttons and
// zintChooseResolution.
Settings settings;

// What each resolution button sets.
struct Resolution {
    int id;
    int screenWidth, screenHeight;
    int captureWidth, captureHeight;
};

static const Resolution resolutions[] = {
    {IDC_640X480, 640, 480, 512, 256},
    {IDC_800X600, 800, 600, 512, 512},
    {IDC_1024X768, 1024, 768, 1024, 512},
};

static int checked(PlatformDialog* dialog, int id)
{
    return platformDialogIsChecked(dialog, id) == BST_CHECKED ? 1 : 0;
}

// The capture texture sizes are not touched here, so zintCaptureTextureSize has to run afterwards,
// as it does in zintInit.
static void applyResolution(const Resolution& r)
{
    settings.screenWidth = r.screenWidth;
    settings.screenHeight = r.screenHeight;
    settings.captureWidth = r.captureWidth;
    settings.captureHeight = r.captureHeight;
}

int zintChooseResolution(int width, int height)
{
    for (const Resolution& r : resolutions)
        if (r.screenWidth == width && r.screenHeight == height) {
            applyResolution(r);
            return 1;
        }
    return 0;
}

// Reads every control into the settings.
static void takeChoices(PlatformDialog* dialog)
{
    settings.fullscreen = checked(dialog, IDC_FULLSCREEN);
    settings.vsync = checked(dialog, IDC_VSYNC);
    settings.loopMusic = checked(dialog, IDC_LOOP);
    settings.fsaa = checked(dialog, IDC_FSAA);
    // Should several be checked, the last one wins.
    for (const Resolution& r : resolutions) {
        // With no button checked the sizes keep their earlier values, at first 640x480 and
        // 512x256.
        if (checked(dialog, r.id))
            applyResolution(r);
    }
}

bool zintSetupDialogProc(PlatformDialog* dialog, unsigned message, uintptr_t wParam,
                         intptr_t lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        platformDialogCheck(dialog, IDC_FULLSCREEN, BST_CHECKED);
        platformDialogCheck(dialog, IDC_640X480, BST_CHECKED);
        platformDialogCheck(dialog, IDC_VSYNC, BST_CHECKED);
        return true;
    case WM_DESTROY:
        return true;
    case WM_COMMAND:
        // The low word of wParam holds the control's id; the high word carries a notification
        // code, so it is masked off.
        switch (wParam & 0xFFFF) {
        case IDCANCEL:
            platformDialogEnd(dialog, 0);
            break;
        case IDC_RUN:
            takeChoices(dialog);
            platformDialogEnd(dialog, 1);
            break;
        }
        return true;
    }
    return false;
}

int zintSetupDialog()
{
    return platformDialogRun(&setupDialogTemplate, zintSetupDialogProc);
}
