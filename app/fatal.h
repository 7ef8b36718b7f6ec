// The quit counter, the title text and the two message boxes that every subsystem reports
// problems through, and the per-frame GL error check.
#pragma once
#include <atomic>

// Any non-zero value ends the message loop; the soundtrack's end notification increments it
// from the audio thread, hence atomic.
extern std::atomic<int> quitFlag;

// Caption of every box, title and class name of the main window.
extern const char* const titleText;
// The same without the final full stop: title of the multisampled window.
extern const char* const titleTextNoStop;

// Error box, window teardown (display mode restored), message on stderr, exit status 1.
[[noreturn]] void zintFatal(const char* message);
// The same, and then, after the box, a note of ours on stderr saying what went wrong and what
// the user can do (the box keeps the production's own text); a null note adds nothing.
[[noreturn]] void zintFatalWithNote(const char* message, const char* note);
// Null in the production. The fuzz targets (tests/fuzz/) set it to a function that longjmps
// back to their harness, so that one process can try thousands of bad files: zintFatal calls
// it first, before anything is printed or torn down. A hook that returns changes nothing.
// What the fatal path abandons (the process would have ended) stays abandoned.
extern void (*zintFatalHook)(const char* message);
// Warning box (the message also on stderr); returns when it is closed.
void zintWarning(const char* message);
// Fatal with the GL error's name if one is pending.
void zintCheckGLError();
// The name zintCheckGLError reports for a non-zero glGetError result.
const char* zintGLErrorName(unsigned error);
