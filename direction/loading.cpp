// The loading screen. Every texture and mesh builder ends with one step, so the bar measures
// the loading work done, not the time spent.
#include "direction/loading.h"

#include "app/settings.h"
#include "app/window.h"
#include "compose/layers.h"
#include "render/state.h"

#include "platform/gl.h"

float loadProgress = 0.0f;
int loadingDone = 0;
Texture* loadingScreenTexture = nullptr;

// The bar's corners in bar units: 0.1 long at the first step, 0.025 longer with each.
static void drawBar(float progress)
{
    const float right = progress / 4.0f + 0.1f;
    glBegin(GL_QUADS);
    glVertex2f(0.0f, -0.075f);
    glVertex2f(right, -0.075f);
    glVertex2f(right, 0.075f);
    glVertex2f(0.0f, 0.075f);
    glEnd();
}

void zintLoadingStep()
{
    if (loadingDone)
        return;
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // The whole window: the bar lies in the lower black band, outside the letterbox.
    glViewport(0, 0, settings.screenWidth, settings.screenHeight);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluOrtho2D(-1.0, 1.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Bar units: starting at the left edge, centred 0.05 above the bottom, 0.45 per unit.
    glTranslatef(-0.975f, -0.95f, 0.0f);
    glScalef(0.45f, 0.45f, 1.0f);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_BLEND);
    glDisable(GL_FOG);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    drawBar(loadProgress);
    // Added over black: full brightness at progress 16, a few steps before the end.
    if (loadingScreenTexture)
        zintScreenQuad(loadingScreenTexture, loadProgress / 16.0f,
                       RENDER_ADD | RENDER_NODEPTH | RENDER_NOCULL);
    zintSwap();
    loadProgress += 0.1f;
}
