// One load per window: a test that reopened the window at another size took the GL context
// with its textures and display lists along, so the next test that needs them loads afresh.
// SDL numbers windows without ever reusing a number; a context's address may come back.
#include "tests/direction/load_once.h"

#include "direction/loader.h"
#include "direction/loading.h"

#include <SDL.h>

static Uint32 loadedOn = 0; // SDL window id; 0 is none
static float progressAfterLoad = 0.0f;

void loadAllOnce()
{
    const Uint32 current = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    if (current == 0 || current != loadedOn) {
        loadingDone = 0;
        loadProgress = 0.2f;
        loadingScreenTexture = nullptr;
        zintLoadAll();
        progressAfterLoad = loadProgress;
        loadedOn = current;
    }
    loadingDone = 1;
}

float loadedProgress()
{
    return progressAfterLoad;
}
