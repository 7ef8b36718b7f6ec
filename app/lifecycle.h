// The process: start-up, the frame, shutdown and the window procedure.
#pragma once
#include <cstdint>

struct PlatformWindow;

void zintInit();
// captureTexWidth and captureTexHeight from the capture size: the next powers of two.
void zintCaptureTextureSize();
void demoInit();
void demoFrame();
void demoShutdown();
// Runs the message loop until quitFlag is set; returns the process exit status.
int demoRun();

long zintWindowProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);
