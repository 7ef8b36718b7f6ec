// The process: start-up in its fixed order, the message loop that runs a frame whenever no
// message waits, and the window procedure with the playback keys.
#include "app/lifecycle.h"

#include "app/dialog.h"
#include "app/fatal.h"
#include "app/extensions.h"
#include "app/settings.h"
#include "app/stopwatch.h"
#include "app/window.h"
#include "direction/loader.h"
#include "direction/loading.h"
#include "direction/timeline.h"
#include "platform/dialog.h"
#include "platform/messages.h"
#include "platform/process.h"
#include "platform/window.h"
#include "render/numeric.h"
#include "render/state.h"
#include "sound/music.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// ---- start-up, frame, shutdown ---------------------------------------------------------------

void zintCaptureTextureSize()
{
    settings.captureTexWidth = zintNextPow2(settings.captureWidth);
    settings.captureTexHeight = zintNextPow2(settings.captureHeight);
}

// The setup dialog: fills the settings; Exit ends the process with status 0.
static void zintSetupChoices()
{
    int choice = zintSetupDialog();
    // A dialog that could not be shown is a failure, not a choice to run.
    if (choice == DIALOG_FAILED)
        zintFatal(platformDialogFailure());
    if (choice == 0)
        exit(0);
}

void zintInit()
{
    if (!zintOpenWindow(settings.fullscreen, settings.screenWidth, settings.screenHeight, 32, 16,
                        titleText, 0, 0, zintWindowProc))
        zintFatalWithNote("Init failed!", zintWindowFailureNote());
    zintCaptureTextureSize();
    zintInitExtensions();
    // The empty bar, shown before anything is built.
    zintLoadingStep();
    zintLoadingStep();
    zintCheckDisplay();
}

void demoStartUp()
{
    platformPrepareHeap();
    zintInit();
    StopwatchNode* precalc = zintStopwatchStart("precalc");
    zintLoadAll();
    zintStopwatchStop(precalc);
    // Whatever loading left set goes; the black frame replaces the last loading screen.
    zintResetState(black);
    zintSwap();
    // Two seconds of black between start-up and the first scene.
    if (viewerWaits)
        platformSleep(2000);
    loadingDone = 1;
    zintMusicStart("data/soundtrack.ogg", 138.0f, settings.loopMusic);
}

void demoInit()
{
    zintSetupChoices();
    demoStartUp();
}

void demoFrame()
{
    demoTimeline();
    zintSwap();
    zintCheckGLError();
}

void demoShutdown()
{
    zintMusicStop();
    zintCloseWindow();
}

int demoRun()
{
    demoInit();
    PlatformMessage message;
    while (quitFlag == 0) {
        if (platformPollMessage(&message)) {
            if (message.message == WM_QUIT)
                quitFlag++;
            platformDispatchMessage(&message);
        } else {
            demoFrame();
        }
    }
    demoShutdown();
    return 0;
}

// ---- window procedure ------------------------------------------------------------------------

// Start of the pattern `offset` patterns away from the current one. A seek to a pattern's
// start lands up to a millisecond before it (the stream takes whole milliseconds), so a time
// that close below a start counts as that pattern: keys pressed at once (a frame's worth,
// before the clock has moved on) each move a pattern instead of landing on the same one.
static float patternStart(int offset)
{
    const float millisecond = beatsPerMinute / (16.0f * 60000.0f);
    return float(int(floorf(zintMusicTime() + millisecond)) + offset);
}

static void zintKeyDown(uintptr_t key)
{
    switch (key) {
    case VK_ESCAPE:
        quitFlag++;
        break;
    case VK_PAUSE:
        // A pause time of 0.0 means running, so Pause at the very start freezes nothing.
        pauseTime = pauseTime != 0.0f ? 0.0f : zintMusicTime();
        break;
    case VK_PRIOR:
        zintMusicSeek(patternStart(-1));
        break;
    case VK_NEXT:
        zintMusicSeek(patternStart(1));
        break;
    case VK_HOME:
        zintMusicSeek(0.0f);
        break;
    }
}

long zintWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    if (message == WM_DESTROY && !destroyingWindow)
        platformPostQuit(0);
    if (message == WM_KEYDOWN)
        zintKeyDown(wParam);
    return platformDefWindowProc(window, message, wParam, lParam);
}
