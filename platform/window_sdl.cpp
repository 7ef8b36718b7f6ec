// Windows, GL contexts, display modes, window messages, message boxes and sleep on SDL2 (the
// Linux back end). Window procedures get the classic message and key codes, so the
// production's own procedures are written and tested without SDL.
#include "platform/backend.h"
#include "platform/gl_es.h"
#include "platform/messages.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>

struct PlatformWindow {
    int used;
    SDL_Window* sdl; // null once destroyed
    SDL_GLContext context;
    PlatformWindowProc proc;
};

// ---- globals ---------------------------------------------------------------------------------

// Handles live in a fixed pool and stay valid after their window is gone, so a message, a swap
// or a close that arrives after the window was destroyed (the close button destroys it before
// the production shuts down) finds a dead handle instead of freed memory. A slot is reused only
// once both its window and its context are gone.
static PlatformWindow windowPool[16];

// SDL keys that the window procedures know, with their virtual-key codes. With NumLock off
// the keypad's 7, 9 and 3 are its Home, Page Up and Page Down, as a desktop reports them; with
// NumLock on they are digits, which no procedure wants.
enum KeyPad { ANY_NUMLOCK, NUMLOCK_OFF };
static const struct {
    SDL_Keycode key;
    KeyPad numLock;
    unsigned virtualKey;
} keyTable[] = {
    {SDLK_ESCAPE, ANY_NUMLOCK, VK_ESCAPE},  {SDLK_PAUSE, ANY_NUMLOCK, VK_PAUSE},
    {SDLK_PAGEUP, ANY_NUMLOCK, VK_PRIOR},   {SDLK_PAGEDOWN, ANY_NUMLOCK, VK_NEXT},
    {SDLK_HOME, ANY_NUMLOCK, VK_HOME},      {SDLK_KP_9, NUMLOCK_OFF, VK_PRIOR},
    {SDLK_KP_3, NUMLOCK_OFF, VK_NEXT},      {SDLK_KP_7, NUMLOCK_OFF, VK_HOME},
};

// ---- windows and contexts ------------------------------------------------------------------

// Starts the video subsystem once; 0 when there is no usable display.
int platformInitVideo()
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        return 1;
    // The close button must arrive as WM_CLOSE and go the default way (destroy, then quit),
    // not as an extra quit of SDL's own.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A full-screen window stays up while a warning box has the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

static PlatformWindow* allocateWindow()
{
    for (PlatformWindow& slot : windowPool)
        if (!slot.used) {
            slot = PlatformWindow{1, nullptr, nullptr, nullptr};
            return &slot;
        }
    return nullptr;
}

static void releaseIfGone(PlatformWindow* window)
{
    if (!window->sdl && !window->context)
        window->used = 0;
}

static SDL_Window* createSdlWindow(const char* title, int x, int y, int width, int height,
                                   int depthBits, int samples, Uint32 flags)
{
    // Any colour depth will do: the GL visual with the most bits per channel is preferred, so
    // a 24-bit desktop gives 8-8-8 and a 16-bit one 5-6-5, which the caller may then refuse.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 1);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
#ifdef GROBULANT_GL_LAYER
    if (glesLayer) {
        // EGL on X11 too, as offscreen and in a browser: GLX would make the ES context
        // another way.
        SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    }
#endif
    return SDL_CreateWindow(title, x, y, width, height, SDL_WINDOW_OPENGL | flags);
}

PlatformWindow* platformCreateWindow(const char* title, int x, int y, int width, int height,
                                     int depthBits, int samples, PlatformWindowProc proc,
                                     int* noFormat)
{
    if (noFormat)
        *noFormat = 0;
    PlatformWindow* window = allocateWindow();
    if (!window)
        return nullptr;
    window->sdl = createSdlWindow(title, x, y, width, height, depthBits, samples,
                                  platformUnattended ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    if (!window->sdl) {
        window->used = 0;
        // SDL picks the format together with the window; a hidden single-sample twin tells a
        // missing multisampled format apart from a window that cannot be made at all.
        if (samples > 0 && noFormat) {
            SDL_Window* probe = createSdlWindow(title, 0, 0, 1, 1, depthBits, 0, SDL_WINDOW_HIDDEN);
            *noFormat = probe != nullptr;
            if (probe)
                SDL_DestroyWindow(probe);
        }
        return nullptr;
    }
    window->proc = proc;
    SDL_SetWindowData(window->sdl, "platform", window);
    // A new window takes the keyboard, as one shown normally does on a desktop; without a
    // window manager nobody else would hand it over. Raising a hidden one would show it.
    if (!platformUnattended) {
        SDL_RaiseWindow(window->sdl);
        SDL_SetWindowInputFocus(window->sdl);
    }
    return window;
}

int platformEnterFullscreen(PlatformWindow* window, int width, int height, int colourBits)
{
    if (!window->sdl)
        return 0;
    int display = SDL_GetWindowDisplayIndex(window->sdl);
    // Exactly the asked size, preferring the asked depth; the nearest larger mode would put a
    // smaller picture in a corner of the screen.
    SDL_DisplayMode chosen{};
    int found = 0;
    for (int i = 0; i < SDL_GetNumDisplayModes(display); i++) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(display, i, &mode) != 0 || mode.w != width || mode.h != height)
            continue;
        int sameDepth = int(SDL_BYTESPERPIXEL(mode.format)) * 8 == colourBits;
        if (!found || (sameDepth && int(SDL_BYTESPERPIXEL(chosen.format)) * 8 != colourBits))
            chosen = mode;
        found = 1;
    }
    if (!found || SDL_SetWindowDisplayMode(window->sdl, &chosen) != 0)
        return 0;
    return SDL_SetWindowFullscreen(window->sdl, SDL_WINDOW_FULLSCREEN) == 0;
}

