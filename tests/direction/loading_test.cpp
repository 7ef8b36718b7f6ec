// The loading screen on read-back pixels: where the bar is after n steps, how the picture
// fades in over the letterbox, and that nothing happens once loading is done.
#include "app/settings.h"
#include "direction/loading.h"
#include "render/camera.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/picture_files.h"
#include "texture/builders.h"

#include <cmath>
#include <string>
#include <vector>

class LoadingScreen : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        loadingDone = 0;
        loadingScreenTexture = nullptr;
        loadProgress = 0.0f;
    }
    void TearDown() override
    {
        loadingDone = 0;
        loadingScreenTexture = nullptr;
        GLTest::TearDown();
    }
};

// What the last swap put on screen, bottom row first.
static std::vector<Pixel> shown()
{
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    glReadBuffer(doubled ? GL_FRONT : GL_BACK);
    std::vector<Pixel> pixels = readRegion(0, 0, settings.screenWidth, settings.screenHeight);
    glReadBuffer(GL_BACK);
    return pixels;
}

// The bar in window pixels for progress p, derived from its corners in bar units (0 to
// p / 4 + 0.1 by -0.075 to 0.075), scaled by 0.45 and moved to (-0.975, -0.95).
struct Extent {
    double left, right, bottom, top;
};
static Extent barExtent(float p)
{
    const double w = settings.screenWidth, h = settings.screenHeight;
    const auto toX = [&](double units) { return (units * 0.45 - 0.975 + 1.0) / 2.0 * w; };
    const auto toY = [&](double units) { return (units * 0.45 - 0.95 + 1.0) / 2.0 * h; };
    return {toX(0.0), toX(p / 4.0 + 0.1), toY(-0.075), toY(0.075)};
}

// Whether the pixel's centre lies inside e by at least a quarter pixel (1), outside by at
// least that much (0), or too close to an edge to say (-1).
static int insideBar(const Extent& e, int x, int y)
{
    const double cx = x + 0.5, cy = y + 0.5, margin = 0.25;
    if (cx > e.left + margin && cx < e.right - margin && cy > e.bottom + margin &&
        cy < e.top - margin)
        return 1;
    if (cx < e.left - margin || cx > e.right + margin || cy < e.bottom - margin ||
        cy > e.top + margin)
        return 0;
    return -1;
}

// Every pixel outside the bar equals `elsewhere` (or, inside the letterbox, `picture`); every
// pixel inside it is white.
static void expectBarOver(const std::vector<Pixel>& pixels, float progress, Pixel elsewhere,
                          Pixel picture)
{
    const Extent e = barExtent(progress);
    const Viewport box = zintLetterbox();
    int lit = 0, wrong = 0;
    for (int y = 0; y < settings.screenHeight; y++)
        for (int x = 0; x < settings.screenWidth; x++) {
            const int inside = insideBar(e, x, y);
            if (inside < 0)
                continue;
            const bool inBox = y >= box.y && y < box.y + box.height;
            const Pixel want = inside ? Pixel{255, 255, 255, 255} : inBox ? picture : elsewhere;
            const Pixel got = pixels[(size_t)y * settings.screenWidth + x];
            lit += inside;
            if (got != want && wrong++ < 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got << ", not "
                              << want;
        }
    EXPECT_EQ(wrong, 0) << "pixels off";
    EXPECT_GT(lit, 0) << "the bar has no pixel clearly inside it";
}

TEST_F(LoadingScreen, BarGrowsByTheFormulaAndNoPictureBeforeOneIsLoaded)
{
    const struct {
        int screen; // index into screenSizes
        int steps;
    } cases[] = {{0, 1}, {0, 2}, {0, 37}, {0, 165}, {2, 1}, {2, 90}};
    const Pixel black = {0, 0, 0, 255};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "screen " << c.screen << ", " << c.steps << " steps");
        useSize(screenSizes[c.screen]);
        loadProgress = 0.0f;
        float drawnAt = 0.0f;
        for (int i = 0; i < c.steps; i++) {
            drawnAt = loadProgress;
            zintLoadingStep();
        }
        EXPECT_NEAR(loadProgress, 0.1f * c.steps, 1e-3f);
        const std::vector<Pixel> pixels = shown();
        expectBarOver(pixels, drawnAt, black, black);
        if (c.steps == 1) {
            // The minimum bar: 0.1 bar units, from x = -0.975 to -0.93 in window coordinates.
            const Extent e = barExtent(0.0f);
            EXPECT_NEAR(e.right - e.left, 0.045 / 2 * settings.screenWidth, 1e-9);
        }
        saveBackBuffer("loading-" + std::to_string(settings.screenWidth) + "-" +
                       std::to_string(c.steps));
    }
    useSize(screenSizes[0]);
}

