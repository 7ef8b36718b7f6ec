// The real grobulant under Xvfb, driven by keys: the setup dialog's choices, the ways a run
// ends, the window it opens, and every start-up fault with its exact message, in the box and
// on stderr. Xvfb offers one display mode, its screen size, so a full-screen case runs on a
// screen of exactly the chosen size. Xvfb has no swap control: every run that gets that far
// first shows (and the test closes) the swap-control warning. Keys go to whichever window has
// the keyboard: the dialog and the production's window take it themselves; only a box is
// clicked first.
#include "tests/e2e/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

static const char* const swapWarning =
    "Your shitty 3d card doesnt support WGL_EXT_swap_control, using the driver defaults";

// Dialog keys, from the initial focus on Run: Tab walks Run, Fullscreen, Exit, Loop, VSync,
// FSAA; the arrows walk every control and pick the radio buttons.
static const std::vector<std::string> runKeys = {"Return"};
static const std::vector<std::string> windowedKeys = {"Tab", "space", "Return"};
static const std::vector<std::string> windowed800Keys = {"Tab", "space", "Down", "Down", "Return"};
static const std::vector<std::string> loopKeys = {"Tab", "Tab", "Tab", "space", "Return"};
static const std::vector<std::string> fsaaKeys = {"Tab", "Tab", "Tab", "Tab", "Tab", "space",
                                                  "Return"};

// Starts a run and answers the setup dialog.
static void startThrough(TestRun* run, const char* screen, const std::vector<std::string>& keys,
                         const std::vector<std::string>& env = {}, bool tamper = false,
                         double soundtrackSeconds = 20.0)
{
    launch(run, screen, env, tamper, soundtrackSeconds);
    ASSERT_FALSE(waitForWindow(run, "ZINT", false).id.empty())
        << "no setup dialog on :" << run->display << (xServerAlive(run) ? "" : " (X server gone)")
        << "; stderr:\n" << errText(*run);
    pressKeys(run, keys);
}

static bool sawName(const TestRun& run, const std::string& name)
{
    return std::find(run.seenNames.begin(), run.seenNames.end(), name) != run.seenNames.end();
}

TEST(EndToEnd, DialogEscapeAndExitEndTheProcessWithoutAWindow)
{
    const std::vector<std::string> ways[] = {{"Escape"}, {"Tab", "Tab", "Return"}};
    for (const auto& keys : ways) {
        TestRun run;
        startThrough(&run, "640x480x24", keys);
        EXPECT_EQ(finish(&run), 0) << keys[0];
        EXPECT_FALSE(sawName(run, e2eTitle)) << keys[0];
        EXPECT_EQ(errText(run), "") << keys[0];
    }
}

// The run's window takes the keyboard by itself; Escape then ends the run with status 0.
static void escapeEndsTheRun(TestRun* run, const XWindowInfo& window)
{
    ASSERT_TRUE(waitForFocus(run, window.id));
    pressKeys(run, {"Escape"});
    EXPECT_EQ(finish(run), 0);
}

TEST(EndToEnd, FullScreenRunEndsWithEscape)
{
    TestRun run;
    startThrough(&run, "640x480x24", runKeys);
    closeBox(&run, swapWarning);
    XWindowInfo window = waitForWindow(&run, e2eTitle, false);
    ASSERT_FALSE(window.id.empty());
    EXPECT_EQ(window.width, 640);
    EXPECT_EQ(window.height, 480);
    escapeEndsTheRun(&run, window);
    // Other lines may come (the loading phase times itself); the warning is among them.
    EXPECT_NE(errText(run).find(std::string(swapWarning) + "\n"), std::string::npos);
}

TEST(EndToEnd, ClosingTheWindowEndsTheRun)
{
    TestRun run;
    startThrough(&run, "1280x1024x24", windowedKeys);
    closeBox(&run, swapWarning);
    XWindowInfo window = waitForWindow(&run, e2eTitle, false);
    ASSERT_FALSE(window.id.empty());
    closeWindow(&run, window.id);
    EXPECT_EQ(finish(&run), 0);
}

