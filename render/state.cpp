// GL state reset, the letterboxed clear and the render-mode, overlay, fog and light presets.
#include "render/state.h"

#include "render/camera.h"

#include "app/extensions.h"

#include "platform/gl.h"

const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};

// Everything drawing code may change except the line, transform, colour-buffer, evaluator and
// scissor groups: blend function, alpha function and colour mask are not saved, only their
// enables (which belong to the enable group) come back.
static const GLbitfield pushedAttributes = 0x6AFFB;

// Capabilities zintResetState switches off, in the order it does so.
static const GLenum resetDisabled[] = {
    GL_LIGHTING, GL_BLEND, GL_FOG,
    GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T,
    GL_TEXTURE_1D, GL_TEXTURE_2D,
    GL_AUTO_NORMAL,
    GL_COLOR_MATERIAL, GL_DITHER, GL_LINE_SMOOTH, GL_POLYGON_SMOOTH, GL_POINT_SMOOTH,
    GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_LINE_STIPPLE, GL_INDEX_LOGIC_OP,
    GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4,
    GL_CLIP_PLANE5,
};

// Capabilities zintOverlayMode switches off after the render mode.
static const GLenum overlayDisabled[] = {
    GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_DEPTH_TEST,
    GL_TEXTURE_GEN_Q, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_1D,
    GL_NORMALIZE, GL_AUTO_NORMAL, GL_ALPHA_TEST,
};

// The blend presets, first match wins.
struct BlendPreset {
    uint32_t bit;
    GLenum source, destination;
};

