/* Preloaded into the production by scripts/av-offset: after every buffer swap returns, a line
   "swap <seconds>" on stderr, in the monotonic clock the player and the measurement use, so
   that the time from a frame's clock read to its picture being handed to the display can be
   measured on the production itself. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <time.h>

void SDL_GL_SwapWindow(void* window)
{
    static void (*real)(void*);
    struct timespec t;
    if (!real)
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    clock_gettime(CLOCK_MONOTONIC, &t);
    fprintf(stderr, "swap %.6f\n", (double)t.tv_sec + t.tv_nsec * 1e-9);
}
