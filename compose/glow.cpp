// Screen targets, frame-buffer captures and the glow passes. All blurring happens on the card:
// each level is drawn as eight taps of the level above (eight blended quads, or one pass of a
// shader where the driver runs GLSL) into the lower-left corner of the frame buffer at half
// its size and copied back into its texture (or, with shaders and framebuffer objects, drawn
// straight into its texture), so nothing is ever read back to system memory.
#include "compose/glow.h"

#include "app/extensions.h"
#include "app/settings.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/program.h"
#include "render/state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

// The corners of the viewport quad in the order zintViewportQuad draws them, and the texture
// coordinates that show a whole target on it.
static const float quadCorners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
static const float wholeTarget[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// zintViewportQuad with `sets` texture coordinate sets, set j on unit j.
static void viewportQuadWithSets(const float coordinates[][4][2], int sets)
{
    const float z = nearPlane + 0.001f;
    glBegin(GL_POLYGON);
    for (int c = 0; c < 4; c++) {
        for (int j = 0; j < sets; j++)
            glMultiTexCoord2fARB(GL_TEXTURE0_ARB + j, coordinates[j][c][0], coordinates[j][c][1]);
        glVertex3f(quadCorners[c][0], quadCorners[c][1], z);
    }
    glEnd();
}

int zintScreenTextureFormat()
{
    GLint red = 0, green = 0, blue = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    return red + green + blue >= 32 ? GL_RGBA8 : GL_RGB8;
}

// One level-0 texture of width x height, uploaded from zeros (at least that large). Its
// scales are the same at every level of a chain, since a level holds the capture shrunk by
// as much as its own size is: texture coordinates 0..1 address what a capture fills.
static void makeTarget(Texture* tex, int width, int height, uint32_t flags,
                       const uint8_t* zeros)
{
    tex->width = width;
    tex->height = height;
    tex->flags = flags;
    tex->scaleU = (float)settings.captureWidth / settings.captureTexWidth;
    tex->scaleV = (float)settings.captureHeight / settings.captureTexHeight;
    tex->scaleW = 1.0f;
    glGenTextures(1, &tex->id);
    zintTextureBind(tex, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, zintScreenTextureFormat(), width, height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, zeros);
}

// Zeros for the largest target; lives as long as the targets are made (start-up only).
static uint8_t* zeroPixels()
{
    return (uint8_t*)calloc((size_t)settings.captureTexWidth * settings.captureTexHeight, 4);
}

Texture* zintScreenTexture()
{
    Texture* tex = (Texture*)calloc(1, sizeof(Texture));
    uint8_t* zeros = zeroPixels();
    makeTarget(tex, settings.captureTexWidth, settings.captureTexHeight,
               TEX_CLAMP | TEX_NOMIPMAP, zeros);
    free(zeros);
    zintLoadingStep();
    return tex;
}

static void prepareTapProgram(BlurChain* chain);
static void prepareComposite(BlurChain* chain, const uint8_t* zeros);
static void prepareTargets(BlurChain* chain);
static void deleteTargets(BlurChain* chain);

BlurChain* zintBlurChain()
{
    BlurChain* chain = (BlurChain*)calloc(1, sizeof(BlurChain));
    uint8_t* zeros = zeroPixels();
    const int maxLevels = (int)(sizeof(chain->levels) / sizeof(chain->levels[0]));
    int i = 0;
    for (; i < maxLevels; i++) {
        const int width = settings.captureTexWidth >> i;
        const int height = settings.captureTexHeight >> i;
        // The smallest level is 4 x 2 or 4 x 4; the record has room for 16 at most.
        if (width + height < 6)
            break;
        makeTarget(&chain->levels[i], width, height, TEX_NOMIPMAP, zeros);
    }
    chain->count = i;
    prepareComposite(chain, zeros);
    free(zeros);
    prepareTapProgram(chain);
    prepareTargets(chain);
    return chain;
}

void zintScreenTextureFree(Texture* tex)
{
    glDeleteTextures(1, &tex->id);
    free(tex);
}

void zintBlurChainFree(BlurChain* chain)
{
    deleteTargets(chain);
    for (int i = 0; i < chain->count; i++)
        glDeleteTextures(1, &chain->levels[i].id);
    if (chain->tapProgram)
        glDeleteProgram(chain->tapProgram);
    if (chain->sum.id) {
        glDeleteTextures(1, &chain->sum.id);
        glDeleteProgram(chain->sumProgram);
        for (GLuint program : chain->compositePrograms)
            glDeleteProgram(program);
    }
    free(chain);
}

void zintCapture(const Texture* tex)
{
    zintCaptureRegion(tex, tex->width, tex->height);
}

void zintCaptureRegion(const Texture* tex, int width, int height)
{
    zintTextureBind(tex, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);
}

// Texture coordinates of tap j of a pass that writes level `to`: a ring shifts the whole
// square by (sin a, cos a) * radius texels; a zoom narrows it about the centre.
typedef void (*TapFn)(float out[4][2], int j, float amount, const Texture* to);

static void ringTap(float out[4][2], int j, float radius, const Texture* to)
{
    const float angle = (float)j * (float)M_PI / 4.0f;
    const float du = sinf(angle) * radius / to->width;
    const float dv = cosf(angle) * radius / to->height;
    for (int i = 0; i < 4; i++) {
        out[i][0] = (quadCorners[i][0] + 1.0f) * 0.5f + du;
        out[i][1] = (quadCorners[i][1] + 1.0f) * 0.5f + dv;
    }
}

static void zoomTap(float out[4][2], int j, float spread, const Texture*)
{
    const float half = j == 0 ? 0.5f : 0.5f / ((float)j * spread / 8.0f + 1.0f);
    for (int i = 0; i < 4; i++) {
        out[i][0] = 0.5f + quadCorners[i][0] * half;
        out[i][1] = 0.5f + quadCorners[i][1] * half;
    }
}

// ---- the eight taps in one pass, where the driver runs GLSL ---------------------------------

// The fixed-function taps round each one into the frame buffer: texel times colour, clamped,
// to the nearest step (ties to even), then added with saturation, the first replacing. The
// shader does the same arithmetic on the eight in one pass, so a level costs one sampling
// pass instead of eight blended ones; squared, it also multiplies the level by itself as the
// square pass's blending would, which saves that pass and its copy. Each tap's coordinates at the quad's four corners come
// in as the single taps' own, scaled as unit 0's texture matrix scales them.
static const char* const tapVertexBody = R"(
in vec2 corner;
out vec2 taps[8];
uniform vec2 tapCorners[32];
uniform vec2 scale;
void main()
{
    for (int j = 0; j < 8; j++)
        taps[j] = tapCorners[4 * j + gl_VertexID] * scale;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
static const char* const tapFragmentBody = R"(
in vec2 taps[8];
out vec4 colour;
uniform sampler2D level;
uniform vec4 tint;
uniform float squared;
void main()
{
    vec4 steps = vec4(0.0);
    for (int j = 0; j < 8; j++)
        steps += roundEven(clamp(texture(level, taps[j]) * tint, 0.0, 1.0) * 255.0);
    steps = min(steps, 255.0);
    // The blending's product of two steps, rounded to the nearest (a product never lies
    // halfway between two steps).
    steps = mix(steps, roundEven(steps * steps / 255.0), squared);
    colour = steps / 255.0;
}
)";

// The tap program of a chain, a loading step's work; 0 keeps the blended taps.
static void prepareTapProgram(BlurChain* chain)
{
    if (!glowShaders)
        return;
    chain->tapProgram = zintProgram("", tapVertexBody, tapFragmentBody);
    if (!chain->tapProgram)
        return;
    glUseProgram(chain->tapProgram);
    zintProgramSampler(chain->tapProgram, "level", 0);
    glUseProgram(0);
}

// The eight taps of the level being drawn, from the texture bound on unit 0 times the current
// colour, each blended onto the ones before.
static void drawTapsOneByOne(float amount, const Texture* to, TapFn tap)
{
    for (int j = 0; j < 8; j++) {
        // The first tap replaces whatever an earlier pass left in the region.
        if (j == 0) {
            glDisable(GL_BLEND);
        } else {
            glEnable(GL_BLEND);
            glBlendFunc(GL_ONE, GL_ONE);
        }
        float coordinates[4][2];
        tap(coordinates, j, amount, to);
        zintViewportQuad(coordinates);
    }
}

// The eight taps of the level being drawn, from the texture bound on unit 0 (`from`), times
// tint, and squared if asked.
static void drawTapsAtOnce(const BlurChain* chain, float amount, const Texture* from,
                           const Texture* to, TapFn tap, const float tint[4], bool squared)
{
    const GLuint program = chain->tapProgram;
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "tint"), 1, tint);
    glUniform1f(glGetUniformLocation(program, "squared"), squared ? 1.0f : 0.0f);
    const float scale[2] = {from->scaleU, from->scaleV};
    glUniform2fv(glGetUniformLocation(program, "scale"), 1, scale);
    glDisable(GL_BLEND);
    float coordinates[8][4][2];
    for (int j = 0; j < 8; j++)
        tap(coordinates[j], j, amount, to);
    glUniform2fv(glGetUniformLocation(program, "tapCorners"), 32, &coordinates[0][0][0]);
    zintProgramQuad();
    glUseProgram(0);
}

