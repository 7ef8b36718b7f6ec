// Windows, GL contexts, display modes, window messages, message boxes and sleep on Win32 and
// WGL (the Windows back end). The message and key codes of platform/messages.h are the
// desktop's own here, so window messages reach the procedures as they come.
#include "platform/backend.h"
#include "platform/messages.h"

// After our own headers: windows.h defines the same message, key and style names as macros of
// the same values, which would otherwise stand where our constants are declared.
#include <windows.h>
#include <mmsystem.h>

#include <GL/gl.h>
#include <GL/wglext.h>

#include <cstdlib>
#include <string>

struct PlatformWindow {
    int used;
    HWND hwnd; // null once destroyed
    HDC dc;
    HGLRC context;
    PlatformWindowProc proc;
};

// ---- globals ---------------------------------------------------------------------------------

// Handles live in a fixed pool and stay valid after their window is gone, so a message, a swap
// or a close that arrives after the window was destroyed finds a dead handle instead of freed
// memory. A slot is reused only once both its window and its context are gone.
static PlatformWindow windowPool[16];

static const wchar_t windowClass[] = L"Grobulant";
static HINSTANCE instance;

// Set while the display runs in a mode we asked for; every way out of the process gives the
// desktop its own mode back, a crash included.
static volatile LONG displayChanged = 0;

// ---- the display mode ------------------------------------------------------------------------

static void restoreDisplay()
{
    if (InterlockedExchange(&displayChanged, 0))
        ChangeDisplaySettingsW(nullptr, 0);
}

static LONG WINAPI restoreOnCrash(EXCEPTION_POINTERS*)
{
    restoreDisplay();
    return EXCEPTION_CONTINUE_SEARCH;
}

static BOOL WINAPI restoreOnConsoleClose(DWORD)
{
    restoreDisplay();
    return FALSE;
}

// Every exit path: exit() and return from main, an unhandled exception, Ctrl+C or the console
// closed. The production's own shutdown leaves the mode first anyway.
static void guardDisplay()
{
    static int guarded = 0;
    if (guarded)
        return;
    guarded = 1;
    atexit(restoreDisplay);
    SetUnhandledExceptionFilter(restoreOnCrash);
    SetConsoleCtrlHandler(restoreOnConsoleClose, TRUE);
}

// ---- the display kept on -----------------------------------------------------------------

// Swallowing SC_MONITORPOWER does not stop the system's display-off timer: a presentation asks
// for the display for as long as one of its windows is open and lets it go with the last (SDL
// does the same on Linux). Tools with nobody looking leave the timer alone.
static void holdDisplayWhileOpen()
{
    if (platformUnattended)
        return;
    int open = 0;
    for (const PlatformWindow& slot : windowPool)
        open |= slot.used && slot.hwnd;
    SetThreadExecutionState(open ? ES_CONTINUOUS | ES_DISPLAY_REQUIRED : ES_CONTINUOUS);
}

// ---- windows and contexts ------------------------------------------------------------------

static PlatformWindow* windowOf(HWND hwnd)
{
    return reinterpret_cast<PlatformWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

// Messages the desktop sends rather than posts. The close button and Alt+F4 arrive here as
// WM_CLOSE and go to the window's procedure at once, as they do on the desktop itself.
static LRESULT CALLBACK windowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    PlatformWindow* window = windowOf(hwnd);
    if (window && window->proc && message == WM_CLOSE)
        return window->proc(window, WM_CLOSE, wParam, lParam);
    // The screen saver and the monitor's power saving would blank a running production.
    if (message == WM_SYSCOMMAND && ((wParam & 0xFFF0) == SC_SCREENSAVE ||
                                     (wParam & 0xFFF0) == SC_MONITORPOWER))
        return 0;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

static std::wstring wide(const char* text)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring result(length > 0 ? size_t(length) : 1, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, result.data(), length);
    result.resize(wcslen(result.c_str()));
    return result;
}