void platformLeaveFullscreen(PlatformWindow* window)
{
    if (window && window->sdl)
        SDL_SetWindowFullscreen(window->sdl, 0);
}

int platformCreateContext(PlatformWindow* window)
{
    if (!window->sdl)
        return 0;
    window->context = SDL_GL_CreateContext(window->sdl);
    if (!window->context || SDL_GL_MakeCurrent(window->sdl, window->context) != 0) {
        // The production's own message follows; this says what the driver refused and why.
        const char* kind = "OpenGL";
#ifdef GROBULANT_GL_LAYER
        if (glesLayer)
            kind = "OpenGL ES 3.0";
#endif
        fprintf(stderr, "The driver made no %s context for the window: %s\n", kind,
                SDL_GetError());
        return 0;
    }
#ifdef GROBULANT_GL_LAYER
    // The layer starts afresh on every context: a new one has none of its programs.
    if (glesLayer && !glesContextMade())
        return 0;
#endif
    return 1;
}

void platformDeleteContext(PlatformWindow* window)
{
    if (!window || !window->context)
        return;
    SDL_GL_DeleteContext(window->context);
    window->context = nullptr;
    releaseIfGone(window);
}

void platformDestroyWindow(PlatformWindow* window)
{
    if (!window || !window->sdl)
        return;
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    SDL_DestroyWindow(window->sdl);
    window->sdl = nullptr;
    releaseIfGone(window);
}

void platformSwap(PlatformWindow* window)
{
    if (window && window->sdl)
        SDL_GL_SwapWindow(window->sdl);
#ifdef GROBULANT_GL_LAYER
    if (glesLayer)
        glesFrameEnd();
#endif
}

int platformSetSwapInterval(int interval)
{
    return SDL_GL_SetSwapInterval(interval) == 0;
}

void* platformGetProc(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

void platformShowCursor(int show)
{
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

// ---- messages ------------------------------------------------------------------------------

static PlatformWindow* windowOfEvent(Uint32 windowId)
{
    SDL_Window* sdl = SDL_GetWindowFromID(windowId);
    return sdl ? static_cast<PlatformWindow*>(SDL_GetWindowData(sdl, "platform")) : nullptr;
}

// The message an SDL event stands for; 0 for events the window procedures never see.
static unsigned translateEvent(const SDL_Event& event, PlatformMessage* message)
{
    *message = PlatformMessage{nullptr, 0, 0, 0};
    switch (event.type) {
    case SDL_QUIT: // an interrupt or termination signal
        message->message = WM_QUIT;
        break;
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
            message->window = windowOfEvent(event.window.windowID);
            message->message = message->window ? WM_CLOSE : 0;
        }
        break;
    case SDL_KEYDOWN:
        for (const auto& entry : keyTable)
            if (entry.key == event.key.keysym.sym &&
                (entry.numLock == ANY_NUMLOCK || !(event.key.keysym.mod & KMOD_NUM))) {
                message->window = windowOfEvent(event.key.windowID);
                message->message = WM_KEYDOWN;
                message->wParam = entry.virtualKey;
            }
        break;
    }
    return message->message;
}

int platformPollMessage(PlatformMessage* message)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (translateEvent(event, message))
                return 1;
    }
    return platformTakeQuit(message);
}

long platformDispatchMessage(const PlatformMessage* message)
{
    PlatformWindow* window = message->window;
    if (!window || !window->sdl || !window->proc)
        return 0;
    return window->proc(window, message->message, message->wParam, message->lParam);
}

// ---- boxes, time ---------------------------------------------------------------------------

void platformShowBox(const char* text, const char* caption, unsigned icon)
{
    // Owned by the open window, if any, so that it stays above a full-screen one; that window
    // gets the keyboard back afterwards, as a desktop's owner window does.
    SDL_Window* owner = nullptr;
    for (const PlatformWindow& slot : windowPool)
        if (slot.used && slot.sdl)
            owner = slot.sdl;
    Uint32 flags = icon == MB_ICONERROR ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
    SDL_ShowSimpleMessageBox(flags, caption, text, owner);
    if (owner)
        SDL_SetWindowInputFocus(owner);
}

void platformSleep(unsigned milliseconds)
{
    SDL_Delay(milliseconds);
}

// ---- tools ---------------------------------------------------------------------------------

int platformHasDisplay()
{
    const char* x11 = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

void platformUseOffscreenWithoutDisplay()
{
    // A driver given explicitly through SDL_VIDEODRIVER still wins.
    if (!platformHasDisplay())
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
}

const char* platformVideoDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "?";
}

void platformShowCurrentWindow()
{
    if (SDL_Window* window = SDL_GL_GetCurrentWindow())
        SDL_ShowWindow(window);
}