int zintGlowTapsAtOnce(const BlurChain* chain)
{
    return chain->tapProgram != 0;
}

// The chain from the current capture area: level 0 copied, then every level the eight taps
// of the one above at half its size.
static void buildChain(BlurChain* chain, int square, float amount, const float* colour,
                       TapFn tap)
{
    const bool atOnce = chain->tapProgram && !glowReference;
    // Drawn straight into the levels, the taps need no copies: the frame buffer shown is
    // bound again at the end.
    const bool intoTargets = atOnce && chain->levelTargets[1];
    GLint shown = 0;
    if (intoTargets)
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &shown);
    zintCaptureRegion(&chain->levels[0], settings.captureWidth, settings.captureHeight);
    zintPushState();
    for (int i = 0; i + 1 < chain->count; i++) {
        if (intoTargets)
            glBindFramebuffer(GL_FRAMEBUFFER, chain->levelTargets[i + 1]);
        const Texture* from = &chain->levels[i];
        const Texture* to = &chain->levels[i + 1];
        const int width = settings.captureWidth >> (i + 1);
        const int height = settings.captureHeight >> (i + 1);
        zintOrthoCamera(0);
        glViewport(0, 0, width, height);
        zintTextureBind(from, TEX_CLAMP);
        zintPlainDrawing();
        float tint[4] = {0.125f, 0.125f, 0.125f, 0.125f};
        if (i == 0)
            for (int c = 0; c < 4; c++)
                tint[c] = colour[c] / 8;
        glColor4fv(tint);
        const bool squared = square && i == 0;
        if (atOnce)
            drawTapsAtOnce(chain, amount, from, to, tap, tint, squared);
        else
            drawTapsOneByOne(amount, to, tap);
        if (!intoTargets)
            zintCaptureRegion(to, width, height);
        if (squared && !atOnce) {
            // The region times its own copy: mid-tones darken far more than highlights. The
            // copy lies texel on pixel, where nearest sampling reads what linear would, for less.
            zintTextureBind(to, TEX_NEAREST);
            glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
            glEnable(GL_BLEND);
            glBlendFunc(GL_ZERO, GL_SRC_COLOR);
            zintViewportQuad(wholeTarget);
            zintCaptureRegion(to, width, height);
        }
    }
    if (intoTargets)
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shown));
    zintPopState();
}

