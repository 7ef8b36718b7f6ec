// The film grain: faint (every pixel moves at most about 5 % towards a grey), at one texel
// per letterbox pixel, moving every frame, two generator draws per call.
#include "scenes/grain.h"

#include "app/settings.h"
#include "render/camera.h"
#include "render/numeric.h"
#include "render/state.h"
#include "scenes/helpers.h"
#include "tests/scenes/scene_assets.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>

// Each test lays the grain over a known ground and checks either the pixels read back or the state
// left behind. SetUp loads the grain after the base fixture's own setup. The tests share
// randomState and the render state, so they end by resetting the latter.
class GrainOverlay : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadGrain();
    }
};

// A mid-grey letterbox with the grain over it; returns the letterbox rows 60..419.
static std::vector<Pixel> grainOverGrey()
{
    // 0.5 of 255 is 127.5, which reads back as 128, the level the tests measure from.
    const float grey[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    zintResetState(black);
    zintFillScreen(grey, 0);
    grainOverlay();
    return readRegion(0, 60, 640, 360);
}

TEST_F(GrainOverlay, ChangesEachPixelByAtMostAboutFivePercent)
{
    std::vector<Pixel> pixels = grainOverGrey();
    int changed = 0;
    for (const Pixel& p : pixels) {
        // 12/255 of the way from 128 to any grey is at most 6 levels.
        ASSERT_LE(std::abs(p.r - 128), 7) << p;
        // Equal channels show that the grain shifts brightness only and adds no tint.
        ASSERT_EQ(p.r, p.g);
        ASSERT_EQ(p.r, p.b);
        changed += p.r != 128;
    }
    EXPECT_GT(changed, int(pixels.size()) / 2) << "the grain shows";
    // Row 30 lies in the lower bar, below the letterbox that starts at row 60.
    EXPECT_EQ(readPixel(320, 30), (Pixel{0, 0, 0, 255})) << "the bars stay black";
    zintResetState(nullptr);
}

TEST_F(GrainOverlay, MovesEveryFrameAndDrawsTwoValues)
{
    uint32_t before = randomState;
    std::vector<Pixel> first = grainOverGrey();
    uint32_t after = randomState;
    // Rewinds and replays two draws: landing on the same state proves the overlay took exactly
    // two, and leaves the generator where the second frame should start.
    randomState = before;
    zintRandFloat();
    zintRandFloat();
    EXPECT_EQ(randomState, after);

    std::vector<Pixel> second = grainOverGrey();
    int moved = 0;
    for (size_t i = 0; i < first.size(); i++)
        moved += first[i] != second[i];
    EXPECT_GT(moved, int(first.size()) / 2);

    // The same generator state lays the grain at the same place.
    randomState = before;
    EXPECT_EQ(grainOverGrey(), first);
    zintResetState(nullptr);
}

TEST_F(GrainOverlay, OneTexelPerLetterboxPixelAtEverySize)
{
    // The settings are global, so the loop's sizes must be undone before another test runs.
    const Settings saved = settings;
    const struct {
        int width, height;
        // The scales are the width and three quarters of the height, each over 256: 640 / 256 =
        // 2.5 and 360 / 256 = 1.40625.
        float s, t;
    } cases[] = {{640, 480, 2.5f, 1.40625f}, {800, 600, 3.125f, 1.7578125f}, {1024, 768, 4.0f, 2.25f}};
    for (const auto& c : cases) {
        settings.screenWidth = c.width;
        settings.screenHeight = c.height;
        grainOverlay();
        float matrix[16];
        glMatrixMode(GL_TEXTURE);
        glGetFloatv(GL_TEXTURE_MATRIX, matrix);
        glMatrixMode(GL_MODELVIEW);
        // Elements 0, 5 and 10 are the matrix diagonal, which holds the scales.
        EXPECT_FLOAT_EQ(matrix[0], c.s) << c.width;
        EXPECT_FLOAT_EQ(matrix[5], c.t) << c.width;
        EXPECT_FLOAT_EQ(matrix[10], 1.0f) << c.width;
    }
    settings = saved;
    zintResetState(nullptr);
}

TEST_F(GrainOverlay, PictureOverAGradient)
{
    zintResetState(black);
    zintOrthoCamera(0);
    // Plain vertex colours are wanted, with neither winding nor depth able to drop the quad.
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glBegin(GL_QUADS);
    glColor3f(0.0f, 0.0f, 0.0f);
    glVertex3f(-1, -1, 1.0f);
    glVertex3f(-1, 1, 1.0f);
    // The colour holds for both right-hand vertices, so the gradient runs left to right.
    glColor3f(1.0f, 0.9f, 0.7f);
    glVertex3f(1, 1, 1.0f);
    glVertex3f(1, -1, 1.0f);
    glEnd();
    grainOverlay();
    saveBackBuffer("scene_grain_over_gradient");
    EXPECT_GT(readPixel(620, 240).r, 200) << "the bright end stays bright";
    EXPECT_LT(readPixel(20, 240).r, 20) << "the dark end stays dark";
    zintResetState(nullptr);
}
