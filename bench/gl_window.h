// Benchmark helper: the production's own window on SDL's offscreen driver (unless a driver is
// chosen), with the entry points fetched and the clamp mode chosen as at start-up.
#pragma once
#include "app/extensions.h"
#include "app/fatal.h"
#include "app/settings.h"
#include "app/window.h"
#include "render/numeric.h"

#include <cstdio>
#include <cstdlib>

// Opens (or reopens at another size) the window of one of the dialog's choices; 0 on failure.
inline int benchWindow(int width, int height, int captureWidth, int captureHeight)
{
    static PlatformWindow* window = nullptr;
    if (window)
        zintCloseWindow();
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    settings = Settings{};
    settings.fullscreen = 0;
    settings.screenWidth = width;
    settings.screenHeight = height;
    settings.captureWidth = captureWidth;
    settings.captureHeight = captureHeight;
    settings.captureTexWidth = zintNextPow2(captureWidth);
    settings.captureTexHeight = zintNextPow2(captureHeight);
    window = zintOpenWindow(0, width, height, 32, 16, titleText, 0, 0, nullptr);
    if (!window) {
        std::fprintf(stderr, "no GL window of %dx%d\n", width, height);
        return 0;
    }
    zintInitExtensions();
    zintCheckDisplay();
    return 1;
}
