// GL capability checks and extension entry points: multitexturing with three units and
// texture combiners are required; the swap interval, multisampling, shaders (desktop GLSL or
// GLSL ES) and framebuffer objects are optional.
#include "app/extensions.h"

#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/window.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Finds out what the GL driver can do and keeps the fetched entry points in globals.
// zintInitExtensions drives it: a missing requirement ends the run, then the two optional groups
// are fetched, each leaving a flag that zintShaders or zintFramebuffers reports. Those flags, not
// the pointers, say whether a group may be used. The multisampled window comes last, because
// opening it destroys the window and context that the earlier steps queried.
PFNGLMULTITEXCOORD2FARBPROC zintMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC zintActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC zintClientActiveTextureARB = nullptr;
PFNGLCREATESHADERPROC zintCreateShader = nullptr;
PFNGLSHADERSOURCEPROC zintShaderSource = nullptr;
PFNGLCOMPILESHADERPROC zintCompileShader = nullptr;
PFNGLGETSHADERIVPROC zintGetShaderiv = nullptr;
PFNGLDELETESHADERPROC zintDeleteShader = nullptr;
PFNGLCREATEPROGRAMPROC zintCreateProgram = nullptr;
PFNGLATTACHSHADERPROC zintAttachShader = nullptr;
PFNGLBINDATTRIBLOCATIONPROC zintBindAttribLocation = nullptr;
PFNGLLINKPROGRAMPROC zintLinkProgram = nullptr;
PFNGLGETPROGRAMIVPROC zintGetProgramiv = nullptr;
PFNGLDELETEPROGRAMPROC zintDeleteProgram = nullptr;
PFNGLISPROGRAMPROC zintIsProgram = nullptr;
PFNGLUSEPROGRAMPROC zintUseProgram = nullptr;
PFNGLGETUNIFORMLOCATIONPROC zintGetUniformLocation = nullptr;
PFNGLUNIFORM1IPROC zintUniform1i = nullptr;
PFNGLUNIFORM1FPROC zintUniform1f = nullptr;
PFNGLUNIFORM2FVPROC zintUniform2fv = nullptr;
PFNGLUNIFORM3FVPROC zintUniform3fv = nullptr;
PFNGLUNIFORM4FPROC zintUniform4f = nullptr;
PFNGLUNIFORM4FVPROC zintUniform4fv = nullptr;
PFNGLVERTEXATTRIBPOINTERPROC zintVertexAttribPointer = nullptr;
PFNGLENABLEVERTEXATTRIBARRAYPROC zintEnableVertexAttribArray = nullptr;
PFNGLDISABLEVERTEXATTRIBARRAYPROC zintDisableVertexAttribArray = nullptr;
PFNGLGENFRAMEBUFFERSPROC zintGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC zintBindFramebuffer = nullptr;
PFNGLFRAMEBUFFERTEXTURE2DPROC zintFramebufferTexture2D = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC zintCheckFramebufferStatus = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC zintDeleteFramebuffers = nullptr;
int swapIntervalWarns = 1;
static int shadersFound = 0;
// Set only together with shadersFound, so 1 here implies that the whole set was found.
static int shadersEs = 0;
static int framebuffersFound = 0;

int zintHasExtensionIn(const char* extensions, const char* name)
{
    if (!extensions || !name)
        return 0;
    size_t length = strlen(name);
    // Whole tokens only: GL_ARB_multitexture must not match GL_ARB_multitexture_foo.
    for (const char* token = extensions; *token;) {
        // Comparing lengths first makes the match exact: looking for GL_AB in "GL_ABC GL_AB", the
        // first token has 6 characters against 5 and is passed over, and the second matches.
        size_t tokenLength = strcspn(token, " ");
        if (tokenLength == length && strncmp(token, name, length) == 0)
            return 1;
        // One space is skipped at a time, so doubled spaces just yield an empty token. After the
        // last token the pointer rests on the terminator, which ends the loop.
        token += tokenLength;
        if (*token == ' ')
            token++;
    }
    return 0;
}

