// The film grain: the last drawing of every frame.
#include "scenes/grain.h"

#include "app/settings.h"
#include "compose/layers.h"
#include "direction/assets.h"
#include "render/camera.h"
#include "render/numeric.h"
#include "render/state.h"

#include "platform/gl.h"

// Alpha-blended over everything, no depth, no culling (0x2140).
static const uint32_t kGrainFlags = RENDER_ALPHA | RENDER_NODEPTH | RENDER_NOCULL;

// One texel per letterbox pixel; the width divides both terms, the grain being square.
static float texelsAcross()
{
    return float(settings.screenWidth) / float(grainTexture->width);
}

static float texelsUp()
{
    return 0.75f * float(settings.screenHeight) / float(grainTexture->width);
}

void grainOverlay()
{
    float r1 = zintRandFloat();
    float r2 = zintRandFloat();
    zintOrthoCamera(0);
    // The texture repeats (no clamp flag), so any offset tiles the whole letterbox.
    zintTextureBind(grainTexture, 0);
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glScalef(texelsAcross(), texelsUp(), 1.0f);
    glMatrixMode(GL_MODELVIEW);
    zintRenderMode(kGrainFlags);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    const float corners[4][2] = {{r1, r2 + 1.0f}, {r1 + 1.0f, r2 + 1.0f}, {r1 + 1.0f, r2}, {r1, r2}};
    zintViewportQuad(corners);
}

void grainAsLate(LateLayer* out)
{
    float r1 = zintRandFloat();
    float r2 = zintRandFloat();
    // The quad's coordinates at letterbox position (x, y) are (r1 + x, r2 + 1 - y), then
    // scaled by the texture matrix.
    const float across = texelsAcross(), up = texelsUp();
    *out = {grainTexture, 0, {{across, 0.0f, across * r1}, {0.0f, -up, up * (r2 + 1.0f)}},
            {1.0f, 1.0f, 1.0f, 1.0f}, RENDER_ALPHA};
}
