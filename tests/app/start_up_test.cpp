// What start-up derives and translates: the capture texture sizes that follow from each of the
// dialog's resolutions, and the desktop's key events turned into the window procedure's
// virtual-key codes (on SDL's offscreen video driver, so no display is needed).
#include "app/dialog.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "content/dialog_template.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

// Each row goes through the real dialog procedure: a resolution button, then Run, then the size
// calculation, which works from what the dialog left in settings. That order matters, as the
// calculation takes no arguments.
TEST(StartUp, CaptureTexturesAreThePowersOfTwoAroundEachResolutionsCaptureArea)
{
    struct Case {
        int button;
        int texWidth, texHeight;
    } cases[] = {
        {IDC_640X480, 512, 256},
        {IDC_800X600, 512, 512},
        {IDC_1024X768, 1024, 512},
    };
    for (const Case& c : cases) {
        // settings is global, so without this reset a row could pass on sizes left by the one
        // before.
        settings = Settings{};
        PlatformDialog dialog;
        platformDialogOpen(&dialog, &setupDialogTemplate, zintSetupDialogProc);
        platformDialogClick(&dialog, c.button);
        platformDialogClick(&dialog, IDC_RUN);
        zintCaptureTextureSize();
        EXPECT_EQ(settings.captureTexWidth, c.texWidth) << c.button;
        EXPECT_EQ(settings.captureTexHeight, c.texHeight) << c.button;
    }
    // Later tests in the same process must not inherit the last row's resolution.
    settings = Settings{};
}

// SDL 2.26 ends a polling round at a sentinel it queues, so an event pushed after one round
// may need a second poll.
static int pollSoon(PlatformMessage* message)
{
    // Stops at the first message, leaving any later ones queued. A return of 0 means three polls
    // in a row came up empty, which is how the "no message" rows are confirmed.
    for (int attempt = 0; attempt < 3; attempt++)
        if (platformPollMessage(message))
            return 1;
    return 0;
}

// Ignores its arguments: the test checks what the poll returns, not what reaches this procedure.
static long recordProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t)
{
    return 0;
}

TEST(KeyTranslation, DesktopKeysBecomeVirtualKeyCodes)
{
    // SDL reads this variable when video starts, so it has to be set before platformInitVideo; the
    // 1 replaces a value already in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    ASSERT_EQ(platformInitVideo(), 1) << SDL_GetError();
    PlatformWindow* window = platformCreateWindow("keys", 0, 0, 64, 64, 16, 0, recordProc, nullptr);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    ASSERT_EQ(platformCreateContext(window), 1);
    // SDL finds the window through the current GL context, so the context must exist first.
    Uint32 windowId = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    PlatformMessage message;
    // Empties the queue of messages from opening the window, which the first row would otherwise
    // take for its key.
    while (platformPollMessage(&message)) {
    }

    struct Case {
        const char* what;
        SDL_Keycode key;
        Uint16 mod;
        unsigned virtualKey; // 0: no message
    } cases[] = {
        {"Escape", SDLK_ESCAPE, 0, VK_ESCAPE},
        {"Pause", SDLK_PAUSE, 0, VK_PAUSE},
        {"Page Up", SDLK_PAGEUP, 0, VK_PRIOR},
        {"Page Down", SDLK_PAGEDOWN, 0, VK_NEXT},
        {"Home", SDLK_HOME, 0, VK_HOME},
        {"Home with NumLock on", SDLK_HOME, KMOD_NUM, VK_HOME},
        {"keypad Page Up, NumLock off", SDLK_KP_9, 0, VK_PRIOR},
        {"keypad Page Down, NumLock off", SDLK_KP_3, 0, VK_NEXT},
        {"keypad Home, NumLock off", SDLK_KP_7, 0, VK_HOME},
        {"keypad 7 with NumLock on is a digit", SDLK_KP_7, KMOD_NUM, 0},
        {"keypad 9 with NumLock on is a digit", SDLK_KP_9, KMOD_NUM, 0},
        {"End", SDLK_END, 0, 0},
        {"a letter", SDLK_a, 0, 0},
    };
    for (const Case& c : cases) {
        SDL_Event event = {};
        event.type = SDL_KEYDOWN;
        event.key.windowID = windowId;
        event.key.state = SDL_PRESSED;
        event.key.keysym.sym = c.key;
        // The modifier travels inside the event, so NumLock needs no real keyboard state:
        // SDLK_KP_7 with 0 expects VK_HOME, with KMOD_NUM no message.
        event.key.keysym.mod = c.mod;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        int got = pollSoon(&message);
        if (c.virtualKey == 0) {
            EXPECT_EQ(got, 0) << c.what;
            // Without a message there are no fields to compare.
            continue;
        }
        ASSERT_EQ(got, 1) << c.what;
        EXPECT_EQ(message.message, WM_KEYDOWN) << c.what;
        EXPECT_EQ(message.wParam, c.virtualKey) << c.what;
        EXPECT_EQ(message.window, window) << c.what;
    }
    // The context goes before the window it was made for.
    platformDeleteContext(window);
    platformDestroyWindow(window);
    while (platformPollMessage(&message)) {
    }
}