int zintHasExtension(const char* name)
{
    return zintHasExtensionIn(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), name);
}

void* zintGetProc(const char* name)
{
#ifdef GROBULANT_GL_LAYER
    // On the layer, the entry points are its own: the ES driver's are not GL 1.x's.
    if (glesLayer)
        return glesGetProc(name);
#endif
    return platformGetProc(name);
}

int zintShadingLanguageIn(const char* text, int* es)
{
    *es = 0;
    if (!text)
        return 0;
    static const char esPrefix[] = "OpenGL ES GLSL ES ";
    // sizeof counts the terminating null, hence the minus 1: 18 characters are compared and then
    // skipped. "OpenGL ES GLSL ES 3.20" leaves "3.20", which gives 320.
    const bool isEs = std::strncmp(text, esPrefix, sizeof esPrefix - 1) == 0;
    if (isEs)
        text += sizeof esPrefix - 1;
    int major = 0, minor = 0;
    // sscanf's %d would accept leading spaces or a sign, so the first character must be a digit.
    // On failure *es stays 0, even after an ES prefix.
    if (!std::isdigit(static_cast<unsigned char>(text[0])) ||
        std::sscanf(text, "%d.%d", &major, &minor) != 2)
        return 0;
    *es = isEs;
    return major * 100 + minor;
}

int zintShaders()
{
    return shadersFound;
}

int zintShadersEs()
{
    return shadersEs;
}

// Stores the result even when it is null, so an earlier value cannot outlive a failed lookup. The
// pointer type to cast to follows from the destination.
template <typename Proc>
static bool fetch(Proc* entry, const char* name)
{
    *entry = reinterpret_cast<Proc>(zintGetProc(name));
    return *entry != nullptr;
}

// The shader entry points, all or none. Only a GL 2.0 driver is asked about its shading
// language: a GL 1 driver's refusal would leave an error pending that belongs to nobody's
// frame.
static void fetchShaderEntryPoints()
{
    shadersFound = shadersEs = 0;
    const char* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // atoi reads the leading number and stops at the dot: "1.4" gives 1 and returns here, "2.1"
    // gives 2 and goes on.
    if (!glVersion || std::atoi(glVersion) < 2)
        return;
    int es = 0;
    const int language = zintShadingLanguageIn(
        reinterpret_cast<const char*>(glGetString(GL_SHADING_LANGUAGE_VERSION)), &es);
    // An unreadable version is 0 and fails either limit; desktop "1.20" is 120, short of 130, and
    // leaves both flags at 0.
    if (language < (es ? 300 : 130))
        return;
    // The single & evaluates each fetch even after one has failed, so all the pointers are
    // assigned. A partial set leaves some of them non-null, which is why callers must ask
    // zintShaders() first.
    const bool all =
        fetch(&zintCreateShader, "glCreateShader") & fetch(&zintShaderSource, "glShaderSource") &
        fetch(&zintCompileShader, "glCompileShader") & fetch(&zintGetShaderiv, "glGetShaderiv") &
        fetch(&zintDeleteShader, "glDeleteShader") & fetch(&zintCreateProgram, "glCreateProgram") &
        fetch(&zintAttachShader, "glAttachShader") &
        fetch(&zintBindAttribLocation, "glBindAttribLocation") &
        fetch(&zintLinkProgram, "glLinkProgram") & fetch(&zintGetProgramiv, "glGetProgramiv") &
        fetch(&zintDeleteProgram, "glDeleteProgram") & fetch(&zintIsProgram, "glIsProgram") &
        fetch(&zintUseProgram, "glUseProgram") &
        fetch(&zintGetUniformLocation, "glGetUniformLocation") &
        fetch(&zintUniform1i, "glUniform1i") & fetch(&zintUniform1f, "glUniform1f") &
        fetch(&zintUniform2fv, "glUniform2fv") &
        fetch(&zintUniform3fv, "glUniform3fv") & fetch(&zintUniform4f, "glUniform4f") &
        fetch(&zintUniform4fv, "glUniform4fv") &
        fetch(&zintVertexAttribPointer, "glVertexAttribPointer") &
        fetch(&zintEnableVertexAttribArray, "glEnableVertexAttribArray") &
        fetch(&zintDisableVertexAttribArray, "glDisableVertexAttribArray");
    shadersFound = all ? 1 : 0;
    shadersEs = all ? es : 0;
}

