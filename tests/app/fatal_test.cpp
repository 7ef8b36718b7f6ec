// The two message boxes and the GL error names: what the box shows, that a fatal error also
// reaches stderr and ends the process with status 1, and that a warning returns.
#include "app/fatal.h"
#include "platform/messages.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdio>
#include <string>

static std::string boxText;
static std::string boxCaption;
static unsigned boxIcon;
static int boxCount;

static void recordBox(const char* text, const char* caption, unsigned icon)
{
    boxText = text;
    boxCaption = caption;
    boxIcon = icon;
    boxCount++;
}

// In the child of a death test: the box's contents go to stderr, where the parent can see them.
static void printBox(const char* text, const char* caption, unsigned icon)
{
    fprintf(stderr, "box icon %u caption <%s> text <%s>\n", icon, caption, text);
}

TEST(MessageBoxes, WarningShowsItsBoxAndReturns)
{
    platformMessageBoxHook = recordBox;
    boxCount = 0;
    zintWarning("Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    platformMessageBoxHook = nullptr;
    EXPECT_EQ(boxCount, 1);
    EXPECT_EQ(boxText, "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    EXPECT_EQ(boxCaption, "\"Grobulant\" - Zantomirka 2005 Invitation by Plovix & Smorlin.");
    EXPECT_EQ(boxIcon, MB_ICONWARNING);
}

TEST(MessageBoxesDeathTest, FatalShowsTheErrorBoxWritesStderrAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            platformMessageBoxHook = printBox;
            zintFatal("Init failed!");
        },
        testing::ExitedWithCode(1),
        "Init failed!\nbox icon 16 caption <\"Grobulant\" - Zantomirka 2005 Invitation by "
        "Plovix & Smorlin\\.> text <Init failed!>");
}

TEST(MessageBoxesDeathTest, FatalNoteComesAfterTheBoxAndNullAddsNothing)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The box keeps the production's own text; our note is for whoever reads stderr after it.
    EXPECT_EXIT(
        {
            platformMessageBoxHook = printBox;
            zintFatalWithNote("Init failed!", "The display refused the full-screen mode");
        },
        testing::ExitedWithCode(1),
        "Init failed!\nbox icon 16 caption <[^>]*> text <Init failed!>\n"
        "The display refused the full-screen mode\n$");
    EXPECT_EXIT(
        {
            platformMessageBoxHook = printBox;
            zintFatalWithNote("Init failed!", nullptr);
        },
        testing::ExitedWithCode(1), "text <Init failed!>\n$");
}

TEST(MessageBoxesDeathTest, FatalBeforeAnyWindowStillExits)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // No window was opened: closing must cope with that and the exit status must hold.
    EXPECT_EXIT(
        {
            platformMessageBoxHook = printBox;
            zintFatal("data/soundtrack.ogg not found");
        },
        testing::ExitedWithCode(1), "text <data/soundtrack.ogg not found>");
}

TEST(GLErrorNames, EveryErrorHasItsName)
{
    const struct {
        unsigned error;
        const char* name;
    } cases[] = {
        {GL_INVALID_ENUM, "GL_INVALID_ENUM"},
        {GL_INVALID_VALUE, "GL_INVALID_VALUE"},
        {GL_INVALID_OPERATION, "GL_INVALID_OPERATION"},
        {GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW"},
        {GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW"},
        {GL_OUT_OF_MEMORY, "GL_OUT_OF_MEMORY"},
        {0x0506, "UNKNOWN GL_ERROR"}, // GL_INVALID_FRAMEBUFFER_OPERATION: not in the table
        {0x04FF, "UNKNOWN GL_ERROR"},
        {0xFFFFFFFFu, "UNKNOWN GL_ERROR"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(zintGLErrorName(c.error), c.name) << std::hex << c.error;
}