void zintRingGlow(BlurChain* chain, int square, float radius, const float* colour)
{
    buildChain(chain, square, radius, colour, ringTap);
}

void zintZoomGlow(BlurChain* chain, int square, float spread, const float* colour)
{
    buildChain(chain, square, spread, colour, zoomTap);
}

int glowReference = 0;

// The most levels one composite pass sums: every level of a chain from a 512 x 256 capture.
static const int maxSumUnits = 8;

// How many levels each composite pass sums through the texture units: one for the reference,
// else as many as the driver has units for (one without multitexturing).
static int compositeUnits()
{
    if (glowReference || !glActiveTextureARB)
        return 1;
    GLint units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    return units < maxSumUnits ? units : maxSumUnits;
}

// levels[0 .. count-1] on units 0 .. count-1: the first times the primary colour, each later
// one added to the sum before it (saturating); units count .. units-1 off. Every unit's
// texture matrix takes its level's scales. Leaves unit 0 active.
static void bindSum(const Texture* levels, int count, int units)
{
    // Unit 0's binding switches unit 1 off: it goes first.
    zintTextureBind(&levels[0], TEX_CLAMP);
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        if (u >= count) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, levels[u].id);
        zintTextureParams(levels[u].flags | TEX_CLAMP);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA_ARB, GL_ADD);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE0_ALPHA_ARB, GL_PREVIOUS_ARB);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA_ARB, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_SOURCE1_ALPHA_ARB, GL_TEXTURE);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA_ARB, GL_SRC_ALPHA);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glScalef(levels[u].scaleU, levels[u].scaleV, 1.0f);
        glMatrixMode(GL_MODELVIEW);
    }
    if (units > 1)
        glActiveTextureARB(GL_TEXTURE0_ARB);
}

