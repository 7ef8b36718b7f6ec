// The party name scene: letter cubes, the star tunnel and the particle stream.
#include "scenes/party.h"

#include "content/glyph_masks.h"
#include "content/words.h"
#include "direction/assets.h"
#include "geometry/mesh.h"
#include "geometry/sprites.h"
#include "render/camera.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "texture/texture.h"

#include "platform/gl.h"

#include <cmath>
#include <cstring>

static const float pi = (float)M_PI;

// One word per pattern, in a cycle of twelve; the slogan is the long one, drawn at half size.
static const int sloganEntry = 3;
static const char* const letterWords[12] = {"ZANTO", "MIRKA", "2005", slogan, "", "", "", "",
                                            "",      "",      "",     ""};

int nameTunnelCalls = 0;
static Vec3 particleBase[nameTunnelParticleCount];
static Vec3 particlePositions[nameTunnelParticleCount];

// The word list's entry for t; wrapped so that a time before 0 still names an entry.
static int letterEntry(float t)
{
    const int d = (int)t % 12;
    return d < 0 ? d + 12 : d;
}

const char* letterCubeWord(float t)
{
    return letterWords[letterEntry(t)];
}

float letterCubeScale(float t)
{
    return letterEntry(t) == sloganEntry ? 0.5f : 1.0f;
}

void nameTunnelSeed(Vec3* base, int count)
{
    for (int i = 0; i < count; i++) {
        // The order of the draws matters: angle, radius, depth.
        const int r1 = zintRand15();
        const int r2 = zintRand15();
        const int r3 = zintRand15();
        const float angle = 2.0f * pi * (float)r1 / 32768.0f;
        const float radius = 5.0f * (float)r2 / 32768.0f;
        zintVec3Set(&base[i], radius * sinf(angle), radius * cosf(angle),
                    64.0f * (float)r3 / 32768.0f);
    }
}

// glRotatef about a zero axis is left to the driver; the cubes stay unrotated instead.
static void rotateAbout(float degrees, float x, float y, float z)
{
    if (x != 0.0f || y != 0.0f || z != 0.0f)
        glRotatef(degrees, x, y, z);
}

// The three nested cubes of one lit cell: letter i (code c), row m, column k, at pulse p,
// under the preset the caller set.
static void drawCell(int i, int c, int m, int k, float p)
{
    glPushMatrix();
    glTranslatef((float)(k + 4 * i), (float)(m - 4), 0.0f);
    glScalef(p / 2.0f, p / 2.0f, p / 2.0f);
    rotateAbout(0.83642f * (float)(k + m + c + i), 0.75f * (float)(k % 3 - 1),
                0.75f * (float)(1 - m % 3), 0.75f * (float)(c % 3 - 1));
    for (int l = 0; l < 3; l++) {
        glPushMatrix();
        // p = 0.5 lines the three up; away from it they turn against each other.
        rotateAbout(188.0f * (0.5f - p), (float)(1 - (m + l) % 3), (float)(1 - (k + l) % 3),
                    (float)(1 - (c + l) % 3));
        const float grow = 1.25f + 0.01f * (float)l;
        glScalef(grow, grow, grow);
        zintMeshDrawUnderCurrentState(unitBox);
        glPopMatrix();
    }
    glPopMatrix();
}