TEST(EndToEnd, Windowed800x600HasExactlyThatClientArea)
{
    TestRun run;
    startThrough(&run, "1280x1024x24", windowed800Keys);
    closeBox(&run, swapWarning);
    XWindowInfo window = waitForWindow(&run, e2eTitle, false);
    ASSERT_FALSE(window.id.empty());
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 600);
    escapeEndsTheRun(&run, window);
}

TEST(EndToEnd, FsaaReplacesTheWindowAndRunsOn)
{
    TestRun run;
    startThrough(&run, "640x480x24", fsaaKeys);
    closeBox(&run, swapWarning);
    XWindowInfo window = waitForWindow(&run, e2eTitleNoStop, false);
    ASSERT_FALSE(window.id.empty()) << "no multisampled window; stderr:\n" << errText(run);
    bool firstGone = true;
    for (const XWindowInfo& w : topWindows(&run))
        firstGone = firstGone && w.name != e2eTitle;
    EXPECT_TRUE(firstGone);
    escapeEndsTheRun(&run, window);
}

TEST(EndToEnd, FsaaWithoutMultisampleWarnsAndRunsSingleSampled)
{
    TestRun run;
    startThrough(&run, "640x480x24", fsaaKeys, {"GLTAMPER_HIDE=GL_ARB_multisample"}, true);
    closeBox(&run, swapWarning);
    closeBox(&run, "Your shitty 3d card doesnt support GL_ARB_multisample, turning it off");
    XWindowInfo window = waitForWindow(&run, e2eTitle, false);
    ASSERT_FALSE(window.id.empty());
    escapeEndsTheRun(&run, window);
    EXPECT_FALSE(sawName(run, e2eTitleNoStop));
}

TEST(EndToEnd, ExactlyThreeTextureUnitsAreEnough)
{
    TestRun run;
    startThrough(&run, "640x480x24", runKeys, {"GLTAMPER_TEXTURE_UNITS=3"}, true);
    closeBox(&run, swapWarning);
    XWindowInfo window = waitForWindow(&run, e2eTitle, false);
    ASSERT_FALSE(window.id.empty());
    escapeEndsTheRun(&run, window);
}

struct FaultCase {
    const char* what;
    const char* screen;
    std::vector<std::string> env; // non-empty: through the preload library
    std::vector<const char*> boxes; // every box in order; the last is the fatal one
    const char* note = nullptr; // our line on stderr after the fatal box, if any
};

TEST(EndToEnd, StartUpFaultsEndWithTheirMessageAndStatusOne)
{
    const FaultCase cases[] = {
        {"no multitexturing", "640x480x24", {"GLTAMPER_HIDE=GL_ARB_multitexture"},
         {"Your shitty 3d card doesnt support GL_ARB_multitexture!"}},
        {"no texture combiners", "640x480x24", {"GLTAMPER_HIDE=GL_ARB_texture_env_combine"},
         {"Your shitty 3d card doesnt support GL_ARB_texture_env_combine!"}},
        {"two texture units", "640x480x24", {"GLTAMPER_TEXTURE_UNITS=2"},
         {"Your shitty 3d card has only 2 multitexturing units, and 3 is required to view this "
          "demo!"}},
        {"16-bit screen", "640x480x16", {},
         {swapWarning, "Failed to initialize 24bpp mode, buy some decent hardware asshole!"}},
        {"no display mode of the chosen size", "1280x1024x24", {}, {"Init failed!"},
         "The display refused the full-screen mode 640x480 at 32 bits per pixel; untick "
         "Fullscreen in the setup dialog to run in a window of that size, or choose another "
         "display mode there"},
        {"a frame leaves a GL error pending", "640x480x24", {"GLTAMPER_ERROR_AFTER_CLEARS=3"},
         {swapWarning, "GL_INVALID_OPERATION"}},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        TestRun run;
        startThrough(&run, c.screen, runKeys, c.env, !c.env.empty());
        for (const char* message : c.boxes)
            closeBox(&run, message);
        EXPECT_EQ(finish(&run), 1);
        std::string err = errText(run);
        std::string tail = std::string(c.boxes.back()) + "\n";
        if (c.note)
            tail += std::string(c.note) + "\n";
        size_t lineStart = err.size() > tail.size() ? err.size() - tail.size() : 0;
        EXPECT_EQ(err.substr(lineStart), tail);
        EXPECT_TRUE(lineStart == 0 || err[lineStart - 1] == '\n') << err;
    }
}

