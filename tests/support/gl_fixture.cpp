// The shared GL test window and the read-back helpers.
#include "tests/support/gl_fixture.h"

#include "app/extensions.h"
#include "app/fatal.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/window.h"
#include "render/camera.h"
#include "render/numeric.h"
#include "render/state.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Keeps one GL window and its size in file-level state for the whole process, and brings GL back
// to a known state around each test. SetUp opens the window on first use, or else refills the
// settings, then resets both texture units, the matrices and the buffers. TearDown reports GL
// errors, message boxes and unbalanced stacks, and repairs the stacks so that the next test starts
// level. The drawing, texture and read-back helpers work on whatever context, active unit and
// bound texture are current, so they need that window open first.
const ScreenSize screenSizes[3] = {
    {640, 480, 512, 256},
    {800, 600, 512, 512},
    {1024, 768, 1024, 512},
};

std::vector<std::string> glTestBoxes;

static PlatformWindow* window = nullptr;
// Describes the window now open; it changes only after a successful opening, and saveBackBuffer
// and the viewport in SetUp rely on it.
static ScreenSize openSize = {0, 0, 0, 0};

std::ostream& operator<<(std::ostream& out, const Pixel& p)
{
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
               << ")";
}

// Stands in for the real message box, so a warning cannot block an unattended run. The text goes
// to stderr as well, where it can be read even if the process ends before TearDown looks at the
// list.
static void recordBox(const char* text, const char*, unsigned)
{
    fprintf(stderr, "box: %s\n", text);
    glTestBoxes.push_back(text);
}

static void fillSettings(const ScreenSize& size)
{
    // Starts from default settings, so changes one test made to any field do not reach the next.
    settings = Settings{};
    settings.fullscreen = 0;
    settings.screenWidth = size.width;
    settings.screenHeight = size.height;
    settings.captureWidth = size.captureWidth;
    settings.captureHeight = size.captureHeight;
    settings.captureTexWidth = zintNextPow2(size.captureWidth);
    settings.captureTexHeight = zintNextPow2(size.captureHeight);
}