static const BlendPreset blendPresets[] = {
    {RENDER_ADD, GL_ONE, GL_ONE},
    {RENDER_INVMUL, GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
    {RENDER_MUL, GL_ZERO, GL_SRC_COLOR},
    {RENDER_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA},
    {RENDER_SCREEN, GL_ONE, GL_ONE_MINUS_SRC_COLOR},
};

static void disableAll(const GLenum* capabilities, int count)
{
    for (int i = 0; i < count; i++)
        glDisable(capabilities[i]);
}

// The material every frame starts from: GL's default diffuse grey, nothing else.
static void defaultMaterial()
{
    static const float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}

// The tinted and pair bindings leave unit 1 texturing for the drawing after them; a frame
// must not start with the previous frame's second texture added to everything it draws.
static void resetSecondUnit()
{
    if (!glActiveTextureARB)
        return;
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void zintResetState(const float* background)
{
    glFrontFace(GL_CCW);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    disableAll(resetDisabled, sizeof resetDisabled / sizeof resetDisabled[0]);
    resetSecondUnit();
    glShadeModel(GL_SMOOTH);
    glEnable(GL_NORMALIZE);
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_ALWAYS, 0.0f);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    defaultMaterial();
    if (background)
        zintBeginFrame(background);
    // Both planes 0: the next camera derives them from what it looks at.
    zintVec3Set(&projectionShift, 0.0f, 0.0f, 0.0f);
    zintVec3Set(&cameraUp, 0.0f, 1.0f, 0.0f);
    nearPlane = 0.0f;
    farPlane = 0.0f;
}

void zintBeginFrame(const float* background)
{
    zintViewport(0);
    // The whole window is cleared, whatever the viewport: the bars stay black.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (background == black)
        return;
    zintPushState();
    // Added onto the cleared black, so the letterbox takes exactly the background colour.
    zintAddToLetterbox(background);
    zintPopState();
}

void zintAddToLetterbox(const float* colour)
{
    zintOrthoCamera(0);
    glDisable(GL_FOG);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    zintScreenSquare();
}

void zintScreenSquare()
{
    const float z = nearPlane + 0.001f;
    glBegin(GL_POLYGON);
    glVertex3f(-1.0f, 1.0f, z);
    glVertex3f(1.0f, 1.0f, z);
    glVertex3f(1.0f, -1.0f, z);
    glVertex3f(-1.0f, -1.0f, z);
    glEnd();
}

// The current colour of every open zintPushState. Mesa (llvmpipe 22.3) restores the colour of
// GL_CURRENT_BIT in its state but keeps drawing with the changed one when the same pop also
// restores the shading or lighting group; setting it again after the pop is what every
// driver draws correctly. Deeper than GL's own attribute stack it never gets.
static float savedColours[32][4];
static int savedColourCount = 0;

void zintPushState()
{
    if (savedColourCount < 32)
        glGetFloatv(GL_CURRENT_COLOR, savedColours[savedColourCount]);
    savedColourCount++;
    glPushAttrib(pushedAttributes);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
}

void zintPopState()
{
    glPopAttrib();
    if (savedColourCount > 0 && --savedColourCount < 32)
        glColor4fv(savedColours[savedColourCount]);
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

uint32_t zintBlendMode(uint32_t flags)
{
    for (const BlendPreset& preset : blendPresets) {
        if (flags & preset.bit) {
            glEnable(GL_BLEND);
            glBlendFunc(preset.source, preset.destination);
            return preset.bit;
        }
    }
    glDisable(GL_BLEND);
    return 0;
}

void zintRenderMode(uint32_t flags)
{
    const uint32_t f = flags & RENDER_PRESET_MASK;

    if (f & RENDER_NOCULL) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
        glCullFace(f & RENDER_CULLFRONT ? GL_FRONT : GL_BACK);
    }

    if (f & RENDER_NODEPTH) {
        glDisable(GL_DEPTH_TEST);
    } else {
        glEnable(GL_DEPTH_TEST);
    }
    glDepthFunc(GL_LESS);
    glDepthMask(f & (RENDER_NODEPTH | RENDER_NOZWRITE) ? GL_FALSE : GL_TRUE);

    const uint32_t blend = zintBlendMode(f);
    if (blend) {
        // Blended layers drawn at the depth of what they cover must still pass.
        glDepthFunc(GL_LEQUAL);
    }
    if (blend == RENDER_ALPHA) {
        glEnable(GL_ALPHA_TEST);
        glAlphaFunc(GL_GREATER, 0.0f);
    }

    glShadeModel(f & RENDER_FLAT ? GL_FLAT : GL_SMOOTH);

    if (f & RENDER_STENCIL) {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GL_ALWAYS, 1, 0xFFFFFFFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    }
}

void zintOverlayMode(uint32_t flags)
{
    zintRenderMode(flags);
    disableAll(overlayDisabled, sizeof overlayDisabled / sizeof overlayDisabled[0]);
    glShadeModel(GL_SMOOTH);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glDepthMask(GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    zintVec3Set(&projectionShift, 0.0f, 0.0f, 0.0f);
    zintVec3Set(&cameraUp, 0.0f, 1.0f, 0.0f);
    nearPlane = -1.0f;
    farPlane = 1.0f;
    zintOrthoCamera(flags);
}

void zintFog(const float* colour, float start, float end)
{
    glEnable(GL_FOG);
    glFogi(GL_FOG_MODE, GL_LINEAR);
    glFogf(GL_FOG_DENSITY, 1.0f);
    glFogfv(GL_FOG_COLOR, colour);
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
    glHint(GL_FOG_HINT, GL_DONT_CARE);
}

void zintLight(const Vec3* position, const float* colour, float range)
{
    const float homogeneous[4] = {position->x, position->y, position->z, 1.0f};
    glEnable(GL_LIGHTING);
    glEnable(GL_LIGHT0);
    glLightfv(GL_LIGHT0, GL_POSITION, homogeneous);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, colour);
    glLightfv(GL_LIGHT0, GL_AMBIENT, black);
    glLightfv(GL_LIGHT0, GL_SPECULAR, colour);
    glLightf(GL_LIGHT0, GL_CONSTANT_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_QUADRATIC_ATTENUATION, 0.0f);
    glLightf(GL_LIGHT0, GL_LINEAR_ATTENUATION, 1.0f / range);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, black);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, black);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0.0f);
}