int zintFramebuffers()
{
    return framebuffersFound;
}

// The framebuffer entry points, all or none, by their GL 3.0 names.
static void fetchFramebufferEntryPoints()
{
    framebuffersFound = 0;
    const char* glVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // ARB_framebuffer_object uses the same unsuffixed names as GL 3.0, so an older driver that has
    // the extension can take the same path.
    if (!glVersion || (std::atoi(glVersion) < 3 && !zintHasExtension("GL_ARB_framebuffer_object")))
        return;
    const bool all = fetch(&zintGenFramebuffers, "glGenFramebuffers") &
                     fetch(&zintBindFramebuffer, "glBindFramebuffer") &
                     fetch(&zintFramebufferTexture2D, "glFramebufferTexture2D") &
                     fetch(&zintCheckFramebufferStatus, "glCheckFramebufferStatus") &
                     fetch(&zintDeleteFramebuffers, "glDeleteFramebuffers");
    framebuffersFound = all ? 1 : 0;
}

// Needs a current context, since the driver is queried through it, and must run before anything
// asks for the shader or framebuffer flags, which are 0 until then.
void zintInitExtensions()
{
    if (!zintHasExtension("GL_ARB_multitexture"))
        zintFatal("Your shitty 3d card doesnt support GL_ARB_multitexture!");
    if (!zintHasExtension("GL_ARB_texture_env_combine"))
        zintFatal("Your shitty 3d card doesnt support GL_ARB_texture_env_combine!");

    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    if (units < 3) {
        char message[160];
        snprintf(message, sizeof message,
                 "Your shitty 3d card has only %i multitexturing units, and 3 is required to "
                 "view this demo!",
                 units);
        zintFatal(message);
    }

    zintMultiTexCoord2fARB =
        reinterpret_cast<PFNGLMULTITEXCOORD2FARBPROC>(zintGetProc("glMultiTexCoord2fARB"));
    zintActiveTextureARB =
        reinterpret_cast<PFNGLACTIVETEXTUREARBPROC>(zintGetProc("glActiveTextureARB"));
    zintClientActiveTextureARB =
        reinterpret_cast<PFNGLCLIENTACTIVETEXTUREARBPROC>(zintGetProc("glClientActiveTextureARB"));
    if (!zintActiveTextureARB || !zintMultiTexCoord2fARB)
        zintFatal("wglGetProcAddress error on multitexture!");
    fetchShaderEntryPoints();
    fetchFramebufferEntryPoints();

    // The interval is set on this first context only; a multisampled replacement keeps the
    // driver's default.
    if (!platformSetSwapInterval(settings.vsync ? 1 : 0) && swapIntervalWarns)
        zintWarning(
            "Your shitty 3d card doesnt support WGL_EXT_swap_control, using the driver defaults");

    if (!settings.fsaa)
        return;
    if (!zintHasExtension("GL_ARB_multisample")) {
        // Cleared because window.cpp picks the window to swap by this setting; left at 1, it would
        // pick the multisampled window, which was not created.
        settings.fsaa = 0;
        zintWarning("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
        return;
    }
    // A 0 means that the window, the full-screen mode or the context failed. The note has text
    // only when the full-screen mode was refused and is null otherwise.
    if (!zintOpenMultisampleWindow(settings.fullscreen, 16, titleTextNoStop, 0, 0, zintWindowProc))
        zintFatalWithNote("Multisample init failed!", zintWindowFailureNote());
}