// Runs one texture-matrix stack operation on units 1 .. units-1, which zintPushState (the
// active unit only) does not save. Leaves unit 0 active.
static void laterUnitMatrices(int units, void (*operation)())
{
    for (int u = 1; u < units; u++) {
        glActiveTextureARB(GL_TEXTURE0_ARB + u);
        glMatrixMode(GL_TEXTURE);
        operation();
        glMatrixMode(GL_MODELVIEW);
    }
    if (units > 1)
        glActiveTextureARB(GL_TEXTURE0_ARB);
}

// The reference adds one level per pass over the letterbox, each rounded into the frame
// buffer. The fast path sums the levels in the texture combiner first, as many as there are
// units (two before: pairs), and rounds once: one pass instead of eight at 640 x 480, which
// is what the software rasterizer pays for. Both sums saturate; on llvmpipe the filtered
// levels arrive in whole steps and the two paths agree pixel for pixel (bench-glow and the
// schedule's frames compare them), while a driver that filters to fractions may round a step
// apart.
void zintGlowComposite(const BlurChain* chain, uint32_t flags)
{
    if (zintGlowCompositeWithLayers(chain, flags, nullptr, 0))
        return;
    const int units = compositeUnits();
    zintPushState();
    zintResetState(black);
    zintOrthoCamera(flags);
    laterUnitMatrices(units, glPushMatrix);
    float wholeTargets[maxSumUnits][4][2];
    for (int u = 0; u < maxSumUnits; u++)
        std::memcpy(wholeTargets[u], wholeTarget, sizeof wholeTarget);
    for (int i = 0; i < chain->count; i += units) {
        const int count = chain->count - i < units ? chain->count - i : units;
        bindSum(&chain->levels[i], count, units);
        zintRenderMode(flags | RENDER_NODEPTH | RENDER_NOCULL | RENDER_ADD);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        viewportQuadWithSets(wholeTargets, count);
    }
    laterUnitMatrices(units, glPopMatrix);
    zintPopState();
}

// ---- the composite in one pass, where the driver runs shaders -------------------------------

int glowShaders = 1;

// Levels 1 .. LEVELS summed at level 1's size, each rounded to a whole step as the reference's
// passes round it: the letterbox then samples two textures instead of all of them, and only
// the deeper levels' second filtering (they are smooth) differs from the reference.
static const char* const sumVertexBody = R"(
in vec2 corner;
out vec2 place;
uniform vec2 scale;
void main()
{
    place = (corner * 0.5 + 0.5) * scale;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
static const char* const sumFragmentBody = R"(
in vec2 place;
out vec4 colour;
uniform sampler2D level1, level2, level3, level4, level5, level6, level7, level8;
vec4 steps(sampler2D level)
{
    return roundEven(texture(level, place) * 255.0);
}
void main()
{
    vec4 sum = steps(level1);
#if LEVELS > 1
    sum += steps(level2);
#endif
#if LEVELS > 2
    sum += steps(level3);
#endif
#if LEVELS > 3
    sum += steps(level4);
#endif
#if LEVELS > 4
    sum += steps(level5);
#endif
#if LEVELS > 5
    sum += steps(level6);
#endif
#if LEVELS > 6
    sum += steps(level7);
#endif
#if LEVELS > 7
    sum += steps(level8);
#endif
    colour = min(sum, 255.0) / 255.0;
}
)";
static const int maxSummedLevels = 8;

