// Beat-locked levels, flashes and fills shared by the scenes. They hold no state.
#include "scenes/helpers.h"

#include "render/numeric.h"
#include "render/state.h"

#include "platform/gl.h"

#include <cmath>

int zintHalfIndex(float x)
{
    return int(floorf(2.0f * x));
}

float zintHalfDecay(float a, float k)
{
    return zintClamp01(1.0f - (2.0f * a - float(zintHalfIndex(a))) * k * 64.0f);
}

float zintFlashLevel(float a, float b, float c, float d)
{
    // Evaluated in double precision from the period on, as the flash timing was tuned with
    // it; for a negative time fmod keeps the sign and the level clamps to full.
    return zintClamp01(float(1.0 - c * fmod(double(a), 1.0 / double(c)) * d)) * b;
}

// Adds the grey level over the letterbox; the state is left as set, for the caller to reset.
static void flashAt(float level)
{
    const float grey[4] = {level, level, level, 1.0f};
    zintAddToLetterbox(grey);
}

void zintFlash(float a, float b, float c, float d)
{
    flashAt(zintFlashLevel(a, b, c, d));
}

void zintHalfFlash(float a, float x)
{
    flashAt(zintHalfDecay(a, 0.1f) * x);
}

void zintOffbeatFlash(float a)
{
    zintFlash(a + 0.0625f, 0.075f, 8.0f, 4.0f);
}

void zintAlphaFill(uint32_t flags)
{
    zintOverlayMode(flags);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    zintScreenSquare();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

void zintFillScreen(const float* colour, uint32_t flags)
{
    zintPushState();
    zintOverlayMode(flags);
    glColor4f(colour[0], colour[1], colour[2], colour[3]);
    zintScreenSquare();
    zintPopState();
}
