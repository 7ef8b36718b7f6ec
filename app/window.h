// The one visible window and its GL context: opening it (full screen or windowed), replacing
// it by a multisampled one, swapping, closing, and the check of the colour depth the driver
// gave, with the texture clamp mode that follows from the GL version.
#pragma once
#include "platform/window.h"

// 1 only while the single-sample window is destroyed to make room for the multisampled one,
// so that its WM_DESTROY does not end the run.
extern int destroyingWindow;
// Texture wrap mode for clamped textures: GL_CLAMP, or GL_CLAMP_TO_EDGE from GL 1.2 on.
extern int clampMode;
// 1 (the default): start-up pauses where a viewer needs it (the second after the window opens,
// the two seconds of black before the soundtrack); 0 for tools that only render frames.
extern int viewerWaits;

// The main window with a current context, or null. Full screen changes the display mode to
// exactly width x height; windowed gives a client area of exactly width x height.
PlatformWindow* zintOpenWindow(int fullscreen, int width, int height, int colourBits,
                               int depthBits, const char* title, int x, int y,
                               PlatformWindowProc proc);
// Why the last zintOpenWindow or zintOpenMultisampleWindow failed, for the user, when the
// display refused the full-screen mode (which mode, and that the dialog's Fullscreen box can be
// unticked); null for any other failure.
const char* zintWindowFailureNote();
// Replaces the main window by a 4x multisampled one of screenWidth x screenHeight; 1 on
// success, 0 on failure; fatal when the desktop has no multisampled format at all.
int zintOpenMultisampleWindow(int fullscreen, int depthBits, const char* title, int x, int y,
                              PlatformWindowProc proc);
// Restores the display mode and releases the window in use; safe after the window was
// destroyed by its close button, and when none was ever opened.
void zintCloseWindow();
void zintSwap();
// Refuses fewer than 24 colour bits, then chooses clampMode.
void zintCheckDisplay();
// GL_CLAMP_TO_EDGE when a GL_VERSION string reads as 1.2 or later, else GL_CLAMP.
int zintClampModeFor(const char* version);
