// The arena scene: the placement table of the structure, its light, its parts with their
// textures, the screen's slideshow, the picture tiles and the light sprites.
#include "scenes/arena.h"

#include "app/extensions.h"
#include "content/models.h"
#include "direction/assets.h"
#include "geometry/mesh.h"
#include "geometry/models.h"
#include "geometry/sprites.h"
#include "render/state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

static const float pi = 3.14159265358979f;

// ---- placement ----------------------------------------------------------------------------

static float frac(float x)
{
    return fmodf(x, 1.0f);
}

static void addMove(ArenaPlacement* p, int kind, float angle, float x, float y, float z)
{
    p->moves[p->moveCount++] = {kind, angle, {x, y, z}};
}

static void translate(ArenaPlacement* p, float x, float y, float z)
{
    addMove(p, ARENA_TRANSLATE, 0.0f, x, y, z);
}

static void rotate(ArenaPlacement* p, float angle, float x, float y, float z)
{
    addMove(p, ARENA_ROTATE, angle, x, y, z);
}

static void scale(ArenaPlacement* p, float s)
{
    addMove(p, ARENA_SCALE, 0.0f, s, s, s);
}

ArenaPlacement arenaPlacement(float t)
{
    ArenaPlacement p = {};
    p.detail = 1;
    p.lightFade = 1.0f;
    p.glowFade = 1.0f;
    if (t > 16.5f && t < 18.5f) {
        // Slides in from x = -60, untilting as it comes, reaches x = 0 at 17.5 and rises.
        p.detail = 0;
        p.setLights = 1;
        float a = 0.0f, k = 0.0f;
        if (t <= 17.5f)
            a = 1.0f - powf(t - 16.5f, 3.0f);
        else
            k = t - 17.5f;
        // The first thousandth of the rise still takes the slide's formula, which sits at x = 0
        // there, so the switch shows no jump.
        if (k > 0.001f)
            translate(&p, 0.0f, 45.0f * k * k * k, -25.0f);
        else
            translate(&p, -120.0f * (0.5f - frac((t - 16.5f) / 2.0f)), 0.0f, -25.0f);
        rotate(&p, 38.0f * a, 0.0f, 0.0f, -1.0f);
        scale(&p, 0.75f);
        rotate(&p, 720.0f * t, 0.0f, 1.0f, 0.0f);
    } else if (t > 18.5f && t < 20.5f) {
        // Drops in from above, then swings towards the camera and away while turning.
        p.setLights = t < 19.2f;
        const float s = sinf((t - 17.5f) * pi / 2.0f);
        const float k = powf(0.5f - 0.5f * s, 7.0f);
        if (t < 19.0f) {
            const float fall = 1.0f - 2.0f * (t - 18.5f);
            translate(&p, 0.0f, 25.0f * fall * fall, 0.0f);
        }
        translate(&p, 6.0f * s - 3.0f * (1.0f - k),
                  -(0.05f * sinf((t - 17.5f) * 12.0f * pi) + 0.2f + 2.0f * k),
                  -25.0f * (0.5f + 0.5f * s));
        rotate(&p, -184.0f * k, 0.0f, 1.0f, 0.0f);
        rotate(&p, 10.0f * (1.0f - k) * sinf((t - 18.0f) * pi), 0.0f, 0.0f, 1.0f);
        rotate(&p, 130.0f, 0.0f, 1.0f, 0.0f);
    } else if (t >= 28.5f && t < 30.0f) {
        // The camera inside the ring, the ring spinning ever faster towards the burst.
        rotate(&p, 25.0f * sinf(1.5f * pi * (t - 30.0f)), 0.0f, 0.0f, 1.0f);
        translate(&p, 0.5f, -0.5f, 0.0f);
        rotate(&p, -720.0f * (t - 30.0f), 0.0f, 1.0f, 0.0f);
    } else if (t >= 30.0f && t < 30.5f) {
        // The burst: the parts and tiles fly apart as e climbs to 1, the light dies.
        const float e = powf(2.0f * (t - 30.0f), 5.0f);
        p.lightFade = 1.0f - 2.0f * frac(t - 30.0f);
        p.burst = 76.0f * e;
        p.tileSpread = 20.0f * e;
        p.glowFade = 1.0f - e;
        rotate(&p, -(25.0f * sinf(1.5f * pi * (t - 30.0f)) + 165.0f * e), 0.0f, 0.0f, 1.0f);
        translate(&p, 0.5f, -0.5f, 0.0f);
        rotate(&p, 1440.0f * (t - 30.0f) * (t - 30.0f), 0.0f, 1.0f, 0.0f);
    } else if (t >= 30.5f) {
        // Whole again, further off centre.
        rotate(&p, 15.0f * sinf(1.5f * pi * t), 0.0f, 0.0f, 1.0f);
        translate(&p, 13.2f, -(3.95f - 1.05f * sinf(2.5f * pi * t)), 0.0f);
        rotate(&p, 450.0f * t, 0.0f, 1.0f, 0.0f);
    } else {
        rotate(&p, 15.0f * sinf(1.5f * pi * t) + 180.0f * t, 0.0f, 0.0f, 1.0f);
        translate(&p, 6.2f, -(2.25f - 0.35f * sinf(2.5f * pi * t)), 0.0f);
        rotate(&p, 450.0f * t, 0.0f, -1.0f, 0.0f);
    }
    return p;
}

