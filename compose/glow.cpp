// Screen targets, frame-buffer captures and the glow passes. All blurring happens on the card:
// each level is drawn as eight taps of the level above (eight blended quads, or one pass of a
// shader where the driver runs GLSL) into the lower-left corner of the frame buffer at half
// its size and copied back into its texture, so nothing is ever read back to system memory.
#include "compose/glow.h"

#include "app/extensions.h"
#include "app/settings.h"
#include "compose/layers.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "render/state.h"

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

static void prepareTapProgram();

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
    free(zeros);
    prepareTapProgram();
    return chain;
}

void zintScreenTextureFree(Texture* tex)
{
    glDeleteTextures(1, &tex->id);
    free(tex);
}

void zintBlurChainFree(BlurChain* chain)
{
    for (int i = 0; i < chain->count; i++)
        glDeleteTextures(1, &chain->levels[i].id);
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
// pass instead of eight blended ones; the tap coordinates come in as eight texture coordinate
// sets, each through unit 0's texture matrix as the single taps' are.
static const char* const tapVertexSource = R"(#version 130
varying vec4 gl_TexCoord[8];
void main()
{
    gl_Position = ftransform();
    gl_TexCoord[0] = gl_TextureMatrix[0] * gl_MultiTexCoord0;
    gl_TexCoord[1] = gl_TextureMatrix[0] * gl_MultiTexCoord1;
    gl_TexCoord[2] = gl_TextureMatrix[0] * gl_MultiTexCoord2;
    gl_TexCoord[3] = gl_TextureMatrix[0] * gl_MultiTexCoord3;
    gl_TexCoord[4] = gl_TextureMatrix[0] * gl_MultiTexCoord4;
    gl_TexCoord[5] = gl_TextureMatrix[0] * gl_MultiTexCoord5;
    gl_TexCoord[6] = gl_TextureMatrix[0] * gl_MultiTexCoord6;
    gl_TexCoord[7] = gl_TextureMatrix[0] * gl_MultiTexCoord7;
}
)";
static const char* const tapFragmentSource = R"(#version 130
varying vec4 gl_TexCoord[8];
uniform sampler2D level;
uniform vec4 tint;
void main()
{
    vec4 steps = vec4(0.0);
    for (int j = 0; j < 8; j++)
        steps += roundEven(clamp(texture2D(level, gl_TexCoord[j].st) * tint, 0.0, 1.0) * 255.0);
    gl_FragColor = min(steps, 255.0) / 255.0;
}
)";

// The program and the GL 2.0 entry points it is used through; program 0: the fixed-function
// taps (no GLSL 1.30, fewer than eight coordinate sets, or a compile that failed).
struct TapProgram {
    GLuint program;
    GLint tint;
    PFNGLUSEPROGRAMPROC useProgram;
    PFNGLUNIFORM4FPROC uniform4f;
};
static TapProgram taps;

static GLuint compiledShader(GLenum type, const char* source)
{
    auto createShader = (PFNGLCREATESHADERPROC)zintGetProc("glCreateShader");
    auto shaderSource = (PFNGLSHADERSOURCEPROC)zintGetProc("glShaderSource");
    auto compileShader = (PFNGLCOMPILESHADERPROC)zintGetProc("glCompileShader");
    auto getShaderiv = (PFNGLGETSHADERIVPROC)zintGetProc("glGetShaderiv");
    auto deleteShader = (PFNGLDELETESHADERPROC)zintGetProc("glDeleteShader");
    if (!createShader || !shaderSource || !compileShader || !getShaderiv || !deleteShader)
        return 0;
    const GLuint shader = createShader(type);
    shaderSource(shader, 1, &source, nullptr);
    compileShader(shader);
    GLint compiled = 0;
    getShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
        deleteShader(shader);
    return compiled ? shader : 0;
}

