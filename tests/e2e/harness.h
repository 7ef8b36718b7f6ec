// End-to-end harness: the real grobulant on a private Xvfb of a chosen screen, driven with
// xdotool as a viewer would drive it, with the test preload library in front of the driver
// when a case asks for a weaker one.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The window caption and box caption, and the multisampled window's title.
extern const char* const e2eTitle;
extern const char* const e2eTitleNoStop;

struct XWindowInfo {
    std::string id; // as xdotool wants it, e.g. "0x800002"
    std::string name;
    std::string wmClass; // empty for message boxes
    int width, height;
};

struct TestRun {
    pid_t xserver = -1;
    int display = -1;
    pid_t pid = -1;
    std::string errPath; // while it runs; then finalErr holds what it wrote
    std::string finalErr;
    // Every top-level name seen while waiting, for "no window was ever shown".
    std::vector<std::string> seenNames;
    // A case that stops early (a failed assertion) leaves no process or server behind.
    ~TestRun();
};

// Starts Xvfb with `screen` (e.g. "640x480x24") and grobulant in a working directory that
// holds data/soundtrack.ogg (a tone of `soundtrackSeconds`) and the build's pictures; `env`
// entries (NAME=value) are added to its environment, and `tamper` puts the GL preload library
// in front of the driver. Sound goes to SDL's dummy driver, or to the SDL driver the test
// process is given in GROBULANT_E2E_AUDIODRIVER.
void launch(TestRun* run, const char* screen, const std::vector<std::string>& env = {},
            bool tamper = false, double soundtrackSeconds = 20.0);
// Waits for the process to end (killing it after `seconds`); its exit status, -1 if it
// was killed or died of a signal. Stops the X server.
int finish(TestRun* run, double seconds = 15.0);
// Whether the run's X server is still up.
bool xServerAlive(TestRun* run);
// Everything the process wrote to stderr so far.
std::string errText(const TestRun& run);

// Top-level windows of the run's display.
std::vector<XWindowInfo> topWindows(TestRun* run);
// Waits for a top-level window with exactly this name; boxes (no class) only when `box`.
// Empty id if none came within `seconds`.
XWindowInfo waitForWindow(TestRun* run, const std::string& name, bool box, double seconds = 30.0);
// Key presses (xdotool key names) to whichever window has the keyboard.
void pressKeys(TestRun* run, const std::vector<std::string>& keys);
// Waits until the window has the keyboard (without giving it).
bool waitForFocus(TestRun* run, const std::string& id, double seconds = 5.0);
// Asks the window to close, as its title bar's close button does (WM_DELETE_WINDOW).
void closeWindow(TestRun* run, const std::string& id);
// The demo times the run printed so far (GROBULANT_DEBUG_CLOCK=1), in order.
std::vector<float> clockReadings(const TestRun& run);
// Waits until the latest reading meets `condition`; that reading, or -1 after `seconds`.
float waitForClock(TestRun* run, const std::function<bool(float)>& condition,
                   double seconds = 10.0);
// Waits until the run has printed at least `count` clock lines; the readings then (fewer
// after `seconds`).
std::vector<float> waitForClockLines(TestRun* run, size_t count, double seconds);
// Waits for a message box, checks that stderr's last line is `message`, closes the box with
// Enter and waits until it is gone. Returns false (with a test failure) if no box came.
bool closeBox(TestRun* run, const std::string& message);