// Starts the video subsystem once; 0 when there is no usable display.
int platformInitVideo()
{
    static int registered = 0;
    if (registered)
        return 1;
    instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc = {};
    // CS_OWNDC: a GL context keeps the device context it was made for.
    wc.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = windowMessage;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = windowClass;
    if (!RegisterClassW(&wc))
        return 0;
    // Sleep and the waits between frames to the millisecond, not to the 15.6 ms default tick.
    timeBeginPeriod(1);
    registered = 1;
    return 1;
}

static PlatformWindow* allocateWindow()
{
    for (PlatformWindow& slot : windowPool)
        if (!slot.used) {
            slot = PlatformWindow{1, nullptr, nullptr, nullptr, nullptr};
            return &slot;
        }
    return nullptr;
}

static void releaseIfGone(PlatformWindow* window)
{
    if (!window->hwnd && !window->context)
        window->used = 0;
}

static const DWORD windowedStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

static HWND createHwnd(const char* title, int x, int y, int width, int height, int visible)
{
    // A hidden window has no frame: the desktop clamps a captioned window to about its own
    // size, and a tool drawing 1920x1440 on a smaller screen would read back pixels the
    // window does not have. A popup keeps exactly the size asked.
    DWORD style = visible ? windowedStyle : WS_POPUP;
    // The outer size that gives a client area of exactly width x height.
    RECT frame = {0, 0, width, height};
    AdjustWindowRect(&frame, style, FALSE);
    return CreateWindowExW(0, windowClass, wide(title).c_str(),
                           style | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | (visible ? WS_VISIBLE : 0),
                           x, y, frame.right - frame.left, frame.bottom - frame.top, nullptr,
                           nullptr, instance, nullptr);
}

// The classic choice: double-buffered, at least depthBits of depth, and the most colour the
// desktop offers (a 16-bit desktop gives 5-6-5, which the caller may then refuse).
static int classicFormat(HDC dc, int depthBits, PIXELFORMATDESCRIPTOR* pfd)
{
    *pfd = PIXELFORMATDESCRIPTOR{};
    pfd->nSize = sizeof *pfd;
    pfd->nVersion = 1;
    pfd->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pfd->iPixelType = PFD_TYPE_RGBA;
    pfd->cColorBits = 32;
    pfd->cDepthBits = BYTE(depthBits);
    pfd->iLayerType = PFD_MAIN_PLANE;
    int format = ChoosePixelFormat(dc, pfd);
    if (format)
        DescribePixelFormat(dc, format, sizeof *pfd, pfd);
    return format;
}

// A multisampled format can only be asked for through WGL_ARB_pixel_format, whose entry point
// exists only while some GL context is current: a hidden window with a classic context is made
// for the question and thrown away. 0 when the driver has no such format.
static int multisampleFormat(int depthBits, int samples, PIXELFORMATDESCRIPTOR* pfd)
{
    HWND probe = createHwnd("", 0, 0, 1, 1, 0);
    if (!probe)
        return 0;
    HDC dc = GetDC(probe);
    int format = 0;
    PIXELFORMATDESCRIPTOR classic;
    int base = classicFormat(dc, depthBits, &classic);
    HGLRC context = nullptr;
    if (base && SetPixelFormat(dc, base, &classic))
        context = wglCreateContext(dc);
    if (context && wglMakeCurrent(dc, context)) {
        auto choose = reinterpret_cast<PFNWGLCHOOSEPIXELFORMATARBPROC>(
            platformGetProc("wglChoosePixelFormatARB"));
        const int attributes[] = {
            WGL_DRAW_TO_WINDOW_ARB, GL_TRUE, WGL_SUPPORT_OPENGL_ARB, GL_TRUE,
            WGL_DOUBLE_BUFFER_ARB, GL_TRUE, WGL_ACCELERATION_ARB, WGL_FULL_ACCELERATION_ARB,
            WGL_PIXEL_TYPE_ARB, WGL_TYPE_RGBA_ARB, WGL_COLOR_BITS_ARB, 24,
            WGL_DEPTH_BITS_ARB, depthBits, WGL_SAMPLE_BUFFERS_ARB, 1,
            WGL_SAMPLES_ARB, samples, 0};
        UINT found = 0;
        if (!choose || !choose(dc, attributes, nullptr, 1, &format, &found) || found == 0)
            format = 0;
        if (format)
            DescribePixelFormat(dc, format, sizeof *pfd, pfd);
    }
    wglMakeCurrent(nullptr, nullptr);
    if (context)
        wglDeleteContext(context);
    ReleaseDC(probe, dc);
    DestroyWindow(probe);
    return format;
}