void arenaPlace(const ArenaPlacement* placement)
{
    for (int i = 0; i < placement->moveCount; i++) {
        const ArenaMove& m = placement->moves[i];
        if (m.kind == ARENA_TRANSLATE)
            glTranslatef(m.v.x, m.v.y, m.v.z);
        else if (m.kind == ARENA_ROTATE)
            glRotatef(m.angle, m.v.x, m.v.y, m.v.z);
        else
            glScalef(m.v.x, m.v.y, m.v.z);
    }
}

float arenaPulse(float t)
{
    return powf(1.0f - frac(64.0f * t), 4.0f);
}

void arenaLightColour(float t, float w, float colour[4])
{
    const float q = arenaPulse(t);
    colour[0] = (0.5f * q + 0.972f) * w * (0.75f + 0.25f * sinf(24.0f * pi * t));
    colour[1] = (0.5f * q + 0.85f) * w * (0.75f - 0.25f * cosf(16.0f * pi * t));
    colour[2] = (0.5f * q + 0.75f) * w * (0.75f - 0.25f * sinf(10.0f * pi * t));
    colour[3] = 1.0f;
}

// ---- the parts ----------------------------------------------------------------------------

// One part of the structure: its mesh, which way it flies in the burst (per unit of r), and
// its two textures with their flags and combination.
struct ArenaPart {
    int model;
    Vec3 burst;
    Texture* const* unit0;
    uint32_t flags0;
    Texture* const* unit1;
    uint32_t flags1;
    uint32_t combine;
    uint32_t renderFlags;
};