// Builds the program with a chain (a loading step) unless the current context has it already
// (a new window is a new context, whose names start afresh); a driver without GLSL 1.30 keeps
// the single taps.
static void prepareTapProgram()
{
    auto isProgram = (PFNGLISPROGRAMPROC)zintGetProc("glIsProgram");
    if (taps.program && isProgram && isProgram(taps.program))
        return;
    taps.program = 0;
    // Both questions below are GL 2.0's: a GL 1 driver is not asked (its refusal would leave an
    // error pending that belongs to nobody's frame).
    const char* glVersion = (const char*)glGetString(GL_VERSION);
    if (!glVersion || std::atoi(glVersion) < 2)
        return;
    const char* version = (const char*)glGetString(GL_SHADING_LANGUAGE_VERSION);
    int major = 0, minor = 0;
    GLint coordinateSets = 0;
    glGetIntegerv(GL_MAX_TEXTURE_COORDS, &coordinateSets);
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2 ||
        major * 100 + minor < 130 || coordinateSets < 8)
        return;
    auto createProgram = (PFNGLCREATEPROGRAMPROC)zintGetProc("glCreateProgram");
    auto attachShader = (PFNGLATTACHSHADERPROC)zintGetProc("glAttachShader");
    auto linkProgram = (PFNGLLINKPROGRAMPROC)zintGetProc("glLinkProgram");
    auto getProgramiv = (PFNGLGETPROGRAMIVPROC)zintGetProc("glGetProgramiv");
    auto getUniformLocation = (PFNGLGETUNIFORMLOCATIONPROC)zintGetProc("glGetUniformLocation");
    auto uniform1i = (PFNGLUNIFORM1IPROC)zintGetProc("glUniform1i");
    auto deleteShader = (PFNGLDELETESHADERPROC)zintGetProc("glDeleteShader");
    auto deleteProgram = (PFNGLDELETEPROGRAMPROC)zintGetProc("glDeleteProgram");
    taps.useProgram = (PFNGLUSEPROGRAMPROC)zintGetProc("glUseProgram");
    taps.uniform4f = (PFNGLUNIFORM4FPROC)zintGetProc("glUniform4f");
    if (!createProgram || !attachShader || !linkProgram || !getProgramiv ||
        !getUniformLocation || !uniform1i || !taps.useProgram || !taps.uniform4f ||
        !deleteShader || !deleteProgram)
        return;
    const GLuint vertex = compiledShader(GL_VERTEX_SHADER, tapVertexSource);
    const GLuint fragment = compiledShader(GL_FRAGMENT_SHADER, tapFragmentSource);
    GLuint program = 0;
    GLint linked = 0;
    if (vertex && fragment) {
        program = createProgram();
        attachShader(program, vertex);
        attachShader(program, fragment);
        linkProgram(program);
        getProgramiv(program, GL_LINK_STATUS, &linked);
    }
    // The program keeps what it was linked from; the shaders themselves are not needed again.
    for (GLuint shader : {vertex, fragment})
        if (shader)
            deleteShader(shader);
    if (!linked) {
        if (program)
            deleteProgram(program);
        return;
    }
    taps.useProgram(program);
    uniform1i(getUniformLocation(program, "level"), 0);
    taps.useProgram(0);
    taps.tint = getUniformLocation(program, "tint");
    taps.program = program;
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

// The eight taps of the level being drawn, from the texture bound on unit 0, times tint.
static void drawTapsAtOnce(float amount, const Texture* to, TapFn tap, const float tint[4])
{
    taps.useProgram(taps.program);
    taps.uniform4f(taps.tint, tint[0], tint[1], tint[2], tint[3]);
    glDisable(GL_BLEND);
    float coordinates[8][4][2];
    for (int j = 0; j < 8; j++)
        tap(coordinates[j], j, amount, to);
    viewportQuadWithSets(coordinates, 8);
    taps.useProgram(0);
}

int zintGlowTapsAtOnce()
{
    return taps.program != 0;
}

// The chain from the current capture area: level 0 copied, then every level the eight taps
// of the one above at half its size.
static void buildChain(BlurChain* chain, int square, float amount, const float* colour,
                       TapFn tap)
{
    const bool atOnce = taps.program && !glowReference;
    zintCaptureRegion(&chain->levels[0], settings.captureWidth, settings.captureHeight);
    zintPushState();
    for (int i = 0; i + 1 < chain->count; i++) {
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
        if (atOnce)
            drawTapsAtOnce(amount, to, tap, tint);
        else
            drawTapsOneByOne(amount, to, tap);
        zintCaptureRegion(to, width, height);
        if (square && i == 0) {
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
