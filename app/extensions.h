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

// GL 2.0's shader entry points, fetched at start-up like the multitexture ones; where any is
// missing (a GL 1 driver) they stay null and zintShaders() says 0, which means the plain
// fixed-function passes, never a failure.
extern PFNGLCREATESHADERPROC zintCreateShader;
extern PFNGLSHADERSOURCEPROC zintShaderSource;
extern PFNGLCOMPILESHADERPROC zintCompileShader;
extern PFNGLGETSHADERIVPROC zintGetShaderiv;
extern PFNGLDELETESHADERPROC zintDeleteShader;
extern PFNGLCREATEPROGRAMPROC zintCreateProgram;
extern PFNGLATTACHSHADERPROC zintAttachShader;
extern PFNGLBINDATTRIBLOCATIONPROC zintBindAttribLocation;
extern PFNGLLINKPROGRAMPROC zintLinkProgram;
extern PFNGLGETPROGRAMIVPROC zintGetProgramiv;
extern PFNGLDELETEPROGRAMPROC zintDeleteProgram;
extern PFNGLISPROGRAMPROC zintIsProgram;
extern PFNGLUSEPROGRAMPROC zintUseProgram;
extern PFNGLGETUNIFORMLOCATIONPROC zintGetUniformLocation;
extern PFNGLUNIFORM1IPROC zintUniform1i;
extern PFNGLUNIFORM1FPROC zintUniform1f;
extern PFNGLUNIFORM2FVPROC zintUniform2fv;
extern PFNGLUNIFORM3FVPROC zintUniform3fv;
extern PFNGLUNIFORM4FPROC zintUniform4f;
extern PFNGLUNIFORM4FVPROC zintUniform4fv;
extern PFNGLVERTEXATTRIBPOINTERPROC zintVertexAttribPointer;
extern PFNGLENABLEVERTEXATTRIBARRAYPROC zintEnableVertexAttribArray;
extern PFNGLDISABLEVERTEXATTRIBARRAYPROC zintDisableVertexAttribArray;
// GL 3.0's framebuffer objects (ARB_framebuffer_object), optional the same way: zintFramebuffers()
// says 0 where any is missing, and the passes copy the frame buffer instead.
extern PFNGLGENFRAMEBUFFERSPROC zintGenFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC zintBindFramebuffer;
extern PFNGLFRAMEBUFFERTEXTURE2DPROC zintFramebufferTexture2D;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC zintCheckFramebufferStatus;
extern PFNGLDELETEFRAMEBUFFERSPROC zintDeleteFramebuffers;
#define glGenFramebuffers zintGenFramebuffers
#define glBindFramebuffer zintBindFramebuffer
#define glFramebufferTexture2D zintFramebufferTexture2D
#define glCheckFramebufferStatus zintCheckFramebufferStatus
#define glDeleteFramebuffers zintDeleteFramebuffers
#define glCreateShader zintCreateShader
#define glShaderSource zintShaderSource
#define glCompileShader zintCompileShader
#define glGetShaderiv zintGetShaderiv
#define glDeleteShader zintDeleteShader
#define glCreateProgram zintCreateProgram
#define glAttachShader zintAttachShader
#define glBindAttribLocation zintBindAttribLocation
#define glLinkProgram zintLinkProgram
#define glGetProgramiv zintGetProgramiv
#define glDeleteProgram zintDeleteProgram
#define glIsProgram zintIsProgram
#define glUseProgram zintUseProgram
#define glGetUniformLocation zintGetUniformLocation
#define glUniform1i zintUniform1i
#define glUniform1f zintUniform1f
#define glUniform2fv zintUniform2fv
#define glUniform3fv zintUniform3fv
#define glUniform4f zintUniform4f
#define glUniform4fv zintUniform4fv
#define glVertexAttribPointer zintVertexAttribPointer
#define glEnableVertexAttribArray zintEnableVertexAttribArray
#define glDisableVertexAttribArray zintDisableVertexAttribArray

// 1 if name is one of the space-separated tokens of extensions; null either way gives 0.
int zintHasExtensionIn(const char* extensions, const char* name);
// The same against the current context's GL_EXTENSIONS.
int zintHasExtension(const char* name);
// A GL entry point by name, null if the driver lacks it.
void* zintGetProc(const char* name);
// The version a GL_SHADING_LANGUAGE_VERSION string names, major * 100 + minor: desktop
// GLSL's "1.30 ..." is 130; OpenGL ES's "OpenGL ES GLSL ES 3.00 ..." is 300, with *es set to
// 1 (else 0). 0 for null or anything else.
int zintShadingLanguageIn(const char* text, int* es);
// 1 when the driver runs GLSL 1.30 or later, or GLSL ES 3.00 or later (an ES context, and the
// GL layer, whose programs are ES's), and every shader entry point above was found (decided
// by zintInitExtensions), else 0.
int zintShaders();
// 1 when those shaders are GLSL ES ones.
int zintShadersEs();
// 1 when the driver has GL 3.0 or ARB_framebuffer_object and every framebuffer entry point
// above was found, else 0.
int zintFramebuffers();
// 1 (the default): a driver that cannot set the swap interval gets the production's warning;
// 0 for tools whose frames nobody watches, to whom the driver's pacing does not matter.
extern int swapIntervalWarns;
// Refuses what every scene needs, fetches the entry points (the shaders' where the driver
// has them), applies the vsync setting and,
// with the FSAA setting, replaces the window by a multisampled one.
void zintInitExtensions();
