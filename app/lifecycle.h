// The process: start-up, the frame, shutdown and the window procedure.
#pragma once
#include <cstdint>

struct PlatformWindow;

// The engine's share of start-up once the settings are chosen: window, capture sizes,
// extensions, the empty loading bar, colour-depth check.
void zintInit();
// captureTexWidth and captureTexHeight from the capture size: the next powers of two.
void zintCaptureTextureSize();
// Everything of start-up after the dialog, in order, up to the soundtrack's start: zintInit,
// every asset loaded (timed as "precalc" on stderr), a black frame, two seconds of it for a
// viewer, then the soundtrack. Shared by the production and the offline renderer (which
// chooses the offline clock and no viewer waits first).
void demoStartUp();
// The dialog, then demoStartUp.
void demoInit();
void demoFrame();
void demoShutdown();
// Runs the message loop until quitFlag is set; returns the process exit status.
int demoRun();

long zintWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);
