// The part of the window layer that is the same on every desktop: the quit message, the box
// hook and unattended mode, what a window procedure leaves to the system, and the process
// clock.
#include "platform/backend.h"

#include "platform/messages.h"

#include <chrono>

void (*platformMessageBoxHook)(const char* text, const char* caption, unsigned icon) = nullptr;
int platformUnattended = 0;

// WM_QUIT is a flag, not a queued message: it is taken once everything else has been handled.
static int quitPosted = 0;
static int quitExitCode = 0;

static const std::chrono::steady_clock::time_point processStart = std::chrono::steady_clock::now();

void platformPostQuit(int exitCode)
{
    quitPosted = 1;
    quitExitCode = exitCode;
}

int platformTakeQuit(PlatformMessage* message)
{
    if (!quitPosted)
        return 0;
    quitPosted = 0;
    *message = PlatformMessage{nullptr, WM_QUIT, uintptr_t(quitExitCode), 0};
    return 1;
}

void platformMessageBox(const char* text, const char* caption, unsigned icon)
{
    if (platformMessageBoxHook) {
        platformMessageBoxHook(text, caption, icon);
        return;
    }
    // A box nobody will close would stop an unattended run for good.
    if (platformUnattended)
        return;
    platformShowBox(text, caption, icon);
}

// What a window procedure leaves to the system: a close request closes the window.
long platformDefWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam,
                           intptr_t lParam)
{
    if (message == WM_CLOSE)
        platformDestroyWindow(window);
    return 0;
}

long platformClock()
{
    auto elapsed = std::chrono::steady_clock::now() - processStart;
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}
