// GL capability checks right after the first context exists, and the extension entry points
// the renderer calls. Include this header instead of <GL/gl.h> wherever the multitexture entry
// points are called: the names below then mean the fetched pointers, not the static symbols
// that <GL/gl.h> declares (which a driver need not export).
#pragma once
#include "platform/gl.h"

extern PFNGLMULTITEXCOORD2FARBPROC zintMultiTexCoord2fARB;
extern PFNGLACTIVETEXTUREARBPROC zintActiveTextureARB;
extern PFNGLCLIENTACTIVETEXTUREARBPROC zintClientActiveTextureARB;
#define glMultiTexCoord2fARB zintMultiTexCoord2fARB
#define glActiveTextureARB zintActiveTextureARB
#define glClientActiveTextureARB zintClientActiveTextureARB

// 1 if name is one of the space-separated tokens of extensions; null either way gives 0.
int zintHasExtensionIn(const char* extensions, const char* name);
// The same against the current context's GL_EXTENSIONS.
int zintHasExtension(const char* name);
// A GL entry point by name, null if the driver lacks it.
void* zintGetProc(const char* name);
// 1 (the default): a driver that cannot set the swap interval gets the production's warning;
// 0 for tools whose frames nobody watches, to whom the driver's pacing does not matter.
extern int swapIntervalWarns;
// Refuses what every scene needs, fetches the entry points, applies the vsync setting and,
// with the FSAA setting, replaces the window by a multisampled one.
void zintInitExtensions();