// Level 0 plus the sum, then LAYERS late layers, each rounded as the frame buffer rounds a
// blended pass: the composite and everything the late stage lays over it cost one pass over
// the letterbox, with no blending and no frame-buffer reads.
static const char* const compositeVertexBody = R"(
in vec2 corner;
out vec2 levelPlace;
uniform vec2 scale;
#if LAYERS > 0
out vec2 layerPlace[LAYERS];
uniform vec3 layerRows[2 * LAYERS];
#endif
void main()
{
    vec3 place = vec3(corner * 0.5 + 0.5, 1.0);
    levelPlace = place.xy * scale;
#if LAYERS > 0
    for (int i = 0; i < LAYERS; i++)
        layerPlace[i] = vec2(dot(layerRows[2 * i], place), dot(layerRows[2 * i + 1], place));
#endif
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
static const char* const compositeFragmentBody = R"(
in vec2 levelPlace;
out vec4 colour;
uniform sampler2D level0, levelSum, layer0, layer1, layer2, layer3, layer4;
vec4 steps(vec4 c)
{
    return roundEven(clamp(c, 0.0, 1.0) * 255.0) / 255.0;
}
#if LAYERS > 0
in vec2 layerPlace[LAYERS];
uniform vec4 layerColour[LAYERS];
// (0, 0) adds the layer, (1, 0) screens it (one, one minus source colour), (0, 1) blends it
// by its alpha.
uniform vec2 layerBlend[LAYERS];
vec4 laid(vec4 below, sampler2D layer, int i)
{
    vec4 source = steps(texture(layer, layerPlace[i]) * layerColour[i]);
    vec2 kind = layerBlend[i];
    return steps(source * mix(1.0, source.a, kind.y) +
                 below * (1.0 - kind.x * source - kind.y * source.a));
}
#endif
void main()
{
    vec4 picture = steps(steps(texture(level0, levelPlace)) + texture(levelSum, levelPlace));
#if LAYERS > 0
    picture = laid(picture, layer0, 0);
#endif
#if LAYERS > 1
    picture = laid(picture, layer1, 1);
#endif
#if LAYERS > 2
    picture = laid(picture, layer2, 2);
#endif
#if LAYERS > 3
    picture = laid(picture, layer3, 3);
#endif
#if LAYERS > 4
    picture = laid(picture, layer4, 4);
#endif
    colour = picture;
}
)";

// A run of screen layers laid as one: screening by s1, then s2 ... is screening by
// 1 - (1 - s1)(1 - s2)..., a product that changes slowly across the letterbox where the layers
// are magnified pictures. Drawn at level 1's size (the composite's vertex body gives the layers'
// places), each layer sampled at the mip level the letterbox pass would pick, it costs the
// letterbox one sample instead of one per layer.
static const char* const screensFragmentBody = R"(
out vec4 colour;
in vec2 layerPlace[LAYERS];
uniform sampler2D layer0, layer1, layer2, layer3, layer4;
uniform vec4 layerColour[LAYERS];
// The layer's coordinates' change per letterbox pixel across (xy) and up (zw).
uniform vec4 layerGrad[LAYERS];
vec4 kept(sampler2D layer, int i)
{
    vec4 texel = textureGrad(layer, layerPlace[i], layerGrad[i].xy, layerGrad[i].zw);
    return 1.0 - roundEven(clamp(texel * layerColour[i], 0.0, 1.0) * 255.0) / 255.0;
}
void main()
{
    vec4 product = kept(layer0, 0);
#if LAYERS > 1
    product *= kept(layer1, 1);
#endif
#if LAYERS > 2
    product *= kept(layer2, 2);
#endif
#if LAYERS > 3
    product *= kept(layer3, 3);
#endif
#if LAYERS > 4
    product *= kept(layer4, 4);
#endif
    colour = 1.0 - product;
}
)";

