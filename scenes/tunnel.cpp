// The tunnel and the object flash. The particle set is made once per run, on the first
// call of sceneTunnel, and kept also when the soundtrack loops or is sought back.
#include "scenes/tunnel.h"

#include "direction/assets.h"
#include "geometry/mesh.h"
#include "geometry/models.h"
#include "geometry/sprites.h"
#include "render/camera.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "texture/texture.h"

#include "platform/gl.h"

#include <cmath>

int tunnelCalls;
Vec3 tunnelPositions[tunnelParticleCount];
static Vec3 tunnelBase[tunnelParticleCount];

static const float kPi = 3.14159265358979f;
static const Vec3 kTarget = {0.0f, 0.0f, 0.0f};

float tunnelFlashLevel(float a, float intensity)
{
    return (0.2f + 0.8f * (1.0f - fmodf(32.0f * a, 1.0f))) * intensity;
}

float tunnelParticleZ(float a, float z0)
{
    return fmodf(128.0f * a + z0, 64.0f) - 32.0f;
}

int tunnelObjectShown(float a)
{
    return (a >= 4.0f && a < 14.5f) || int(128.0f * a) % 2 == 0;
}

// Draws three values per particle, 1500 in all, in this order: angle, radius, base z.
static void makeParticles()
{
    for (int i = 0; i < tunnelParticleCount; i++) {
        float angle = 2.0f * kPi * float(zintRand15()) / 32768.0f;
        float radius = 5.0f * float(zintRand15()) / 32768.0f;
        float z0 = 64.0f * float(zintRand15()) / 32768.0f;
        tunnelBase[i] = {radius * sinf(angle), radius * cosf(angle), z0};
    }
}

// Looks at the centre from an eye that wobbles slightly around (0, 0, 0.35); returns the eye.
static Vec3 tunnelCamera(float a)
{
    nearPlane = 0.1f;
    farPlane = 200.0f;
    CameraEye eye = {0.1f * sinf(1.4f * kPi * a), 0.1f * cosf(1.3f * kPi * a), 0.35f, 60.0f};
    zintLookAtCamera(eye, kTarget, RENDER_TOCAPTURE);
    return {eye.x, eye.y, eye.z};
}

// Two turns per pattern about y.
static void spinObject(float a)
{
    glRotatef(720.0f * a, 0.0f, 1.0f, 0.0f);
}

// The object's flattened shape.
static void shapeObject()
{
    glScalef(0.4f, 0.4f, 0.125f);
}

void sceneTunnel(float a, float intensity)
{
    float h = tunnelFlashLevel(a, intensity);
    const float colour[4] = {0.65f * h, 0.65f * h * h, 0.65f * h * h * h, 1.0f};

    if (tunnelCalls == 0)
        makeParticles();
    tunnelCalls++;
    for (int i = 0; i < tunnelParticleCount; i++)
        tunnelPositions[i] = {tunnelBase[i].x, tunnelBase[i].y, tunnelParticleZ(a, tunnelBase[i].z)};

    zintResetState(black);
    zintFillScreen(colour, RENDER_TOCAPTURE);
    Vec3 eye = tunnelCamera(a);

    // The tube, its axis turned along the view, rolling slowly and scrolling its texture.
    glPushMatrix();
    glRotatef(90.0f * a, 0.0f, 0.0f, 1.0f);
    glScalef(3.0f, 3.0f, 8.0f);
    glTranslatef(0.0f, 0.0f, -2.0f);
    glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    zintTextureBind(int(4.0f * a) % 2 != 0 ? stars : valotpallot3, 0);
    glColor4f(intensity, intensity, intensity, intensity);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
    glTranslatef(0.0f, 10.0f * a, 0.0f);
    glMatrixMode(GL_MODELVIEW);
    zintFog(colour, 0.1f, 20.0f);
    zintMeshDraw(tubeMesh, RENDER_CULLFRONT);  // the inside faces
    glPopMatrix();

    glPushMatrix();
    spinObject(a);
    if (tunnelObjectShown(a)) {
        glPushMatrix();
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        shapeObject();
        // Both units sphere-mapped, the second added.
        zintTextureBindPair(palloteksture[1], TEX_SPHEREMAP, ttest[0], TEX_SPHEREMAP, RENDER_ADD);
        zintMeshDraw(modelMeshes[0], 0);
        glPopMatrix();
    }
    glPopMatrix();

    // Brightest when the background flash has faded.
    zintSprites(tunnelPositions, nullptr, nullptr, tunnelParticleCount, &eye, &kTarget,
                faceAtlas, 0.1f, 0.15f, (1.0f - h) * intensity * intensity,
                SPRITE_BLUR | SPRITE_SORT, RENDER_ALPHA | RENDER_NOZWRITE);
}

void sceneObjectFlash(float a, float intensity)
{
    tunnelCamera(a);
    glPushMatrix();
    spinObject(a);
    glPushMatrix();
    glDisable(GL_ALPHA_TEST);
    glColor4f(intensity, intensity, intensity, intensity);
    shapeObject();
    // 0x404: only the sphere-map bit acts on the texture.
    zintTextureBind(palloteksture[1], RENDER_ADD | TEX_SPHEREMAP);
    zintMeshDraw(modelMeshes[0], RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL);  // 0x540
    glPopMatrix();
    glPopMatrix();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}
