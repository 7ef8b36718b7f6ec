// The executor on a real GL context: every frame of the production, at 16 frames per
// pattern, drawn from its plan with no GL error and the scratch arena back where it was.
// Small made-up textures stand in for the pictures, so this runs in seconds; scenes that are
// not linked in yet are skipped by the executor.
#include "app/arena.h"
#include "compose/glow.h"
#include "direction/assets.h"
#include "direction/execute.h"
#include "direction/loading.h"
#include "direction/timeline_plan.h"
#include "tests/support/gl_fixture.h"

#include <vector>

class Execute : public GLTest {};

// A 4x4 texture per manifest slot, each a different grey ramp.
static void fillTextures(std::vector<Texture>& made)
{
    made.reserve(textureManifestCount);
    for (int i = 0; i < textureManifestCount; i++) {
        std::vector<Pixel> pixels;
        for (int p = 0; p < 16; p++) {
            uint8_t v = uint8_t((p * 16 + i * 7) & 255);
            pixels.push_back({v, uint8_t(255 - v), uint8_t(i), 255});
        }
        made.push_back(makeTexture(4, 4, pixels, TEX_NOMIPMAP));
        if (textureManifest[i].slot)
            *textureManifest[i].slot = &made.back();
    }
}

TEST_F(Execute, WholeProductionDrawsWithoutGLErrorOrArenaLeak)
{
    loadingDone = 1;
    std::vector<Texture> made;
    fillTextures(made);
    captureTexture = zintScreenTexture();
    glowChain = zintBlurChain();
    static FramePlan plan;
    for (int i = 0; i <= 41 * 16; i++) {
        float t = float(i) / 16.0f;
        size_t mark = tempmallocAvailable();
        demoPlanFrame(t, &plan);
        demoExecutePlan(&plan);
        ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "t = " << t;
        ASSERT_EQ(tempmallocAvailable(), mark) << "t = " << t;
    }
    // The composite clears the window and adds the chain: with the capture area drawn, the
    // letterbox shows something at the last frame of the growth cloud's road.
    demoPlanFrame(12.0f, &plan);
    demoExecutePlan(&plan);
    saveBackBuffer("timeline_12_stand_ins");
    EXPECT_EQ(readPixel(320, 20), (Pixel{0, 0, 0, 255}));  // the bar below the letterbox
    Pixel middle = readPixel(320, 240);
    EXPECT_GT(middle.r + middle.g + middle.b, 30);
    for (int i = 0; i < textureManifestCount; i++)
        if (textureManifest[i].slot)
            *textureManifest[i].slot = nullptr;
}