// The combination RENDER_SCREEN (0x40000) is neither add nor multiply: unit 1 is bound but
// leaves the lit base texture as it is. Model 10, the glass, is added over the rest.
static const ArenaPart arenaParts[] = {
    // model  burst               unit 0        flags0         unit 1         flags1         combine        render flags
    {2,  {-0.65f, 0.0f, 0.0f},  &cylmap3b[0], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {3,  {0.0f, 0.0f, 0.65f},   &cylmap3b[2], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {4,  {0.0f, 0.0f, 0.75f},   &cylmap3b[2], 0,             &hilite,       0,             RENDER_SCREEN, 0},
    {6,  {0.65f, 0.0f, 0.0f},   &cylmap3b[2], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {12, {0.0f, 0.0f, -0.45f},  &cylmap3b[0], 0,             &valotpallot3, 0,             RENDER_SCREEN, 0},
    {8,  {0.0f, 0.0f, -0.5f},   &cylmap3b[2], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {5,  {0.0f, 0.0f, 1.0f},    &cylmap3b[1], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {9,  {0.0f, 0.0f, -0.7f},   &cylmap3b[0], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {11, {0.0f, 0.0f, 0.6f},    &cylmap3b[1], 0,             &hilite,       TEX_SPHEREMAP, RENDER_SCREEN, 0},
    {10, {0.0f, 0.0f, 0.35f},   &hilite,      TEX_SPHEREMAP, &valotpallot3, TEX_SPHEREMAP, RENDER_ADD,
     RENDER_ADD | RENDER_NOZWRITE | RENDER_NOCULL},  // 0x640
};

// ---- the screen and the picture tiles -----------------------------------------------------

int arenaScreenBlink(float t)
{
    return int(128.0f * t) % 2;
}

int arenaScreenPhotoIndex(float t)
{
    return int(64.0f * t) % 48;
}

// The screen, model 7: the photographs in turn, blinking dark every other 1/128 pattern.
static void drawScreen(float t, float w, float r)
{
    const float b = float(arenaScreenBlink(t));
    glPushMatrix();
    glTranslatef(0.0f, 0.0f, -0.75f * r);
    glColor4f(w * b, w * b, w * b, b);
    zintTextureBind(photo_images[arenaScreenPhotoIndex(t)], 0);
    // The screen's texture coordinates run bottom-up.
    glMatrixMode(GL_TEXTURE);
    glScalef(1.0f, -1.0f, 1.0f);
    glMatrixMode(GL_MODELVIEW);
    zintMeshDraw(modelMeshes[7 - 1], 0);
    glPopMatrix();
}

// Frame sequences of the animated tiles, 1-based as drawn.
static const int seqA[8] = {3, 1, 4, 5, 2, 1, 4, 1};
static const int seqB[8] = {1, 2, 3, 4, 5, 6, 7, 5};
static const int seqC[2] = {1, 2};

const Texture* arenaTileImage(int kind, float t)
{
    switch (kind % 6) {
    case 2:
    case 5:
        return f_images[seqA[int(64.0f * t) % 8] - 1];
    case 1:
    case 3:
        return ff_images[seqB[int(64.0f * t) % 8] - 1];
    case 4:
        return ani00_images[seqC[int(32.0f * t) % 2] - 1];
    default:
        return alien_images[(kind / 6) % 3];
    }
}

// The tile's own turn and place about the current matrix; the aliens stand a little back and
// larger.
static void placeTile(Vec3 position, float size, float spin, int kind)
{
    glTranslatef(position.x, position.y, position.z);
    glScalef(size, size, size);
    glRotatef(360.0f * spin, 0.0f, 1.0f, 0.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    if (kind % 6 == 0) {
        glTranslatef(0.0f, 0.0f, -0.3f);
        glScalef(1.3f, 1.3f, 1.3f);
    }
}

static const uint32_t tileRender = RENDER_ADD | RENDER_NOZWRITE | RENDER_NOCULL;  // 0x640

void arenaTile(Vec3 position, float size, float spin, int kind, float brightness, float t)
{
    glColor4f(brightness, brightness, brightness, 1.0f);
    glPushMatrix();
    placeTile(position, size, spin, kind);
    zintTextureBind(arenaTileImage(kind, t), 0);
    zintMeshDraw(unitTile, tileRender);
    glPopMatrix();
}

// Tile j of point set A: where it stands as g spreads the set, and its spin.
static Vec3 tilePosition(int j, float g)
{
    const float* p = pointSetA.vertices[j];
    // Point set A is stored as (y, z, x) of the models' frame.
    return {(1.0f + g) * p[1], (1.0f + g) * p[2], (1.0f + 0.1f * g) * p[0]};
}

static float tileSpin(int j)
{
    return sinf(0.75421f * float(j) + 0.2f * float(j % 3));
}

void arenaTileFrame()
{
    // Point set A lies 0.55 lower than the models' frame.
    glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 0.0f, 0.55f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
}

void arenaTilesOneByOne(float g, float q, float t)
{
    for (int j = 0; j < pointSetA.vertexCount; j++)
        arenaTile(tilePosition(j, g), 1.2f, tileSpin(j), j % 18, q, t);
}

// The 251 tiles as arenaTile draws them one by one: each is added and none writes depth, so
// the order they come in changes no pixel of a frame buffer that adds whole steps (llvmpipe's:
// the same pictures; a driver that blends in floating point may round a step apart where tiles
// overlap). Drawn image by image under one preset, the driver checks its state a few times a
// frame instead of for every tile, which took 2 to 4 ms of the main thread on many cores.
void arenaTiles(float g, float q, float t)
{
    const int count = pointSetA.vertexCount;
    std::vector<const Texture*> images(static_cast<size_t>(count));
    std::vector<int> order(static_cast<size_t>(count));
    for (int j = 0; j < count; j++) {
        images[size_t(j)] = arenaTileImage(j % 18, t);
        order[size_t(j)] = j;
    }
    std::stable_sort(order.begin(), order.end(), [&images](int a, int b) {
        return std::less<const Texture*>()(images[size_t(a)], images[size_t(b)]);
    });
    zintPushState();
    zintRenderMode(tileRender);
    glColor4f(q, q, q, 1.0f);
    const Texture* bound = nullptr;
    for (int j : order) {
        glPushMatrix();
        placeTile(tilePosition(j, g), 1.2f, tileSpin(j), j % 18);
        if (images[size_t(j)] != bound) {
            bound = images[size_t(j)];
            zintTextureBind(bound, 0);
        }
        zintMeshDrawUnderCurrentState(unitTile);
        glPopMatrix();
    }
    zintPopState();
}

// The tiles flying out with g during the burst.
static void drawTiles(float g, float q, float t)
{
    glPushMatrix();
    arenaTileFrame();
    arenaTiles(g, q, t);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

// ---- light sprites ------------------------------------------------------------------------

// Sorted and none dropped, added without depth writes: the order makes no visible difference.
static const int arenaSpriteFlags = SPRITE_SORT | SPRITE_BEHIND;              // 0x28
static const uint32_t arenaSpriteRender = RENDER_ADD | RENDER_NOZWRITE;     // 0x600

static void drawModelGlows(const ModelData& model, const Texture* texture, float brightness,
                           const Vec3* eye, const Vec3* target)
{
    zintSprites((const Vec3*)model.vertices, nullptr, nullptr, model.vertexCount, eye, target,
                texture, 1.0f, 1.85f, brightness, arenaSpriteFlags, arenaSpriteRender);
}

static float glowLevel(float phase)
{
    const float fall = 1.0f - frac(phase);
    return fminf(fmaxf(1.2f * fall * fall - 0.2f, 0.0f), 1.0f);
}

// ---- the scene ----------------------------------------------------------------------------

void sceneArena(CameraEye eye, Vec3 target, float t, float w)
{
    const ArenaPlacement placement = arenaPlacement(t);
    const float q = arenaPulse(t);
    const float r = placement.burst;
    const Vec3 eyeAt = {eye.x, eye.y, eye.z};
    float colour[4];
    arenaLightColour(t, w, colour);
    for (int i = 0; i < 3; i++)
        colour[i] *= placement.lightFade;
    const Vec3 lightAt = {0.0f, 1.0f + sinf(2.0f * pi * t), 0.0f};

    glPushMatrix();
    arenaPlace(&placement);
    glPushMatrix();
    zintLight(&lightAt, colour, 10.0f * q + 5.0f);
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);  // the models are stored z up
    glColor4f(w, w, w, 1.0f);

    for (const ArenaPart& part : arenaParts) {
        glPushMatrix();
        glTranslatef(part.burst.x * r, part.burst.y * r, part.burst.z * r);
        zintTextureBindPair(*part.unit0, part.flags0, *part.unit1, part.flags1, part.combine);
        zintMeshDraw(modelMeshes[part.model - 1], part.renderFlags);
        glPopMatrix();
    }
    glDisable(GL_LIGHTING);

    if (placement.detail)
        drawScreen(t, w, r);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    if (placement.detail)
        drawTiles(placement.tileSpread, q, t);

    if (placement.setLights) {
        glPushMatrix();
        glScalef(1.025f, 1.025f, 1.0125f);
        const Texture* light = int(16.0f * t) % 2 == 0 ? palloteksture[1] : palloteksture[3];
        zintSprites((const Vec3*)pointSetB.vertices, nullptr, nullptr, pointSetB.vertexCount,
                    &eyeAt, &target, light, 1.0f, 2.0f * (0.85f + 0.1f * w),
                    (1.0f - frac(16.0f * t)) * (0.75f + 0.25f * w), arenaSpriteFlags,
                    arenaSpriteRender);
        glPopMatrix();
    }

    if (placement.detail && !placement.setLights) {
        // The screen's corners and model 4's vertices flicker at two rates.
        const float g1 = glowLevel(32.0f * t) * placement.glowFade;
        const float g2 = glowLevel(24.0f * t) * placement.glowFade;
        glPushMatrix();
        glScalef(1.0005f, 1.0005f, 1.0005f);
        drawModelGlows(embeddedModels[7 - 1], palloteksture[1], g1 * q, &eyeAt, &target);
        drawModelGlows(embeddedModels[4 - 1], palloteksture[3], g2 * q, &eyeAt, &target);
        glPopMatrix();
    }

    glPopMatrix();
    glPopMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    // Without detail the parts' pair binding is the last: its second unit would stay on
    // through the next frame's reset and add its texture over that frame's background fill.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
}
