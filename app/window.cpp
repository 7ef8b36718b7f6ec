// The one visible window and its GL context on top of the platform layer: the main window,
// its multisampled replacement, swap, close, and the colour-depth and clamp-mode check.
#include "app/window.h"

#include "app/fatal.h"
#include "app/settings.h"

#include "platform/gl.h"

#include <cstdio>
#include <initializer_list>

int destroyingWindow = 0;
int clampMode = GL_CLAMP;
int viewerWaits = 1;

// Only one of the two is in use at a time; settings.fsaa says which once start-up is done.
static PlatformWindow* mainWindow = nullptr;
static PlatformWindow* multisampleWindow = nullptr;

static char failureNote[200];

// A desktop without the dialog's mode (the default is 640x480, which many flat panels lack)
// is the likeliest failure, and the one the user can get past.
static int zintEnterFullscreen(PlatformWindow* window, int width, int height, int colourBits)
{
    if (platformEnterFullscreen(window, width, height, colourBits))
        return 1;
    snprintf(failureNote, sizeof failureNote,
             "The display refused the full-screen mode %dx%d at %d bits per pixel; untick "
             "Fullscreen in the setup dialog to run in a window of that size, or choose "
             "another display mode there",
             width, height, colourBits);
    return 0;
}

const char* zintWindowFailureNote()
{
    return failureNote[0] ? failureNote : nullptr;
}

static PlatformWindow*& windowInUse()
{
    return settings.fsaa ? multisampleWindow : mainWindow;
}

// A window of the given mode, with a warning box of its own when the desktop refuses it (the
// caller then reports the failure as fatal). A missing multisampled format gets no warning:
// the caller has a message of its own for it.
static PlatformWindow* zintCreateWindow(const char* title, int x, int y, int width, int height,
                                        int fullscreen, int depthBits, int samples,
                                        PlatformWindowProc proc, int* noFormat)
{
    if (!platformInitVideo()) {
        zintWarning("RegisterClass failed, you suck");
        return nullptr;
    }
    // A full-screen window covers the screen from its corner, whatever position was asked.
    PlatformWindow* window = platformCreateWindow(title, fullscreen ? 0 : x, fullscreen ? 0 : y,
                                                  width, height, depthBits, samples, proc,
                                                  noFormat);
    if (!window && !(noFormat && *noFormat))
        zintWarning("CreateWindow failed, you suck");
    return window;
}

PlatformWindow* zintOpenWindow(int fullscreen, int width, int height, int colourBits,
                               int depthBits, const char* title, int x, int y,
                               PlatformWindowProc proc)
{
    failureNote[0] = 0;
    mainWindow = zintCreateWindow(title, x, y, width, height, fullscreen, depthBits, 0, proc,
                                  nullptr);
    if (!mainWindow)
        return nullptr;
    if (fullscreen && !zintEnterFullscreen(mainWindow, width, height, colourBits))
        return nullptr;
    platformShowCursor(!fullscreen);
    if (!platformCreateContext(mainWindow))
        return nullptr;
    // One second before the window is used: the display settles after a mode change.
    if (viewerWaits)
        platformSleep(1000);
    return mainWindow;
}

int zintOpenMultisampleWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                              PlatformWindowProc proc)
{
    // The format of a window is fixed when it is made, so the single-sample one has to go
    // first; its WM_DESTROY must not end the run.
    platformDeleteContext(mainWindow);
    destroyingWindow = 1;
    platformDestroyWindow(mainWindow);
    destroyingWindow = 0;
    mainWindow = nullptr;

    failureNote[0] = 0;
    int noFormat = 0;
    multisampleWindow = zintCreateWindow(title, x, y, settings.screenWidth, settings.screenHeight,
                                         fullscreen, depthBits, 4, proc, &noFormat);
    if (noFormat)
        zintFatal("Did not find any suitable pixelformats for multisampling for your POS 3d-card");
    if (!multisampleWindow)
        return 0;
    if (fullscreen && !zintEnterFullscreen(multisampleWindow, settings.screenWidth,
                                           settings.screenHeight, 32))
        return 0;
    return platformCreateContext(multisampleWindow);
}

void zintCloseWindow()
{
    // Whichever window exists: with FSAA checked, a fatal error between the first window and
    // its multisampled replacement must still give the desktop its mode back.
    for (PlatformWindow** window : {&mainWindow, &multisampleWindow}) {
        if (settings.fullscreen)
            platformLeaveFullscreen(*window);
        platformDeleteContext(*window);
        platformDestroyWindow(*window);
        *window = nullptr;
    }
    platformShowCursor(1);
}

void zintSwap()
{
    platformSwap(windowInUse());
}

int zintClampModeFor(const char* version)
{
    int major = 0;
    int minor = 0;
    if (version && sscanf(version, "%d.%d", &major, &minor) == 2 && major * 10 + minor >= 12)
        return GL_CLAMP_TO_EDGE;
    return GL_CLAMP;
}

void zintCheckDisplay()
{
    GLint red = 0;
    GLint green = 0;
    GLint blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    if (red + green + blue < 24)
        zintFatal("Failed to initialize 24bpp mode, buy some decent hardware asshole!");
    clampMode = zintClampModeFor(reinterpret_cast<const char*>(glGetString(GL_VERSION)));
}
