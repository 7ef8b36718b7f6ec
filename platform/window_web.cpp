// Windows, GL contexts, keys, message boxes and sleep in a web page (the browser's back end):
// a window is a canvas of the page with a WebGL 2 context, full screen is the page's
// fullscreen request, a box is an overlay over the page.
//
// The browser shows a frame, and delivers keys and clicks, only when control goes back to it.
// The production keeps its own loop and start-up order: the program is built with ASYNCIFY
// (cmake/web.cmake), and the swap waits for the browser's next animation frame, a sleep for a
// timer and a box for its OK button, each resuming the program where it stopped. A frame
// callback instead would have to cut the loading sequence, which swaps once per asset deep
// inside every builder, into steps of its own.
#include "platform/backend.h"
#include "platform/gl_es.h"
#include "platform/messages.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>

struct PlatformWindow {
    int used;
    int canvas; // the canvas's number in the page, 0 once destroyed
    int depthBits, samples;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
    PlatformWindowProc proc;
};

// As on the desktop, handles live in a fixed pool and stay valid after their window is gone.
static PlatformWindow windowPool[16];

// ---- the page's side -------------------------------------------------------------------------

// The page state every function below shares: the stage that holds the canvases, the keys
// waiting for the program, and the box on screen. Keys map to the desktop's virtual-key codes
// by the key they mean, not the place on the keyboard: the keypad's 9, 3 and 7 are Page Up,
// Page Down and Home with NumLock off and digits with it on, as a desktop reports them.
EM_JS(void, webPageStart, (), {
    if (Module.grobulant) return;
    var page = Module.grobulant = {keys: [], canvases: {}, next: 1, box: null};
    page.stage = document.getElementById('stage') || document.body;
    var codes = {Escape: 0x1B, Pause: 0x13, PageUp: 0x21, PageDown: 0x22, Home: 0x24};
    document.addEventListener('keydown', function(event) {
        if (page.box || page.dialogOpen) return;
        var code = codes[event.key];
        if (code === undefined) return;
        event.preventDefault();
        page.keys.push(code);
    });
});

EM_JS(int, webCreateCanvas, (const char* title, int width, int height, int hidden), {
    var page = Module.grobulant;
    var canvas = document.createElement('canvas');
    var number = page.next++;
    canvas.id = 'grobulant-window-' + number;
    canvas.className = 'grobulant-window';
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + 'px';
    canvas.style.height = height + 'px';
    if (hidden) canvas.style.display = 'none';
    canvas.tabIndex = 0;
    page.stage.appendChild(canvas);
    page.canvases[number] = canvas;
    document.title = UTF8ToString(title);
    if (!hidden) canvas.focus();
    return number;
});

EM_JS(void, webRemoveCanvas, (int number), {
    var canvas = Module.grobulant.canvases[number];
    if (canvas) canvas.remove();
    delete Module.grobulant.canvases[number];
});

EM_JS(void, webShowCanvas, (int number), {
    var canvas = Module.grobulant.canvases[number];
    if (canvas) canvas.style.display = '';
});

// The request needs the viewer's gesture: it is made a moment after the click on Run, well
// inside the browser's window for it. The canvas keeps its size and is scaled to the screen.
EM_JS(int, webEnterFullscreen, (int number), {
    var stage = Module.grobulant.stage;
    if (!stage.requestFullscreen) return 0;
    stage.requestFullscreen().catch(function(error) {
        console.warn('Full screen refused by the browser (' + error.message +
                     '): the production runs in the page');
    });
    return 1;
});

EM_JS(void, webLeaveFullscreen, (), {
    if (document.fullscreenElement) document.exitFullscreen().catch(function() {});
});

EM_JS(void, webShowCursor, (int show), {
    Module.grobulant.stage.style.cursor = show ? '' : 'none';
});

EM_JS(int, webTakeKey, (), {
    var keys = Module.grobulant.keys;
    return keys.length ? keys.shift() : 0;
});

// The browser shows the frame once control is back with it; the next animation frame is the
// moment to draw the one after. A hidden canvas (nobody watches) only lets the page breathe,
// through a message rather than a timer, which the browser would hold back 4 ms each time.
EM_ASYNC_JS(void, webWaitFrame, (int hidden), {
    var page = Module.grobulant;
    page.frames = (page.frames || 0) + 1;
    await new Promise(function(resolve) {
        if (!hidden) return requestAnimationFrame(resolve);
        var channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(0);
    });
});

// A modal box over the page: nothing else takes keys until OK (or Enter, Escape) closes it.
EM_ASYNC_JS(void, webShowBox, (const char* text, const char* caption, int error), {
    var page = Module.grobulant;
    var overlay = document.createElement('div');
    overlay.className = 'grobulant-box-overlay';
    overlay.innerHTML = '<div class="grobulant-box" role="alertdialog">' +
        '<div class="grobulant-box-caption"></div><div class="grobulant-box-body">' +
        '<span class="grobulant-box-icon"></span><p class="grobulant-box-text"></p></div>' +
        '<button class="grobulant-box-ok">OK</button></div>';
    overlay.querySelector('.grobulant-box-caption').textContent = UTF8ToString(caption);
    overlay.querySelector('.grobulant-box-text').textContent = UTF8ToString(text);
    overlay.querySelector('.grobulant-box-icon').textContent = error ? 'X' : '!';
    overlay.classList.add(error ? 'grobulant-box-error' : 'grobulant-box-warning');
    page.box = overlay;
    // Inside the stage, so that it stays on screen when the stage goes full screen, even
    // after the box has come up.
    page.stage.appendChild(overlay);
    var ok = overlay.querySelector('.grobulant-box-ok');
    ok.focus();
    await new Promise(function(resolve) {
        ok.addEventListener('click', resolve);
        overlay.addEventListener('keydown', function(event) {
            if (event.key === 'Enter' || event.key === 'Escape' || event.key === ' ') {
                event.preventDefault();
                resolve();
            }
        });
    });
    overlay.remove();
    page.box = null;
});

