// The growth cloud's decisions (credit windows, strength and image, the marker sizes, the
// second face atlas, the music level) as tables, and its pictures: silence leaves the dark
// background, loud bass lights the cloud, the credits show at the peak of each pattern.
#include "scenes/growth.h"

#include "app/settings.h"
#include "direction/assets.h"
#include "render/state.h"
#include "sound/music.h"
#include "tests/scenes/scene_assets.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

TEST(CreditsPanel, OpensOnlyInsideItsWindowWithOneImagePerPattern)
{
    const struct {
        float a;
        int image;
    } cases[] = {
        {9.0f, -1},  {10.5f, -1}, {10.51f, 0}, {11.0f, 0},  {11.49f, 0}, {11.5f, 1},
        {12.49f, 1}, {12.5f, 2},  {13.49f, 2}, {13.5f, 3},  {14.49f, 3}, {14.5f, -1},
        {22.0f, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(creditsImageIndex(c.a), c.image) << c.a;
}

TEST(CreditsPanel, ShowsNearTheMiddleOfEachPatternOnly)
{
    const struct {
        float a, level;
    } cases[] = {
        {10.5f, 0.0f},     // the window's open lower end
        {10.75f, 0.0f},    // f = 0.5: the image chosen, its strength 0
        {10.7917f, 0.0f},  // f = 0.583: the edge of visibility
        {10.8f, 0.05f},    // just past it
        {10.95f, 0.95f},
        {10.9584f, 1.0f},  // f = 0.917: full
        {11.0f, 1.0f},     // f = 1, the peak
        {11.25f, 0.0f},    // the triangle falls back: f = 0.5
        {11.5f, 0.0f},     // the next image starts at f = 0
        {12.0f, 1.0f},
        {14.0f, 1.0f},
        {14.5f, 0.0f},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(creditsLevel(c.a, 1.0f), c.level, 2e-3f) << c.a;
        EXPECT_NEAR(creditsLevel(c.a, 0.4f), 0.4f * c.level, 1e-3f) << c.a;
    }
}

// Entries 4000 times the wave's largest size (0.0017) or more.
static std::vector<int> enlarged(const std::vector<float>& sizes)
{
    std::vector<int> out;
    for (int i = 0; i < (int)sizes.size(); i++)
        if (sizes[i] > 0.01f)
            out.push_back(i);
    return out;
}

TEST(GrowthSprites, MarkersNeverEnlargeIndexZero)
{
    // Marker 0's c at these times: 0, 1 (both enlarge nothing), 2 (enlarges index 1); the last
    // is c = 1 again after the marker has crossed the list once. Markers 1 to 19 lie hundreds
    // of entries further on.
    const struct {
        float a;
        bool second;  // index 1 enlarged
        int count;    // entries enlarged
    } cases[] = {
        {0.0f, false, 19},
        {5.0f / 2048.0f, false, 19},
        {2.5f / 614.4f, true, 20},
        {80.0f / 3.0f + 5.0f / 2048.0f, false, 19},
    };
    for (const auto& c : cases) {
        std::vector<float> sizes(16384);
        growthSpriteSizes(c.a, sizes.data(), (int)sizes.size());
        const std::vector<int> big = enlarged(sizes);
        EXPECT_LT(sizes[0], 0.01f) << c.a;
        EXPECT_EQ(sizes[1] > 0.01f, c.second) << c.a;
        EXPECT_EQ((int)big.size(), c.count) << c.a;
    }
}

TEST(GrowthSprites, WaveRunsAlongTheListAndMarkersMultiplyIt)
{
    std::vector<float> sizes(16390);
    const float a = 12.3f;
    growthSpriteSizes(a, sizes.data(), (int)sizes.size());
    const float pi = (float)M_PI;
    for (int i : {0, 5, 1000, 16389}) {
        const float wave = 0.001f * (1.2f + 0.5f * sinf((8.0f * pi * a + 0.3f * (float)i) / 4.0f));
        const float ratio = sizes[i] / wave;
        EXPECT_TRUE(std::fabs(ratio - 1.0f) < 1e-4f || std::fabs(ratio - 4000.0f) < 1.0f) << i;
    }
    // Marker 0: c = trunc(16384 * frac(0.0375 * 12.3)) = 7557, so entry 7556.
    EXPECT_NEAR(sizes[7556] / sizes[7555], 4000.0f, 400.0f);
    // The entries past 16384 are never markers.
    for (int i = 16384; i < 16390; i++)
        EXPECT_LT(sizes[i], 0.01f) << i;
}

TEST(GrowthSprites, AShortListIsNeverWrittenPastItsEnd)
{
    // Markers at a = 0 fall on entries 306 and beyond; a list of 300 keeps only its wave.
    std::vector<float> sizes(300 + 16, -1.0f);
    growthSpriteSizes(0.0f, sizes.data(), 300);
    EXPECT_TRUE(enlarged(std::vector<float>(sizes.begin(), sizes.begin() + 300)).empty());
    for (int i = 300; i < 316; i++)
        EXPECT_EQ(sizes[i], -1.0f) << i;
}

TEST(GrowthSprites, SecondFaceAtlasOnlyInItsHalfPattern)
{
    Texture face{}, cface{};
    faceAtlas = &face;
    cfaceAtlas = &cface;
    const struct {
        float a;
        const Texture* atlas;
    } cases[] = {{12.0f, &face},   {22.49f, &face},  {22.5f, &cface},
                 {22.99f, &cface}, {23.0f, &face},   {27.0f, &face}};
    for (const auto& c : cases)
        EXPECT_EQ(growthSpriteAtlas(c.a), c.atlas) << c.a;
    faceAtlas = nullptr;
    cfaceAtlas = nullptr;
}

TEST(GrowthMusic, BassCountsTwiceTheMidsAndTheLevelSaturates)
{
    const struct {
        float low, mid, level;
    } cases[] = {
        {0.0f, 0.0f, 0.0f},  {2.0f, 0.0f, 0.66f},  {0.0f, 2.0f, 0.33f},
        {1.0f, 1.0f, 0.99f / 8.0f}, {2.0f, 2.0f, 0.99f}, {3.0f, 0.0f, 1.0f},
    };
    for (const auto& c : cases) {
        const float bands[2] = {c.low, c.mid};
        EXPECT_NEAR(growthMusicLevel(bands), c.level, 1e-5f) << c.low << " " << c.mid;
    }
}

class GrowthCloud : public GLTest {
protected:
    static void loadAssets()
    {
        loadGrowthCloud();
        loadPictures({&a8zm, &faceAtlas, &cfaceAtlas, &credit_images[0], &credit_images[1],
                      &credit_images[2], &credit_images[3]});
    }
    void TearDown() override
    {
        zintResetState(nullptr);
        GLTest::TearDown();
    }
};

TEST_F(GrowthCloud, CreditsShowOnlyAtThePeakOfTheirPattern)
{
    loadAssets();
    const struct {
        float a;
        bool shows;
    } cases[] = {{10.5f, false}, {10.75f, false}, {11.0f, true}, {12.0f, true}, {14.5f, false}};
    for (const auto& c : cases) {
        zintResetState(black);
        creditsPanel(c.a, 1.0f);
        const double brightness = captureBrightness();
        if (c.shows)
            EXPECT_GT(brightness, 10.0) << c.a;
        else
            EXPECT_EQ(brightness, 0.0) << c.a;
    }
}

// The demo time of the soundtrack's position, analysed as the timeline does every frame.
static void analyseSoundtrackAt(float t)
{
    zintMusicSeek(t);
    zintMusicAnalyse();
}

TEST_F(GrowthCloud, SilenceLeavesTheDarkBackgroundAndBassLightsTheCloud)
{
    loadAssets();
    zintMusicSetOffline(1);
    zintMusicStart("data/soundtrack.ogg", 138.0f, 0);

    // Past the fade the soundtrack is silent: x becomes 0 and only the background, scaled by
    // the strength as passed in, is left over the whole capture area.
    analyseSoundtrackAt(40.6f);
    EXPECT_LT(spectrumBands[0], 0.01f);
    EXPECT_LT(spectrumBands[1], 0.01f);
    sceneGrowthCloud(12.0f, 1.0f);
    saveBackBuffer("growth_cloud_silence");
    const std::vector<Pixel> quiet =
        readRegion(0, 0, settings.captureWidth, settings.captureHeight);
    int other = 0;
    for (const Pixel& p : quiet)
        if (std::abs(p.r - 26) > 1 || std::abs(p.g - 26) > 1 || std::abs(p.b - 51) > 1)
            other++;
    EXPECT_EQ(other, 0) << "pixels other than the background in silence";

    // Just after the kick on the first beat of a pattern of the bass stretch (the analysis
    // window ends at the position, so at 12.0 itself it still hears the beat before).
    analyseSoundtrackAt(12.002f);
    EXPECT_GT(spectrumBands[0], 2.0f);
    sceneGrowthCloud(12.0f, 1.0f);
    saveBackBuffer("growth_cloud_kick");
    EXPECT_GT(captureBrightness(), 60.0);

    zintMusicStop();
    zintMusicSetOffline(0);
}

TEST_F(GrowthCloud, PicturesAcrossItsWindows)
{
    loadAssets();
    // Loud bass as on a kick; the times cover the credit window (each image at its peak and
    // one off-peak), the accelerated stretch and the second face atlas.
    const float loud[2] = {2.5f, 1.0f};
    const float times[] = {10.75f, 11.0f, 12.0f, 13.0f, 14.0f, 21.3f, 22.75f, 25.0f};
    for (float a : times) {
        spectrumBands[0] = loud[0];
        spectrumBands[1] = loud[1];
        sceneGrowthCloud(a, 1.0f);
        char name[64];
        std::snprintf(name, sizeof name, "growth_cloud_%.2f", a);
        saveBackBuffer(name);
        EXPECT_GT(captureBrightness(), 40.0) << a;
        // Nothing outside the capture area.
        EXPECT_EQ(readPixel(600, 400), (Pixel{0, 0, 0, 255})) << a;
    }
    spectrumBands[0] = spectrumBands[1] = 0.0f;
}