static void layerSamplers(GLuint program, int count, int firstUnit)
{
    for (int i = 0; i < count; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "layer%d", i);
        zintProgramSampler(program, name, firstUnit + i);
    }
}

static GLuint definedProgram(const char* name, int value, const char* vertex, const char* fragment)
{
    char defines[40];
    std::snprintf(defines, sizeof defines, "#define %s %d\n", name, value);
    return zintProgram(defines, vertex, fragment);
}

// The sum target and the programs, a loading step's work; where anything is missing the
// chain keeps none of them and its composite sums through the texture units.
static void prepareComposite(BlurChain* chain, const uint8_t* zeros)
{
    const int summed = chain->count - 1;
    if (!glowShaders || !zintShaders() || summed < 1 || summed > maxSummedLevels)
        return;
    GLuint programs[1 + GLOW_LATE_LAYERS + 1];
    bool all = true;
    programs[0] = definedProgram("LEVELS", summed, sumVertexBody, sumFragmentBody);
    for (int n = 0; n <= GLOW_LATE_LAYERS; n++)
        programs[1 + n] = definedProgram("LAYERS", n, compositeVertexBody, compositeFragmentBody);
    for (GLuint program : programs)
        all = all && program;
    if (!all) {
        for (GLuint program : programs)
            if (program)
                glDeleteProgram(program);
        return;
    }
    chain->summed = summed;
    chain->sumProgram = programs[0];
    glUseProgram(chain->sumProgram);
    for (int i = 1; i <= summed; i++) {
        char name[8];
        std::snprintf(name, sizeof name, "level%d", i);
        zintProgramSampler(chain->sumProgram, name, i - 1);
    }
    for (int n = 0; n <= GLOW_LATE_LAYERS; n++) {
        const GLuint program = chain->compositePrograms[n] = programs[1 + n];
        glUseProgram(program);
        zintProgramSampler(program, "level0", 0);
        zintProgramSampler(program, "levelSum", 1);
        layerSamplers(program, n, 2);
    }
    glUseProgram(0);
    makeTarget(&chain->sum, chain->levels[1].width, chain->levels[1].height, TEX_NOMIPMAP, zeros);
}

// ---- framebuffers, where the driver has them ---------------------------------------------

static void deleteScreens(BlurChain* chain);

static void deleteTargets(BlurChain* chain)
{
    deleteScreens(chain);
    for (GLuint& target : chain->levelTargets)
        if (target)
            glDeleteFramebuffers(1, &target);
    if (chain->sumTarget)
        glDeleteFramebuffers(1, &chain->sumTarget);
    std::memset(chain->levelTargets, 0, sizeof chain->levelTargets);
    chain->sumTarget = 0;
}

// A framebuffer drawing into tex, or 0 where the driver cannot draw into it.
static GLuint targetOf(const Texture* tex)
{
    GLuint target = 0;
    glGenFramebuffers(1, &target);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->id, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        glDeleteFramebuffers(1, &target);
        target = 0;
    }
    return target;
}

static void deleteScreens(BlurChain* chain)
{
    if (chain->screensTarget)
        glDeleteFramebuffers(1, &chain->screensTarget);
    for (GLuint& program : chain->screensPrograms)
        if (program)
            glDeleteProgram(program);
    if (chain->screens.id)
        glDeleteTextures(1, &chain->screens.id);
    std::memset(chain->screensPrograms, 0, sizeof chain->screensPrograms);
    chain->screensTarget = 0;
    chain->screens.id = 0;
}

