// GL capability checks and extension entry points: multitexturing with three units and
// texture combiners are required; the swap interval and multisampling are optional.
#include "app/extensions.h"

#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>

PFNGLMULTITEXCOORD2FARBPROC zintMultiTexCoord2fARB = nullptr;
PFNGLACTIVETEXTUREARBPROC zintActiveTextureARB = nullptr;
PFNGLCLIENTACTIVETEXTUREARBPROC zintClientActiveTextureARB = nullptr;
int swapIntervalWarns = 1;

int zintHasExtensionIn(const char* extensions, const char* name)
{
    if (!extensions || !name)
        return 0;
    size_t length = strlen(name);
    // Whole tokens only: GL_ARB_multitexture must not match GL_ARB_multitexture_foo.
    for (const char* token = extensions; *token;) {
        size_t tokenLength = strcspn(token, " ");
        if (tokenLength == length && strncmp(token, name, length) == 0)
            return 1;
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

    // The interval is set on this first context only; a multisampled replacement keeps the
    // driver's default.
    if (!platformSetSwapInterval(settings.vsync ? 1 : 0) && swapIntervalWarns)
        zintWarning(
            "Your shitty 3d card doesnt support WGL_EXT_swap_control, using the driver defaults");

    if (!settings.fsaa)
        return;
    if (!zintHasExtension("GL_ARB_multisample")) {
        settings.fsaa = 0;
        zintWarning("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
        return;
    }
    if (!zintOpenMultisampleWindow(settings.fullscreen, 16, titleTextNoStop, 0, 0, zintWindowProc))
        zintFatal("Multisample init failed!");
}