// ---- windows and contexts ------------------------------------------------------------------

int platformInitVideo()
{
    // WebGL 2 is OpenGL ES 3.0: the engine's GL 1.x goes through the layer from the first
    // context on.
    glesLayer = 1;
    webPageStart();
    return 1;
}

PlatformWindow* platformCreateWindow(const char* title, int x, int y, int width, int height,
                                     int depthBits, int samples, PlatformWindowProc proc,
                                     int* noFormat)
{
    // The format is the context's, asked for when it is made; WebGL takes any request and
    // gives what it can, so no format is ever missing here.
    if (noFormat)
        *noFormat = 0;
    PlatformWindow* window = nullptr;
    for (PlatformWindow& slot : windowPool)
        if (!slot.used) {
            window = &slot;
            break;
        }
    if (!window)
        return nullptr;
    *window = PlatformWindow{1, webCreateCanvas(title, width, height, platformUnattended),
                             depthBits, samples, 0, proc};
    return window;
}

int platformEnterFullscreen(PlatformWindow* window, int width, int height, int colourBits)
{
    return window->canvas && webEnterFullscreen(window->canvas);
}

void platformLeaveFullscreen(PlatformWindow* window)
{
    if (window && window->canvas)
        webLeaveFullscreen();
}

int platformCreateContext(PlatformWindow* window)
{
    if (!window->canvas)
        return 0;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = 0;
    attributes.depth = window->depthBits > 0;
    attributes.stencil = 0;
    attributes.antialias = window->samples > 0;
    attributes.premultipliedAlpha = 0;
    attributes.majorVersion = 2;
    attributes.minorVersion = 0;
    attributes.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    char selector[64];
    std::snprintf(selector, sizeof selector, "#grobulant-window-%d", window->canvas);
    window->context = emscripten_webgl_create_context(selector, &attributes);
    if (window->context <= 0) {
        window->context = 0;
        std::fprintf(stderr, "This browser gives the page no WebGL 2 context\n");
        return 0;
    }
    if (emscripten_webgl_make_context_current(window->context) != EMSCRIPTEN_RESULT_SUCCESS)
        return 0;
    // The layer starts afresh on every context: a new one has none of its programs.
    if (!glesContextMade()) {
        std::fprintf(stderr, "The browser's WebGL 2 context lacks what the GL layer needs\n");
        return 0;
    }
    return 1;
}

void platformDeleteContext(PlatformWindow* window)
{
    if (!window || !window->context)
        return;
    emscripten_webgl_destroy_context(window->context);
    window->context = 0;
    if (!window->canvas)
        window->used = 0;
}

void platformDestroyWindow(PlatformWindow* window)
{
    if (!window || !window->canvas)
        return;
    if (window->proc)
        window->proc(window, WM_DESTROY, 0, 0);
    webRemoveCanvas(window->canvas);
    window->canvas = 0;
    if (!window->context)
        window->used = 0;
}

void platformSwap(PlatformWindow* window)
{
    if (!window || !window->canvas)
        return;
    glesFrameEnd();
    webWaitFrame(platformUnattended);
}

int platformSetSwapInterval(int interval)
{
    // The browser swaps on its own display's rhythm, whatever is asked; the form says so.
    return 1;
}

// The WebGL 2 functions the GL layer calls, by their ES names.
void* platformGetProc(const char* name)
{
    return emscripten_webgl_get_proc_address(name);
}

void platformShowCursor(int show)
{
    if (emscripten_webgl_get_current_context())
        webShowCursor(show);
}

// ---- messages ------------------------------------------------------------------------------

// Keys go to the window in front: the newest canvas still up.
static PlatformWindow* frontWindow()
{
    PlatformWindow* front = nullptr;
    for (PlatformWindow& slot : windowPool)
        if (slot.used && slot.canvas && (!front || slot.canvas > front->canvas))
            front = &slot;
    return front;
}

int platformPollMessage(PlatformMessage* message)
{
    if (emscripten_webgl_get_current_context() || frontWindow()) {
        while (int key = webTakeKey()) {
            PlatformWindow* window = frontWindow();
            if (!window)
                continue;
            *message = PlatformMessage{window, WM_KEYDOWN, uintptr_t(key), 0};
            return 1;
        }
    }
    return platformTakeQuit(message);
}

long platformDispatchMessage(const PlatformMessage* message)
{
    PlatformWindow* window = message->window;
    if (!window || !window->canvas || !window->proc)
        return 0;
    return window->proc(window, message->message, message->wParam, message->lParam);
}

// ---- boxes, time ---------------------------------------------------------------------------

void platformShowBox(const char* text, const char* caption, unsigned icon)
{
    webPageStart();
    webShowBox(text, caption, icon == MB_ICONERROR);
}

void platformSleep(unsigned milliseconds)
{
    emscripten_sleep(milliseconds);
}

// ---- tools ---------------------------------------------------------------------------------

int platformHasDisplay()
{
    return 1;
}

void platformUseOffscreenWithoutDisplay() {}

const char* platformVideoDriver()
{
    return "webgl2";
}

void platformShowCurrentWindow()
{
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE current = emscripten_webgl_get_current_context();
    for (PlatformWindow& slot : windowPool)
        if (slot.used && slot.canvas && slot.context == current)
            webShowCanvas(slot.canvas);
}