// The screens' target at level 1's size and its programs; none where anything is missing.
static void prepareScreens(BlurChain* chain)
{
    const Texture& level1 = chain->levels[1];
    uint8_t* zeros = zeroPixels();
    makeTarget(&chain->screens, level1.width, level1.height, TEX_NOMIPMAP, zeros);
    free(zeros);
    GLint shown = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &shown);
    chain->screensTarget = targetOf(&chain->screens);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shown));
    bool all = chain->screensTarget != 0;
    for (int n = 2; n <= GLOW_LATE_LAYERS && all; n++) {
        const GLuint program = chain->screensPrograms[n] =
            definedProgram("LAYERS", n, compositeVertexBody, screensFragmentBody);
        all = program != 0;
        if (all) {
            glUseProgram(program);
            layerSamplers(program, n, 0);
            glUseProgram(0);
        }
    }
    if (!all)
        deleteScreens(chain);
}

// Framebuffers for the levels the taps draw and for the sum, where both shader passes run:
// all of them or none.
static void prepareTargets(BlurChain* chain)
{
    if (!chain->tapProgram || !chain->sum.id || !zintFramebuffers())
        return;
    GLint shown = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &shown);
    bool all = (chain->sumTarget = targetOf(&chain->sum)) != 0;
    for (int i = 1; i < chain->count; i++)
        all = all && (chain->levelTargets[i] = targetOf(&chain->levels[i])) != 0;
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shown));
    if (!all) {
        deleteTargets(chain);
        return;
    }
    prepareScreens(chain);
}

// tex on texture unit `unit` for a shader, which reads no texture environment or enable.
static void bindForShader(int unit, const Texture* tex, uint32_t flags)
{
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    zintTextureParams(tex->flags | flags);
}

// Levels 1 .. count-1 added at level 1's size into the chain's sum: drawn into it, or into the
// lower-left corner and copied.
static void drawSum(const BlurChain* chain)
{
    const int width = settings.captureWidth >> 1;
    const int height = settings.captureHeight >> 1;
    GLint shown = 0;
    if (chain->sumTarget) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &shown);
        glBindFramebuffer(GL_FRAMEBUFFER, chain->sumTarget);
    }
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    zintPlainDrawing();
    for (int i = 1; i < chain->count; i++)
        bindForShader(i - 1, &chain->levels[i], TEX_CLAMP);
    glUseProgram(chain->sumProgram);
    const float scale[2] = {chain->levels[1].scaleU, chain->levels[1].scaleV};
    glUniform2fv(glGetUniformLocation(chain->sumProgram, "scale"), 1, scale);
    zintProgramQuad();
    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    if (chain->sumTarget)
        glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shown));
    else
        zintCaptureRegion(&chain->sum, width, height);
}

int zintGlowLaysLayers(const BlurChain* chain)
{
    return !glowReference && chain->sum.id && chain->summed == chain->count - 1;
}

// Whether every texture of layers is bound with one set of flags: a texture has one filter
// and wrap, which one pass must sample every layer of it with.
static bool bindingsAgree(const LateLayer* layers, int count)
{
    for (int i = 0; i < count; i++)
        for (int j = 0; j < i; j++)
            if (layers[i].tex->id == layers[j].tex->id &&
                ((layers[i].tex->flags | layers[i].texFlags) & TEX_BIND_MASK) !=
                    ((layers[j].tex->flags | layers[j].texFlags) & TEX_BIND_MASK))
                return false;
    return true;
}

// Binds layers on units firstUnit on and hands the current program their places and colours.
static void layerUniforms(GLuint program, const LateLayer* layers, int count, int firstUnit)
{
    float rows[GLOW_LATE_LAYERS][2][3], colours[GLOW_LATE_LAYERS][4];
    for (int i = 0; i < count; i++) {
        bindForShader(firstUnit + i, layers[i].tex, layers[i].texFlags);
        std::memcpy(rows[i], layers[i].rows, sizeof rows[i]);
        for (int c = 0; c < 4; c++)
            colours[i][c] = std::fmin(std::fmax(layers[i].colour[c], 0.0f), 1.0f);
    }
    glUniform3fv(glGetUniformLocation(program, "layerRows"), 2 * count, &rows[0][0][0]);
    glUniform4fv(glGetUniformLocation(program, "layerColour"), count, &colours[0][0]);
}