TEST_F(LoadingScreen, PictureFadesInOverTheLetterboxAtProgressOverSixteen)
{
    const Pixel colour = {240, 160, 80, 255};
    Texture picture =
        makeTexture(4, 4, std::vector<Pixel>(16, colour), TEX_NOMIPMAP | TEX_CLAMP);
    loadingScreenTexture = &picture;
    for (float progress : {0.3f, 4.0f, 8.0f, 12.5f, 16.0f, 16.4f}) {
        SCOPED_TRACE(testing::Message() << "progress " << progress);
        loadProgress = progress;
        zintLoadingStep();
        EXPECT_FLOAT_EQ(loadProgress, progress + 0.1f);
        const float intensity = std::fmin(progress / 16.0f, 1.0f);
        const std::vector<Pixel> pixels = shown();
        // Added over black: each channel the texel times the intensity.
        const Viewport box = zintLetterbox();
        const Pixel centre =
            pixels[(size_t)(box.y + box.height / 2) * settings.screenWidth + box.width / 2];
        EXPECT_NEAR(centre.r, colour.r * intensity, 1.0);
        EXPECT_NEAR(centre.g, colour.g * intensity, 1.0);
        EXPECT_NEAR(centre.b, colour.b * intensity, 1.0);
        // The picture fills the letterbox evenly and leaves the bands black but for the bar.
        expectBarOver(pixels, progress, {0, 0, 0, 255}, centre);
    }
    saveBackBuffer("loading-picture");
}

// Start-up's two steps, then the loading-screen picture's own builder (its step runs before
// the picture is known), then the step after it, where the picture first shows.
TEST_F(LoadingScreen, PictureFirstAppearsAtTheFourthStep)
{
    const std::string path =
        writeJpeg("loaderscreen.jpg", 64, 32, 3, std::vector<unsigned char>(64 * 32 * 3, 255));
    const Viewport box = zintLetterbox();
    const auto centre = [&] {
        return shown()[(size_t)(box.y + box.height / 2) * settings.screenWidth + box.width / 2];
    };
    zintLoadingStep();
    EXPECT_EQ(centre(), (Pixel{0, 0, 0, 255}));
    zintLoadingStep();
    EXPECT_EQ(centre(), (Pixel{0, 0, 0, 255}));
    loadingScreenTexture = zintTextureFromJpeg(path.c_str(), nullptr, {1, 1, 1}, TEX_NOMIPMAP);
    EXPECT_EQ(centre(), (Pixel{0, 0, 0, 255}));
    zintLoadingStep();
    // 255 * 0.3 / 16 is about 4.8.
    const Pixel first = centre();
    EXPECT_NEAR(first.r, 255 * 0.3 / 16, 1.0);
    EXPECT_EQ(first.r, first.g);
    EXPECT_EQ(first.r, first.b);
    EXPECT_NEAR(loadProgress, 0.4f, 1e-6f);
    glDeleteTextures(1, &loadingScreenTexture->id);
    delete loadingScreenTexture;
}

TEST_F(LoadingScreen, OnceLoadingIsDoneAStepDrawsNothingAndProgressStays)
{
    Texture picture = makeTexture(1, 1, {{255, 255, 255, 255}}, TEX_NOMIPMAP);
    loadingScreenTexture = &picture;
    loadProgress = 7.0f;
    zintLoadingStep();
    const std::vector<Pixel> before = shown();
    // A mark the step would clear or draw over.
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    const std::vector<Pixel> marked = readRegion(0, 0, settings.screenWidth, settings.screenHeight);
    loadingDone = 1;
    for (int i = 0; i < 3; i++)
        zintLoadingStep();
    EXPECT_EQ(loadProgress, 7.1f);
    EXPECT_EQ(readRegion(0, 0, settings.screenWidth, settings.screenHeight), marked);
    EXPECT_NE(marked, before) << "the mark must differ from a loading frame";
}
