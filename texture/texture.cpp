// Texture parameters from the flag word, the mip chain upload, and the three bindings: one
// texture modulated, one texture tinted by the vertex colour as much as its alpha says, and
// two textures combined. Units 0 and 1 are reached through the entry points fetched at
// start-up; nothing here needs more than GL 1.3 plus GL_ARB_texture_env_combine.
#include "texture/texture.h"

#include "app/arena.h"
#include "app/extensions.h"
#include "app/window.h"
#include "render/state.h"
#include "texture/mipmap.h"

#include <initializer_list>

static const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// Object-linear coordinate generation: the S and T planes of each planar bit.
struct PlanarMapping {
    uint32_t bit;
    float s[4], t[4];
};

// In the order they take precedence (after TEX_SPHEREMAP).
static const PlanarMapping planarMappings[] = {
    {TEX_PLANAR_YZ, {0, 1, 0, 0}, {0, 0, 1, 0}},
    {TEX_PLANAR_XZ, {1, 0, 0, 0}, {0, 0, 1, 0}},
    {TEX_PLANAR_XY, {1, 0, 0, 0}, {0, 1, 0, 0}},
    {TEX_PLANAR_DIAG, {0, 1, 1, 0}, {1, 0, 1, 0}},
};

// S and T generated with mode, R and Q not; null mode switches all four off.
static void generateCoordinates(GLint mode)
{
    glDisable(GL_TEXTURE_GEN_R);
    glDisable(GL_TEXTURE_GEN_Q);
    if (!mode) {
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        return;
    }
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, mode);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, mode);
}

// Which generation the flags ask for: the first matching bit decides.
static void applyGeneration(uint32_t f)
{
    if (f & TEX_SPHEREMAP) {
        generateCoordinates(GL_SPHERE_MAP);
        return;
    }
    for (const PlanarMapping& planar : planarMappings) {
        if (!(f & planar.bit))
            continue;
        generateCoordinates(GL_OBJECT_LINEAR);
        glTexGenfv(GL_S, GL_OBJECT_PLANE, planar.s);
        glTexGenfv(GL_T, GL_OBJECT_PLANE, planar.t);
        return;
    }
    if (f & TEX_EYELINEAR)
        generateCoordinates(GL_EYE_LINEAR);
    else if (f & TEX_REFLECT)
        generateCoordinates(GL_SPHERE_MAP);
    else
        generateCoordinates(0);
}

void zintTextureParams(uint32_t flags)
{
    const uint32_t f = flags & TEX_BIND_MASK;
    const bool nearest = f & TEX_NEAREST;
    const bool noMipmap = f & TEX_NOMIPMAP;
    GLint minFilter = GL_LINEAR_MIPMAP_NEAREST;
    if (nearest)
        minFilter = noMipmap ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    else if (noMipmap)
        minFilter = GL_LINEAR;
    else if (f & TEX_TRILINEAR)
        minFilter = GL_LINEAR_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, nearest ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = f & TEX_CLAMP ? clampMode : GL_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    applyGeneration(f);
}

void zintTextureUploadMipmaps(int width, int height, uint8_t* pixels)
{
    float weights[16];
    zintMipWeights(weights);
    float* plane = (float*)tempmalloc(sizeof(float) * width * height);
    float* padded = (float*)tempmalloc(sizeof(float) * (width + 16) * (height + 16));
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    for (int level = 1; width > 1 || height > 1; level++) {
        zintMipDownsample(&width, &height, pixels, weights, plane, padded);
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    }
    tmpfree(plane);
}

// Texture matrix := identity scaled by (u, v, w); GL_MODELVIEW stays the matrix mode.
static void scaleTextureMatrix(float u, float v, float w)
{
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(u, v, w);
    glMatrixMode(GL_MODELVIEW);
}

// tex on the active unit with its parameters and a white environment colour.
static void bindOnActiveUnit(const Texture* tex, uint32_t extraFlags)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    zintTextureParams(tex->flags | extraFlags);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, white);
}

// The combiner of the active unit: function and sources for RGB (operands colour) or alpha.
static void combine(GLenum function, GLenum source0, GLenum source1, bool alpha)
{
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_COMBINE_ALPHA_ARB : GL_COMBINE_RGB_ARB, function);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE0_ALPHA_ARB : GL_SOURCE0_RGB_ARB, source0);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND0_ALPHA_ARB : GL_OPERAND0_RGB_ARB,
              alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
    if (!source1)
        return;
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE1_ALPHA_ARB : GL_SOURCE1_RGB_ARB, source1);
    glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND1_ALPHA_ARB : GL_OPERAND1_RGB_ARB,
              alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
}

void zintTextureBind(const Texture* tex, uint32_t extraFlags)
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(tex, extraFlags);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    scaleTextureMatrix(tex->scaleU, tex->scaleV, tex->scaleW);
}

void zintTextureBindTinted(const Texture* tex, uint32_t extraFlags)
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(tex, extraFlags);
    combine(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB, false);
    combine(GL_REPLACE, GL_TEXTURE, 0, true);
    scaleTextureMatrix(1.0f, 1.0f, 1.0f);

    // previous * a + texel * (1 - a), a = primary alpha: texel * (primary * a + 1 - a).
    glActiveTextureARB(GL_TEXTURE1_ARB);
    bindOnActiveUnit(tex, extraFlags);
    for (bool alpha : {false, true}) {
        combine(GL_INTERPOLATE_ARB, GL_PREVIOUS_ARB, GL_TEXTURE, alpha);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_SOURCE2_ALPHA_ARB : GL_SOURCE2_RGB_ARB,
                  GL_PRIMARY_COLOR_ARB);
        glTexEnvi(GL_TEXTURE_ENV, alpha ? GL_OPERAND2_ALPHA_ARB : GL_OPERAND2_RGB_ARB,
                  GL_SRC_ALPHA);
    }
    scaleTextureMatrix(1.0f, 1.0f, 1.0f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void zintTextureBindPair(const Texture* tex0, uint32_t extra0, const Texture* tex1,
                         uint32_t extra1, uint32_t mode)
{
    glActiveTextureARB(GL_TEXTURE0_ARB);
    bindOnActiveUnit(tex0, extra0);
    combine(GL_MODULATE, GL_TEXTURE, GL_PRIMARY_COLOR_ARB, false);
    glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_PRIMARY_COLOR_ARB);

    glActiveTextureARB(GL_TEXTURE1_ARB);
    bindOnActiveUnit(tex1, extra1);
    GLenum function = GL_REPLACE;
    if (mode & RENDER_ADD)
        function = GL_ADD;
    else if (mode & RENDER_MUL)
        function = GL_MODULATE;
    combine(function, GL_PREVIOUS_ARB, GL_TEXTURE, false);

    glActiveTextureARB(GL_TEXTURE0_ARB);
    scaleTextureMatrix(tex0->scaleU, tex0->scaleV, tex0->scaleW);
}

// Runs one texture-matrix stack operation on unit 1.
static void secondUnitMatrix(void (*operation)())
{
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glMatrixMode(GL_TEXTURE);
    operation();
    glMatrixMode(GL_MODELVIEW);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}

void zintPushSecondUnitMatrix()
{
    secondUnitMatrix(glPushMatrix);
}

void zintPopSecondUnitMatrix()
{
    secondUnitMatrix(glPopMatrix);
}