void sceneLetterCubes(float t)
{
    // A triangle 0 -> 1 -> 0 four times per pattern, and the ramp under it.
    const float u = fmodf(4.0f * t, 1.0f);
    float p = 2.0f * u;
    if (p > 1.0f)
        p = 2.0f - p;
    const char* word = letterCubeWord(t);
    const int n = (int)strlen(word);
    const float s = letterCubeScale(t);

    // Modelview pushes only: the binding stays for whatever the caller draws next, as the
    // tube's colour and fog stay for the cubes.
    glPushMatrix();
    // TEX_SPHEREMAP on both units, the second added (RENDER_ADD, 0x400).
    zintTextureBindPair(palloteksture[1], TEX_SPHEREMAP, ttest[0], TEX_SPHEREMAP, RENDER_ADD);
    glPushMatrix();
    glScalef(0.1f * s, (0.05f + 0.04f * u) * s, 0.1f * s);
    glTranslatef(0.0f, 0.2f * u - 0.4f, -(12.0f + 6.0f * (1.0f - u)));
    glRotatef(20.0f - 50.0f * u, 0.3f, 1.0f, 0.0f);
    glTranslatef(-2.0f * (float)n, 0.0f, 0.0f);
    // Row 0 of the glyphs on top.
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    // One preset for all the cubes, set once: set and given back for each cube, it had the
    // driver check its whole state again at every one.
    zintPushState();
    zintRenderMode(0);
    for (int i = 0; i < n; i++) {
        const int c = (signed char)word[i];
        const uint32_t mask = glyphMasks[(unsigned char)word[i]];
        for (int m = 0; m < 8; m++)
            for (int k = 0; k < 4; k++)
                if (mask & (1u << (31 - (4 * m + k))))
                    drawCell(i, c, m, k, p);
    }
    zintPopState();
    glPopMatrix();
    glPopMatrix();
}

void sceneNameTunnel(float t, float w, int mode)
{
    // A flicker twice per beat.
    const float f = (0.8f + 0.2f * (1.0f - fmodf(32.0f * t, 1.0f))) * w;
    // Made on the first call whatever its mode, so the full mode finds it ready later.
    if (nameTunnelCalls == 0)
        nameTunnelSeed(particleBase, nameTunnelParticleCount);
    nameTunnelCalls++;
    if (mode == 1) {
        // 128 units per pattern along z inside a 64-unit window.
        for (int i = 0; i < nameTunnelParticleCount; i++)
            zintVec3Set(&particlePositions[i], particleBase[i].x, particleBase[i].y,
                        fmodf(128.0f * t + particleBase[i].z, 64.0f) - 32.0f);
    }

    const float k[4] = {0.165f * f, 0.165f * f * f, 0.165f * f * f * f, 1.0f};
    zintResetState(black);
    zintFillScreen(k, RENDER_TOCAPTURE);

    const Vec3 eye = {0.1f * sinf(1.4f * pi * t), 0.1f * cosf(1.3f * pi * t), 0.35f};
    const Vec3 target = {0.0f, 0.0f, -1.0f};
    nearPlane = 0.1f;
    farPlane = 200.0f;
    zintLookAtCamera(CameraEye{eye.x, eye.y, eye.z, 60.0f}, target, RENDER_TOCAPTURE);
    zintFog(k, 0.1f, 30.0f);

    if (mode == 1) {
        // A modelview push only, as in sceneTunnel: the tube's colour (w, w, w, w) and its
        // nearer fog stay for the letter cubes, which so dim with w.
        glPushMatrix();
        glRotatef(90.0f * t, 0.0f, 0.0f, 1.0f);
        glScalef(3.0f, 3.0f, 8.0f);
        glTranslatef(0.0f, 0.0f, -2.0f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
        zintTextureBind(stars, 0);
        glColor4f(w, w, w, w);
        glMatrixMode(GL_TEXTURE);
        glLoadIdentity();
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        glTranslatef(0.0f, 10.0f * t, 0.0f);
        glScalef(4.0f, 2.0f, 4.0f);
        glMatrixMode(GL_MODELVIEW);
        zintFog(k, 0.1f, 20.0f);
        // The inside of the tube is what the camera sees.
        zintMeshDraw(tubeMesh, RENDER_CULLFRONT);
        glPopMatrix();
    }

    sceneLetterCubes(t);

    if (mode == 1) {
        const float shrink = 1.0f - fmodf(4.0f * t, 1.0f);
        zintSprites(particlePositions, nullptr, nullptr, nameTunnelParticleCount, &eye, &target,
                    faceAtlas, 0.1f, 0.15f * shrink * shrink, w * w * w,
                    SPRITE_BLUR | SPRITE_SORT, RENDER_ALPHA);
    }
}
