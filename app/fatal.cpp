// The services every level reports through: the quit counter, the two message boxes and the
// per-frame GL error check. Depends on nothing above the window layer, so that any subsystem
// can report a problem without including the application's lifecycle.
#include "app/fatal.h"

#include "app/window.h"
#include "platform/messages.h"

#include "platform/gl.h"

#include <cstdio>
#include <cstdlib>

std::atomic<int> quitFlag{0};
void (*zintFatalHook)(const char* message);
const char* const titleText = "\"Grobulant\" - Zantomirka 2005 Invitation by Plovix & Smorlin.";
const char* const titleTextNoStop =
    "\"Grobulant\" - Zantomirka 2005 Invitation by Plovix & Smorlin";

// The names a pending GL error is reported by; anything else is "UNKNOWN GL_ERROR".
static const struct {
    GLenum error;
    const char* name;
} glErrorNames[] = {
    {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
    {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
    {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
    {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
    {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
    {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
};

// ---- message boxes ---------------------------------------------------------------------------

void zintFatal(const char* message)
{
    if (zintFatalHook)
        zintFatalHook(message);
    // Also on stderr, first: the box may have no display to appear on, and a log outlives it.
    fprintf(stderr, "%s\n", message);
    fflush(stderr);
    platformMessageBox(message, titleText, MB_ICONERROR);
    zintCloseWindow();
    // A failed run must look failed to whoever started it.
    exit(1);
}

void zintWarning(const char* message)
{
    // Like a fatal error, on stderr too: a box can go unseen on a remote or kiosk screen.
    fprintf(stderr, "%s\n", message);
    fflush(stderr);
    platformMessageBox(message, titleText, MB_ICONWARNING);
}

const char* zintGLErrorName(unsigned error)
{
    for (const auto& entry : glErrorNames)
        if (entry.error == error)
            return entry.name;
    return "UNKNOWN GL_ERROR";
}

void zintCheckGLError()
{
    GLenum error = glGetError();
    if (error != GL_NO_ERROR)
        zintFatal(zintGLErrorName(error));
}