// ---- the soundtrack is the clock -------------------------------------------------------------

static const std::vector<std::string> debugClock = {"GROBULANT_DEBUG_CLOCK=1"};

TEST(EndToEnd, TheRunEndsByItselfAtTheEndOfTheSoundtrack)
{
    TestRun run;
    startThrough(&run, "640x480x24", runKeys, debugClock, false, 2.0);
    closeBox(&run, swapWarning);
    // One second after the window opens, two of black, two of soundtrack.
    EXPECT_EQ(finish(&run, 30.0), 0);
    std::vector<float> readings = clockReadings(run);
    ASSERT_FALSE(readings.empty()) << run.finalErr;
    EXPECT_GT(readings.back(), 0.2f); // 2 s is 0.2875 patterns
    EXPECT_LE(readings.back(), 0.2875f);
}

// A run with the clock on stderr, once its window is up and the soundtrack has started; an
// empty window id (with a failure reported) if it did not get that far.
static XWindowInfo startPlaying(TestRun* run, const std::vector<std::string>& keys,
                                double soundtrackSeconds)
{
    startThrough(run, "640x480x24", keys, debugClock, false, soundtrackSeconds);
    closeBox(run, swapWarning);
    XWindowInfo window = waitForWindow(run, e2eTitle, false);
    if (window.id.empty() || !waitForFocus(run, window.id) ||
        waitForClock(run, [](float t) { return t > 0.05f; }, 20.0) < 0.0f) {
        ADD_FAILURE() << "the soundtrack did not start; stderr:\n" << errText(*run);
        return {};
    }
    return window;
}

TEST(EndToEnd, WithLoopTheRunGoesOnPastTheEnd)
{
    TestRun run;
    XWindowInfo window = startPlaying(&run, loopKeys, 2.0);
    ASSERT_FALSE(window.id.empty());
    // The two-second soundtrack goes back to its start: a reading below the one before it.
    auto wrapped = [&run] {
        std::vector<float> readings = clockReadings(run);
        for (size_t i = 1; i < readings.size(); i++)
            if (readings[i] < readings[i - 1])
                return true;
        return false;
    };
    for (int tries = 0; tries < 200 && !wrapped(); tries++)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(wrapped()) << errText(run);
    escapeEndsTheRun(&run, window);
}

TEST(EndToEnd, PauseAndThePageKeysMoveTheLiveClock)
{
    TestRun run;
    XWindowInfo window = startPlaying(&run, runKeys, 20.0);
    ASSERT_FALSE(window.id.empty());

    // Frames come slowly on a loaded Xvfb: every wait is on the clock lines, never a fixed sleep.
    pressKeys(&run, {"Next"});
    EXPECT_GT(waitForClock(&run, [](float t) { return t >= 1.0f; }), 0.0f) << "Page Down";
    pressKeys(&run, {"Home"});
    EXPECT_GE(waitForClock(&run, [](float t) { return t < 0.5f; }), 0.0f) << "Home";
    // The keypad's Page Down and Home with NumLock off (Xvfb starts with it off).
    pressKeys(&run, {"KP_Next"});
    EXPECT_GT(waitForClock(&run, [](float t) { return t >= 1.0f; }), 0.0f) << "KP_Next";
    pressKeys(&run, {"KP_Home"});
    EXPECT_GE(waitForClock(&run, [](float t) { return t < 0.5f; }), 0.0f) << "KP_Home";

    pressKeys(&run, {"Pause"});
    // The frame under way when the key arrived, and the one that reads it, may still show the
    // running clock; every line after them shows the same frozen time.
    const size_t pressed = clockReadings(run).size();
    const size_t wanted = pressed + 5;
    std::vector<float> paused = waitForClockLines(&run, wanted, 20.0);
    ASSERT_GE(paused.size(), wanted) << "no clock lines while paused";
    for (size_t i = pressed + 2; i < paused.size(); i++)
        EXPECT_EQ(paused[i], paused[pressed + 1]) << "reading " << i;
    pressKeys(&run, {"Pause"});
    const float frozen = paused.back();
    EXPECT_GT(waitForClock(&run, [frozen](float t) { return t > frozen; }), 0.0f)
        << "Pause again resumes";
    escapeEndsTheRun(&run, window);
}
