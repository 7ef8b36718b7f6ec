// The window and the capability checks in a real GL context (Mesa under Xvfb): the drawable
// has exactly the chosen size, the entry points work, the multisampled replacement has four
// samples and does not end the run, and every GL error a frame leaves ends the process with
// its name.
#include "app/extensions.h"
#include "app/fatal.h"
#include "app/lifecycle.h"
#include "app/settings.h"
#include "app/window.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

static std::vector<std::string> boxes;

static void recordBox(const char* text, const char*, unsigned)
{
    boxes.push_back(text);
}

static void printBox(const char* text, const char*, unsigned icon)
{
    fprintf(stderr, "box %u <%s>\n", icon, text);
}

static const char* const swapWarning =
    "Your shitty 3d card doesnt support WGL_EXT_swap_control, using the driver defaults";

// Boxes other than the swap-control warning, which depends on the display the test runs on.
static std::vector<std::string> unexpectedBoxes()
{
    std::vector<std::string> out;
    for (const std::string& box : boxes)
        if (box != swapWarning)
            out.push_back(box);
    return out;
}

static int pendingQuits()
{
    PlatformMessage message;
    int quits = 0;
    while (platformPollMessage(&message))
        quits += message.message == WM_QUIT;
    return quits;
}

class GLWindow : public testing::Test {
protected:
    void SetUp() override
    {
        boxes.clear();
        platformMessageBoxHook = recordBox;
        settings = Settings{};
        settings.fullscreen = 0;
    }
    void TearDown() override
    {
        zintCloseWindow();
        pendingQuits();
        platformMessageBoxHook = nullptr;
    }
    static PlatformWindow* open(int width, int height)
    {
        settings.screenWidth = width;
        settings.screenHeight = height;
        return zintOpenWindow(0, width, height, 32, 16, titleText, 0, 0, zintWindowProc);
    }
};

TEST_F(GLWindow, WindowedDrawableHasExactlyTheChosenSize)
{
    ASSERT_NE(open(800, 600), nullptr);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 800);
    EXPECT_EQ(viewport[3], 600);
    zintCheckDisplay();
    EXPECT_EQ(clampMode, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLWindow, CapabilityChecksPassAndTheEntryPointsWork)
{
    ASSERT_NE(open(640, 480), nullptr);
    EXPECT_EQ(zintHasExtension("GL_ARB_multitexture"), 1);
    EXPECT_EQ(zintHasExtension("GL_ARB_multitextur"), 0);
    zintInitExtensions();
    EXPECT_EQ(unexpectedBoxes(), std::vector<std::string>{});
    ASSERT_NE(glActiveTextureARB, nullptr);
    ASSERT_NE(glClientActiveTextureARB, nullptr);
    ASSERT_NE(glMultiTexCoord2fARB, nullptr);
    glActiveTextureARB(GL_TEXTURE2_ARB);
    glMultiTexCoord2fARB(GL_TEXTURE2_ARB, 0.25f, 0.75f);
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE2_ARB);
    GLfloat coord[4] = {};
    glGetFloatv(GL_CURRENT_TEXTURE_COORDS, coord);
    EXPECT_EQ(coord[0], 0.25f);
    EXPECT_EQ(coord[1], 0.75f);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLWindow, FsaaReplacesTheWindowWithFourSamplesWithoutEndingTheRun)
{
    ASSERT_NE(open(640, 480), nullptr);
    pendingQuits();
    settings.fsaa = 1;
    zintInitExtensions();
    EXPECT_EQ(unexpectedBoxes(), std::vector<std::string>{});
    ASSERT_EQ(settings.fsaa, 1);
    GLint buffers = 0;
    GLint samples = 0;
    glGetIntegerv(GL_SAMPLE_BUFFERS_ARB, &buffers);
    glGetIntegerv(GL_SAMPLES_ARB, &samples);
    EXPECT_EQ(buffers, 1);
    EXPECT_EQ(samples, 4);
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 640);
    EXPECT_EQ(viewport[3], 480);
    EXPECT_EQ(pendingQuits(), 0);
    zintSwap();
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(GLWindow, FullScreenWithoutAModeOfThatSizeFails)
{
    settings.fullscreen = 1;
    EXPECT_EQ(zintOpenWindow(1, 123, 77, 32, 16, titleText, 0, 0, zintWindowProc), nullptr);
    EXPECT_EQ(boxes, std::vector<std::string>{});
}