void GLTest::useSize(const ScreenSize& size)
{
    fillSettings(size);
    // The settings are already filled by now, so a call for the size that is open still undoes a
    // test's changes to them. Only width and height decide whether the window is reopened.
    if (window && openSize.width == size.width && openSize.height == size.height)
        return;
    if (window)
        zintCloseWindow();
    // No X server needed; an explicit choice of driver still wins.
    if (!getenv("GROBULANT_TEST_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // Installed before the window opens, so that a box shown during opening is recorded too.
    platformMessageBoxHook = recordBox;
#ifdef GROBULANT_GL_LAYER
    // GROBULANT_TEST_GLES=1: the same tests drawn through the GL layer on OpenGL ES 3.
    const char* gles = getenv("GROBULANT_TEST_GLES");
    glesLayer = gles && strcmp(gles, "1") == 0;
#endif
    window = zintOpenWindow(0, size.width, size.height, 32, 16, titleText, 0, 0, nullptr);
    // A failed opening returns here with window null, so the next SetUp tries again instead of
    // using a dead context.
    ASSERT_NE(window, nullptr) << "no GL window of " << size.width << "x" << size.height;
    openSize = size;
    // The same order as start-up: entry points and vsync, then depth and clamp mode.
    zintInitExtensions();
    zintCheckDisplay();
}

void GLTest::SetUp()
{
    if (!window)
        useSize(screenSizes[0]);
    else
        fillSettings(openSize);
    // Boxes from an opening in SetUp are dropped here; those from a test's own later call of
    // useSize stay in the list and count.
    glTestBoxes.clear();
    glReadBuffer(GL_BACK);
    // Unit 1 is switched off first and unit 0 selected last, because the texture calls that follow
    // act on the active unit.
    glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, 0);
    // GL_MODELVIEW comes last, so it is the current matrix mode when the loop ends.
    const GLenum matrices[] = {GL_TEXTURE, GL_PROJECTION, GL_MODELVIEW};
    for (GLenum matrix : matrices) {
        glMatrixMode(matrix);
        glLoadIdentity();
    }
    zintResetState(nullptr);
    glViewport(0, 0, openSize.width, openSize.height);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GLTest::TearDown()
{
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "GL error left by the test";
    EXPECT_EQ(glTestBoxes, std::vector<std::string>{}) << "unexpected message boxes";
    // Every push has its pop: a leak here overflows the stacks after a few frames.
    const struct {
        GLenum depth;
        GLint expected;
        const char* name;
    } stacks[] = {
        {GL_ATTRIB_STACK_DEPTH, 0, "attribute"},
        {GL_MODELVIEW_STACK_DEPTH, 1, "modelview"},
        {GL_PROJECTION_STACK_DEPTH, 1, "projection"},
        {GL_TEXTURE_STACK_DEPTH, 1, "texture"},
    };
    for (const auto& stack : stacks) {
        GLint depth = 0;
        glGetIntegerv(stack.depth, &depth);
        // EXPECT rather than ASSERT: the function must go on to the unwinding below. A modelview
        // depth of 3, for example, is reported once and then popped twice.
        EXPECT_EQ(depth, stack.expected) << stack.name << " stack unbalanced";
        // Unwind, so that one faulty test does not fail every later one.
        for (; depth > stack.expected; depth--) {
            // Attributes have their own pop; the matrix stacks share glPopMatrix, which works on
            // the current matrix mode, so that mode is chosen first.
            if (stack.depth == GL_ATTRIB_STACK_DEPTH) {
                glPopAttrib();
                continue;
            }
            glMatrixMode(stack.depth == GL_MODELVIEW_STACK_DEPTH    ? GL_MODELVIEW
                         : stack.depth == GL_PROJECTION_STACK_DEPTH ? GL_PROJECTION
                                                                    : GL_TEXTURE);
            glPopMatrix();
        }
    }
    glMatrixMode(GL_MODELVIEW);
    // GL can hold several error flags and returns one per call, so this reads until none is left
    // for the next test to inherit.
    while (glGetError() != GL_NO_ERROR) {
    }
}

Pixel readPixel(int x, int y)
{
    return readRegion(x, y, 1, 1)[0];
}

std::vector<Pixel> readRegion(int x, int y, int width, int height)
{
    std::vector<Pixel> pixels((size_t)width * height);
    // With an alignment of 8 left by a test, rows of an odd number of 4-byte pixels would be
    // padded and overrun the vector; 1 packs them tightly, as the indexing expects.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void saveBackBuffer(const std::string& name)
{
    const int width = openSize.width;
    const int height = openSize.height;
    const std::vector<Pixel> pixels = readRegion(0, 0, width, height);
    const std::filesystem::path folder = std::filesystem::path(GROBULANT_BUILD_DIR) / "test-pictures";
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    FILE* file = fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL gives the bottom row first and PNG wants the top one first, so the rows are written from
    // the last to the first.
    for (int y = height - 1; y >= 0; y--) {
        // Opaque, so that what the alpha channel holds does not hide the picture.
        std::vector<Pixel> row(pixels.begin() + (size_t)y * width,
                               pixels.begin() + (size_t)(y + 1) * width);
        for (Pixel& p : row)
            p.a = 255;
        png_write_row(png, reinterpret_cast<png_bytep>(row.data()));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    fclose(file);
}

void fillViewport()
{
    static const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    glBegin(GL_QUADS);
    for (const auto& corner : corners) {
        // Maps -1 to 0 and 1 to 1, so the texture covers the square exactly once.
        glTexCoord2f((corner[0] + 1.0f) / 2.0f, (corner[1] + 1.0f) / 2.0f);
        glVertex3f(corner[0], corner[1], nearPlane + 0.001f);
    }
    glEnd();
}

Texture makeTexture(int width, int height, const std::vector<Pixel>& pixels, uint32_t flags)
{
    Texture tex = {0, 1.0f, 1.0f, 1.0f, width, height, flags};
    glGenTextures(1, &tex.id);
    // The new texture stays bound on the active unit, and tests rely on that to set or read its
    // parameters. Nothing here deletes it.
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return tex;
}

std::vector<Pixel> readTextureLevel(int level, int* width, int* height)
{
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, height);
    std::vector<Pixel> texels((size_t)*width * *height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, level, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

double picturePsnr(const std::vector<Pixel>& a, const std::vector<Pixel>& b)
{
    double squares = 0.0;
    // Compares only as many pixels as both pictures have, and leaves alpha out. A difference is
    // taken as int, so it can be negative before squaring.
    for (size_t i = 0; i < a.size() && i < b.size(); i++)
        for (int d : {a[i].r - b[i].r, a[i].g - b[i].g, a[i].b - b[i].b})
            squares += double(d) * d;
    // Also avoids dividing by zero, since identical or empty pictures have no error at all.
    if (squares == 0.0)
        return 99.0;
    const double mean = squares / (3.0 * double(std::min(a.size(), b.size())));
    // If every channel is off by 1, the mean is 1 and the result is 10 * log10(65025), about 48.1
    // dB.
    return 10.0 * std::log10(255.0 * 255.0 / mean);
}