// The run of screen layers drawn into the chain's screens target, each sampled as a letterbox
// of width x height pixels would sample it.
static void drawScreens(const BlurChain* chain, const LateLayer* run, int count, int width,
                        int height)
{
    GLint shown = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &shown);
    glBindFramebuffer(GL_FRAMEBUFFER, chain->screensTarget);
    glViewport(0, 0, settings.captureWidth >> 1, settings.captureHeight >> 1);
    const GLuint program = chain->screensPrograms[count];
    glUseProgram(program);
    layerUniforms(program, run, count, 0);
    float grads[GLOW_LATE_LAYERS][4];
    for (int i = 0; i < count; i++) {
        grads[i][0] = run[i].rows[0][0] / float(width);
        grads[i][1] = run[i].rows[1][0] / float(width);
        grads[i][2] = run[i].rows[0][1] / float(height);
        grads[i][3] = run[i].rows[1][1] / float(height);
    }
    glUniform4fv(glGetUniformLocation(program, "layerGrad"), count, &grads[0][0]);
    zintProgramQuad();
    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(shown));
}

// layers into out with their longest run of screen layers, if two or more and the chain has
// the screens target, drawn there and laid as one screen layer of it. The layers in out.
static int withScreensLaid(const BlurChain* chain, const LateLayer* layers, int count,
                           LateLayer* out, int width, int height)
{
    int first = 0, run = 0;
    for (int i = 0; i < count; i++) {
        int end = i;
        while (end < count && layers[end].blend == RENDER_SCREEN)
            end++;
        if (end - i > run) {
            first = i;
            run = end - i;
        }
    }
    // A frame may have no late layers at all (layers is then null).
    std::copy_n(layers, count, out);
    if (!chain->screensTarget || run < 2)
        return count;
    drawScreens(chain, layers + first, run, width, height);
    const Texture* screens = &chain->screens;
    out[first] = {screens, TEX_CLAMP, {{screens->scaleU, 0.0f, 0.0f}, {0.0f, screens->scaleV, 0.0f}},
                  {1.0f, 1.0f, 1.0f, 1.0f}, RENDER_SCREEN};
    std::memmove(&out[first + 1], &layers[first + run], sizeof(LateLayer) * (count - first - run));
    return count - run + 1;
}

int zintGlowCompositeWithLayers(const BlurChain* chain, uint32_t flags, const LateLayer* layers,
                                int count)
{
    if (!zintGlowLaysLayers(chain) || count > GLOW_LATE_LAYERS || !bindingsAgree(layers, count))
        return 0;
    zintPushState();
    zintResetState(nullptr);
    drawSum(chain);
    zintOrthoCamera(flags);
    GLint letterbox[4];
    glGetIntegerv(GL_VIEWPORT, letterbox);
    LateLayer laid[GLOW_LATE_LAYERS];
    count = withScreensLaid(chain, layers, count, laid, letterbox[2], letterbox[3]);
    zintResetState(black);
    zintOrthoCamera(flags);
    zintRenderMode(flags | RENDER_NODEPTH | RENDER_NOCULL | RENDER_ADD);
    const GLuint program = chain->compositePrograms[count];
    glUseProgram(program);
    const float scale[2] = {chain->levels[0].scaleU, chain->levels[0].scaleV};
    glUniform2fv(glGetUniformLocation(program, "scale"), 1, scale);
    bindForShader(0, &chain->levels[0], TEX_CLAMP);
    bindForShader(1, &chain->sum, TEX_CLAMP);
    if (count > 0) {
        layerUniforms(program, laid, count, 2);
        float blends[GLOW_LATE_LAYERS][2];
        for (int i = 0; i < count; i++) {
            blends[i][0] = laid[i].blend == RENDER_SCREEN ? 1.0f : 0.0f;
            blends[i][1] = laid[i].blend == RENDER_ALPHA ? 1.0f : 0.0f;
        }
        glUniform2fv(glGetUniformLocation(program, "layerBlend"), count, &blends[0][0]);
    }
    zintProgramQuad();
    glUseProgram(0);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    zintPopState();
    return 1;
}