TEST_F(GLWindow, ClosingCopesWithAWindowTheCloseButtonAlreadyDestroyed)
{
    PlatformWindow* window = open(640, 480);
    ASSERT_NE(window, nullptr);
    // What the default handling of WM_CLOSE does before the loop ends.
    platformDefWindowProc(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(pendingQuits(), 1);
    zintSwap();
    zintCloseWindow();
    zintCloseWindow();
}

TEST(PlatformFormats, AMissingMultisampledFormatIsToldApartFromOtherFailures)
{
    ASSERT_EQ(platformInitVideo(), 1);
    int noFormat = -1;
    // No visual has 64 samples; the single-sample one exists.
    EXPECT_EQ(platformCreateWindow("probe", 0, 0, 64, 64, 16, 64, nullptr, &noFormat), nullptr);
    EXPECT_EQ(noFormat, 1);
    PlatformWindow* window =
        platformCreateWindow("probe", 0, 0, 64, 64, 16, 4, nullptr, &noFormat);
    EXPECT_NE(window, nullptr);
    EXPECT_EQ(noFormat, 0);
    platformDestroyWindow(window);
}

struct ErrorCase {
    const char* name;
    void (*provoke)();
};

TEST(GLErrorDeathTest, AFrameLeavingAnErrorEndsTheProcessWithItsName)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const ErrorCase cases[] = {
        {"GL_INVALID_OPERATION", [] { glEnd(); }},
        {"GL_INVALID_ENUM", [] { glEnable(0x7FFF); }},
        {"GL_INVALID_VALUE", [] { glLineWidth(-1.0f); }},
        {"GL_STACK_UNDERFLOW", [] { glPopMatrix(); }},
        {"GL_STACK_OVERFLOW",
         [] {
             for (int i = 0; i < 1000; i++)
                 glPushMatrix();
         }},
    };
    for (const ErrorCase& c : cases)
        EXPECT_EXIT(
            {
                platformMessageBoxHook = printBox;
                settings.fullscreen = 0;
                if (!zintOpenWindow(0, 64, 64, 32, 16, titleText, 0, 0, zintWindowProc))
                    exit(3);
                glGetError();
                c.provoke();
                zintSwap();
                zintCheckGLError();
                exit(2);
            },
            testing::ExitedWithCode(1), std::string(c.name) + "\nbox 16 <" + c.name + ">")
            << c.name;
}

// Run at exit, after the fatal path: whatever SDL windows are left, and whether any is still
// full screen (Xvfb has one display mode, so the window state is what shows a missed restore).
static void reportWindowsAtExit()
{
    int left = 0;
    int fullscreen = 0;
    for (Uint32 id = 1; id < 64; id++)
        if (SDL_Window* w = SDL_GetWindowFromID(id)) {
            left++;
            fullscreen += (SDL_GetWindowFlags(w) & SDL_WINDOW_FULLSCREEN) != 0;
        }
    fprintf(stderr, "windows left %d, full screen %d\n", left, fullscreen);
}

TEST(FatalDeathTest, AFatalBeforeTheMultisampledWindowLeavesNoFullScreenBehind)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platformMessageBoxHook = printBox;
            if (!platformInitVideo())
                exit(3);
            // Full screen at the one mode the display has, FSAA checked: the fatal error
            // comes while the single-sample window is still the one in use.
            SDL_DisplayMode desktop;
            SDL_GetDesktopDisplayMode(0, &desktop);
            settings = Settings{};
            settings.fullscreen = 1;
            settings.fsaa = 1;
            settings.screenWidth = desktop.w;
            settings.screenHeight = desktop.h;
            if (!zintOpenWindow(1, desktop.w, desktop.h, 32, 16, titleText, 0, 0,
                                zintWindowProc))
                exit(4);
            atexit(reportWindowsAtExit);
            zintFatal("Your shitty 3d card doesnt support GL_ARB_multitexture!");
        },
        testing::ExitedWithCode(1), "windows left 0, full screen 0");
}