PlatformWindow* platformCreateWindow(const char* title, int x, int y, int width, int height,
                                     int depthBits, int samples, PlatformWindowProc proc,
                                     int* noFormat)
{
    if (noFormat)
        *noFormat = 0;
    PIXELFORMATDESCRIPTOR pfd;
    int format = 0;
    if (samples > 0) {
        format = multisampleFormat(depthBits, samples, &pfd);
        if (!format) {
            if (noFormat)
                *noFormat = 1;
            return nullptr;
        }
    }
    PlatformWindow* window = allocateWindow();
    if (!window)
        return nullptr;
    window->hwnd = createHwnd(title, x, y, width, height, !platformUnattended);
    if (!window->hwnd) {
        window->used = 0;
        return nullptr;
    }
    window->dc = GetDC(window->hwnd);
    if (!format)
        format = classicFormat(window->dc, depthBits, &pfd);
    if (!format || !SetPixelFormat(window->dc, format, &pfd)) {
        ReleaseDC(window->hwnd, window->dc);
        DestroyWindow(window->hwnd);
        window->hwnd = nullptr;
        window->used = 0;
        return nullptr;
    }
    window->proc = proc;
    SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
    if (!platformUnattended) {
        SetForegroundWindow(window->hwnd);
        SetFocus(window->hwnd);
    }
    holdDisplayWhileOpen();
    return window;
}

int platformEnterFullscreen(PlatformWindow* window, int width, int height, int colourBits)
{
    if (!window->hwnd)
        return 0;
    // Exactly the asked size, preferring the asked depth; the nearest larger mode would put a
    // smaller picture in a corner of the screen.
    DEVMODEW chosen = {};
    int found = 0;
    DEVMODEW mode = {};
    mode.dmSize = sizeof mode;
    for (DWORD i = 0; EnumDisplaySettingsW(nullptr, i, &mode); i++) {
        if (int(mode.dmPelsWidth) != width || int(mode.dmPelsHeight) != height)
            continue;
        int sameDepth = int(mode.dmBitsPerPel) == colourBits;
        if (!found || (sameDepth && int(chosen.dmBitsPerPel) != colourBits))
            chosen = mode;
        found = 1;
    }
    if (!found)
        return 0;
    chosen.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_BITSPERPEL;
    guardDisplay();
    if (ChangeDisplaySettingsW(&chosen, CDS_FULLSCREEN) != DISP_CHANGE_SUCCESSFUL)
        return 0;
    InterlockedExchange(&displayChanged, 1);
    SetWindowLongPtrW(window->hwnd, GWL_STYLE, WS_POPUP | WS_CLIPCHILDREN | WS_CLIPSIBLINGS |
                                                   (platformUnattended ? 0 : WS_VISIBLE));
    SetWindowPos(window->hwnd, HWND_TOPMOST, 0, 0, width, height,
                 SWP_FRAMECHANGED | (platformUnattended ? 0 : SWP_SHOWWINDOW));
    return 1;
}

void platformLeaveFullscreen(PlatformWindow* window)
{
    restoreDisplay();
}

int platformCreateContext(PlatformWindow* window)
{
    if (!window->hwnd)
        return 0;
    window->context = wglCreateContext(window->dc);
    return window->context && wglMakeCurrent(window->dc, window->context);
}

