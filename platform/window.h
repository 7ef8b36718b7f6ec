// The desktop under the production: one window at a time with its GL context, the display
// mode, the window messages (in the codes of platform/messages.h), message boxes, sleep and
// the process clock. SDL2 underneath on Linux (window_sdl.cpp), Win32 and WGL on Windows
// (window_win32.cpp); nothing above this folder sees either.
#pragma once
#include <cstdint>

struct PlatformWindow;

// Receives every message of a window: WM_KEYDOWN (virtual-key code in wParam), WM_CLOSE,
// WM_DESTROY. Return the result of platformDefWindowProc for what it does not handle itself.
typedef long (*PlatformWindowProc)(PlatformWindow* window, unsigned message, uintptr_t wParam,
                                   intptr_t lParam);

struct PlatformMessage {
    PlatformWindow* window; // null for WM_QUIT
    unsigned message;
    uintptr_t wParam;
    intptr_t lParam;
};

// ---- windows and contexts ------------------------------------------------------------------

// Starts the video subsystem once; 0 when there is no usable display.
int platformInitVideo();
// A visible window whose client area is width x height at (x, y), able to carry a
// double-buffered GL context with at least depthBits of depth and, when samples > 0, that
// many samples per pixel. Colour depth is whatever comes closest to the desktop's best: a
// caller that needs a minimum checks what it got. Null on failure; *noFormat (if given) is
// then 1 when the only thing missing was a multisampled format.
PlatformWindow* platformCreateWindow(const char* title, int x, int y, int width, int height,
                                     int depthBits, int samples, PlatformWindowProc proc,
                                     int* noFormat);
// Switches the display to exactly width x height and puts the window over all of it;
// 0 when the display has no such mode or refuses it.
int platformEnterFullscreen(PlatformWindow* window, int width, int height, int colourBits);
// Gives the display back its desktop mode.
void platformLeaveFullscreen(PlatformWindow* window);
// Creates the window's GL context and makes it current; 0 on failure.
int platformCreateContext(PlatformWindow* window);
// Deletes the window's GL context, if it has one.
void platformDeleteContext(PlatformWindow* window);
// Sends WM_DESTROY to the window procedure, then destroys the window. The handle stays valid
// (like a desktop window handle, a late second destroy or swap on it does nothing).
void platformDestroyWindow(PlatformWindow* window);
void platformSwap(PlatformWindow* window);
// 1 when the driver took the interval (0 = swap at once, 1 = wait for the retrace).
int platformSetSwapInterval(int interval);
// A GL entry point by name, null if the driver has none by that name.
void* platformGetProc(const char* name);
void platformShowCursor(int show);

// ---- messages ------------------------------------------------------------------------------

// Takes one waiting message without blocking; 0 when none is waiting.
int platformPollMessage(PlatformMessage* message);
// Hands a taken message to its window's procedure.
long platformDispatchMessage(const PlatformMessage* message);
// The default handling: WM_CLOSE destroys the window; everything else is ignored.
long platformDefWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam,
                           intptr_t lParam);
// Queues WM_QUIT with the exit code in wParam.
void platformPostQuit(int exitCode);

// ---- boxes, time ---------------------------------------------------------------------------

// A modal box with an OK button; icon is MB_ICONERROR or MB_ICONWARNING.
void platformMessageBox(const char* text, const char* caption, unsigned icon);
// When set, replaces the box (tests use it so that nothing waits for a click).
extern void (*platformMessageBoxHook)(const char* text, const char* caption, unsigned icon);
// 1: no box is ever shown and windows are made hidden, for tools that run with nobody to
// click or look (the callers also write every box's text to stderr). 0 by default.
extern int platformUnattended;
void platformSleep(unsigned milliseconds);
// Milliseconds since the process started.
long platformClock();

// ---- tools that render with nobody looking -------------------------------------------------

// 1 when there is a desktop to put windows on (X11 or Wayland; Windows always has one).
int platformHasDisplay();
// Without a display, GL goes to an offscreen surface instead of failing (SDL's offscreen
// driver); nothing changes where there is one. Call before platformInitVideo.
void platformUseOffscreenWithoutDisplay();
// The name of the video back end in use, for reports.
const char* platformVideoDriver();
// Shows the window whose GL context is current (an unattended one is made hidden).
void platformShowCurrentWindow();
