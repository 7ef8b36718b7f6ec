// grobulant-render as its users run it: the real binary, from a working directory holding
// data/, with no display (SDL's offscreen driver) and under a private Xvfb.
#include "tool_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

TEST_F(RenderTool, WritesOnePictureOfTheWholeWindowPerDemoTime)
{
    struct Case {
        const char* size; // empty: the default
        int width, height;
    } cases[] = {{"", 640, 480}, {"--size 800x600", 800, 600}, {"--size 1024x768", 1024, 768}};
    for (const Case& c : cases) {
        std::string out = std::string("out") + (c.size[0] ? c.size + 7 : "default");
        ToolRun run = runTool(work, std::string(c.size) + " --frames 0,1.5 --out " + out, false);
        ASSERT_EQ(run.status, 0) << c.size << "\n" << run.err;
        for (const char* name : {"/t0.000.png", "/t1.500.png"}) {
            Picture picture = readPng(work + "/" + out + name);
            EXPECT_EQ(picture.width, c.width) << out << name;
            EXPECT_EQ(picture.height, c.height) << out << name;
        }
    }
}

TEST_F(RenderTool, MultisampledRunGivesPicturesToo)
{
    ToolRun run = runTool(work, "--fsaa --frames 2 --out fsaa", false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readPng(work + "/fsaa/t2.000.png").width, 640);
}

TEST_F(RenderTool, BadArgumentsExitTwoNamingTheArgument)
{
    struct Case {
        const char* args;
        const char* named;
    } cases[] = {
        {"--frames 1 --out o --size 640x481", "--size"},
        {"--frames 1 --out o --size 640x480x", "--size"},
        {"--frames 1,,2 --out o", "--frames"},
        {"--frames 1,x --out o", "--frames"},
        {"--frames -1 --out o", "--frames"},
        {"--frames nan --out o", "--frames"},
        {"--video v.mp4", "--fps"},
        {"--video v.mp4 --fps 0", "--fps"},
        {"--video v.mp4 --fps 2.5", "--fps"},
        {"--video v.mp4 --fps 10 --from 2 --to 1", "--to"},
        {"--video v.mp4 --fps 10 --from -1", "--from"},
        {"--sheet s.png --step 0", "--step"},
        {"--sheet s.png --cols 0", "--cols"},
        {"--sheet s.png --bench", "one at a time"},
        {"--frames 1 --out o --video v.mp4 --fps 10", "one at a time"},
        {"--frames 1 --out", "--out"},
        {"--frames 1", "--out"},
        {"--out o", "--frames"},
        {"--frames 1 --out o --bogus", "--bogus"},
        {"", "--frames"},
        {"--scene sceneBogus --args 1 --frames 0 --out o", "--scene"},
        // The executor draws the grain too, but it is no scene function.
        {"--scene grainOverlay --args 1 --frames 0 --out o", "--scene"},
        {"--scene sceneTunnel --frames 0 --out o", "--args"},
        {"--scene sceneTunnel --args 1,2 --frames 0 --out o", "--args"},
        {"--scene sceneZoomRecord --args 1,1 --frames 0 --out o", "--args"},
        {"--scene sceneNameTunnel --args 1,0.5 --frames 0 --out o", "--args"},
        {"--scene sceneTunnel --args 1,x --frames 0 --out o", "--args"},
        {"--args 1 --frames 0 --out o", "--args"},
        {"--post --frames 0 --out o", "--post"},
        {"--scene sceneTunnel --args 1 --frames 0", "--out"},
        {"--scene sceneTunnel --args 1 --out o", "--frames"},
        {"--scene sceneTunnel --args 1 --sheet s.png", "one at a time"},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool(work, c.args, false);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: grobulant-render"), std::string::npos) << c.args;
    }
}

// Under a display a box would wait for a click until the minute runs out; the run must end by
// itself with the message on stderr.
TEST_F(RenderTool, MissingSoundtrackExitsOneWithTheMessageAndNoBox)
{
    // Every picture, so that loading gets as far as the soundtrack.
    ASSERT_EQ(unlink((work + "/data").c_str()), 0);
    ASSERT_EQ(system(("mkdir '" + work + "/data' && ln -s " GROBULANT_BUILD_DIR "/data/*.jpg '" +
                      work + "/data/'").c_str()),
              0);
    for (bool withDisplay : {false, true}) {
        ToolRun run = runTool(work, "--frames 0 --out out", withDisplay);
        EXPECT_EQ(run.status, 1) << "display " << withDisplay << "\n" << run.err;
        EXPECT_NE(run.err.find("data/soundtrack.ogg not found"), std::string::npos)
            << "display " << withDisplay << "\n" << run.err;
    }
}

TEST_F(RenderTool, SamePixelsWithAndWithoutADisplay)
{
    const char* times = "0,1.5,12,30.25";
    ToolRun offscreen = runTool(work, std::string("--frames ") + times + " --out offscreen", false);
    ASSERT_EQ(offscreen.status, 0) << offscreen.err;
    ToolRun windowed = runTool(work, std::string("--frames ") + times + " --out windowed", true);
    ASSERT_EQ(windowed.status, 0) << windowed.err;
    for (const char* name : {"t0.000.png", "t1.500.png", "t12.000.png", "t30.250.png"}) {
        Picture a = readPng(work + "/offscreen/" + name);
        Picture b = readPng(work + "/windowed/" + name);
        ASSERT_EQ(a.width, 640) << name;
        ASSERT_EQ(b.width, 640) << name;
        EXPECT_TRUE(a.rgb == b.rgb) << name << " differs between the offscreen driver and Xvfb";
    }
}
