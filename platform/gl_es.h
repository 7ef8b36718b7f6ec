// The fixed-function GL layer on OpenGL ES 3 (using only what WebGL 2 also has), as the engine
// sees it: the table its GL 1.x calls go through, the switch that puts the layer in it, the
// entry points it hands out by name, and what it counts. The layer itself is gl_es_*.cpp.
#pragma once
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>

// One pointer per entry point of gl_es_entries.h, typed like the desktop GL's own.
struct GlEntryPoints {
#define GL_ENTRY(name) decltype(&::name) name;
#include "platform/gl_es_entries.h"
#undef GL_ENTRY
};
extern GlEntryPoints glEntry;

// 1: contexts are made as OpenGL ES 3.0 ones and every GL call goes through the layer. Set
// before the first window; 0 (the desktop GL) by default.
extern int glesLayer;
// Called by the platform each time a context has been made current with glesLayer set: the
// layer fetches ES's entry points, starts from GL's initial state and takes over glEntry.
// 0 when the context lacks something the layer needs (then it is not taken over).
int glesContextMade();
// The entry points the engine fetches by name (multitexture, shaders, framebuffer objects:
// gl_es_procs.h), the layer's own or ES's; null for any other name, as a driver without it
// would answer.
void* glesGetProc(const char* name);
// The generated programs so far: all of them, those built with the context (the keys the
// production is known to use), and those that did not compile or link.
struct GlesProgramCounts {
    int built, warmed, failed;
};
GlesProgramCounts glesProgramCounts();
// Called once per presented frame, for the per-frame figures.
void glesFrameEnd();
// The programs generated (how many, compile time, the frame each first came in) and the
// layer's own work per frame (draws, state changes, uploads, CPU time) so far.
void glesReport(FILE* out);