void platformDeleteContext(PlatformWindow* window)
{
    if (!window || !window->context)
        return;
    if (wglGetCurrentContext() == window->context)
        wglMakeCurrent(nullptr, nullptr);
    wglDeleteContext(window->context);
    window->context = nullptr;
    releaseIfGone(window);
}

void platformDestroyWindow(PlatformWindow* window)
{
    if (!window || !window->hwnd)
        return;
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    // The desktop's own WM_DESTROY must not reach the procedure a second time.
    SetWindowLongPtrW(window->hwnd, GWLP_USERDATA, 0);
    ReleaseDC(window->hwnd, window->dc);
    DestroyWindow(window->hwnd);
    window->hwnd = nullptr;
    window->dc = nullptr;
    releaseIfGone(window);
    holdDisplayWhileOpen();
}

void platformSwap(PlatformWindow* window)
{
    if (window && window->hwnd)
        SwapBuffers(window->dc);
}

int platformSetSwapInterval(int interval)
{
    auto swapInterval =
        reinterpret_cast<PFNWGLSWAPINTERVALEXTPROC>(platformGetProc("wglSwapIntervalEXT"));
    return swapInterval && swapInterval(interval);
}

void* platformGetProc(const char* name)
{
    // wglGetProcAddress knows only what lies beyond GL 1.1, and some drivers answer 1, 2, 3
    // or -1 instead of null; the rest is exported by opengl32.dll itself.
    PROC proc = wglGetProcAddress(name);
    intptr_t value = reinterpret_cast<intptr_t>(proc);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1)
        proc = GetProcAddress(GetModuleHandleW(L"opengl32.dll"), name);
    return reinterpret_cast<void*>(proc);
}

void platformShowCursor(int show)
{
    // The desktop keeps a counter, not a state: step it until the cursor is as asked.
    if (show)
        while (ShowCursor(TRUE) < 0) {
        }
    else
        while (ShowCursor(FALSE) >= 0) {
        }
}

// ---- messages ------------------------------------------------------------------------------

int platformPollMessage(PlatformMessage* message)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        PlatformWindow* window = msg.hwnd ? windowOf(msg.hwnd) : nullptr;
        if (window && msg.message == WM_KEYDOWN) {
            *message = PlatformMessage{window, WM_KEYDOWN, uintptr_t(msg.wParam),
                                       intptr_t(msg.lParam)};
            return 1;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return platformTakeQuit(message);
}

long platformDispatchMessage(const PlatformMessage* message)
{
    PlatformWindow* window = message->window;
    if (!window || !window->hwnd || !window->proc)
        return 0;
    return window->proc(window, message->message, message->wParam, message->lParam);
}

// ---- boxes, time ---------------------------------------------------------------------------

void platformShowBox(const char* text, const char* caption, unsigned icon)
{
    // Owned by the open window, if any, so that it stays above a full-screen one.
    HWND owner = nullptr;
    for (const PlatformWindow& slot : windowPool)
        if (slot.used && slot.hwnd)
            owner = slot.hwnd;
    MessageBoxW(owner, wide(text).c_str(), wide(caption).c_str(),
                MB_OK | (icon == MB_ICONERROR ? MB_ICONERROR : MB_ICONWARNING) | MB_SETFOREGROUND);
    if (owner)
        SetFocus(owner);
}

void platformSleep(unsigned milliseconds)
{
    Sleep(milliseconds);
}

// ---- tools ---------------------------------------------------------------------------------

int platformHasDisplay()
{
    return 1;
}

// Windows always has a desktop for a hidden GL window.
void platformUseOffscreenWithoutDisplay()
{
}

const char* platformVideoDriver()
{
    return "win32";
}

void platformShowCurrentWindow()
{
    HDC dc = wglGetCurrentDC();
    if (HWND hwnd = dc ? WindowFromDC(dc) : nullptr)
        ShowWindow(hwnd, SW_SHOW);
}
