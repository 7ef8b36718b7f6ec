// GL tests on a real Mesa context: a window opened through the production's own
// zintOpenWindow (on SDL's offscreen driver unless GROBULANT_TEST_DISPLAY is set), the
// extension entry points fetched as start-up fetches them, the clamp mode chosen, and helpers
// to read the back buffer and save it as a PNG. One window serves every test of the process;
// it is reopened only when a test asks for another size. Each test starts from
// zintResetState and a cleared window, and ends with no GL error and balanced attribute and
// matrix stacks. With GROBULANT_TEST_GLES=1 in the environment the window's context is an
// OpenGL ES 3 one and everything is drawn through the GL layer (platform/gl_es.h). Including
// this header brings GL and the multitexture entry points.
#pragma once
#include "app/extensions.h"
#include "texture/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// One RGBA pixel of the back buffer or of a texture.
struct Pixel {
    uint8_t r, g, b, a;
    bool operator==(const Pixel&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Pixel& p);

// The dialog's three screen sizes with their capture areas.
struct ScreenSize {
    int width, height, captureWidth, captureHeight;
};
extern const ScreenSize screenSizes[3];

class GLTest : public testing::Test {
protected:
    // 640 x 480 unless the test has already asked for a size.
    void SetUp() override;
    void TearDown() override;
    // Reopens the window (only if needed) at one of screenSizes and fills the settings.
    static void useSize(const ScreenSize& size);
};

// The message boxes shown since the test started (warnings; a fatal error ends the process).
// A test that expects one clears the list after checking it: any left fails the test.
extern std::vector<std::string> glTestBoxes;

// Peak signal-to-noise ratio of b against a over red, green and blue, in dB; 99 when they
// are the same.
double picturePsnr(const std::vector<Pixel>& a, const std::vector<Pixel>& b);

// The back-buffer pixel at window coordinates (x, y), origin lower left. The production's
// window has no alpha channel: a always reads 255.
Pixel readPixel(int x, int y);
// width x height back-buffer pixels from (x, y), bottom row first.
std::vector<Pixel> readRegion(int x, int y, int width, int height);
// The whole back buffer as build/test-pictures/<name>.png, top row first, for looking at.
void saveBackBuffer(const std::string& name);
// The -1..1 square at nearPlane + 0.001, counter-clockwise, texture coordinates 0..1 on
// unit 0: fills the viewport under zintOrthoCamera.
void fillViewport();
// A texture of level 0 only (pixels: width x height RGBA, first row = texture row 0), scales
// 1, flags stored as given (add TEX_NOMIPMAP unless mip levels are uploaded too).
Texture makeTexture(int width, int height, const std::vector<Pixel>& pixels, uint32_t flags);
// The texels of level `level` of the texture bound on unit 0, bottom row first.
std::vector<Pixel> readTextureLevel(int level, int* width, int* height);
