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
        {"--video v.mp4 --fps 10 --jobs 0", "--jobs 0 wants 1 to 64 processes"},
        {"--video v.mp4 --fps 10 --jobs 65", "--jobs"},
        {"--video v.mp4 --fps 10 --part 3", "--part 3 wants the first frame"},
        {"--video v.mp4 --fps 10 --part 3,0", "--part"},
        {"--frames 1 --out o --jobs 2", "--jobs is not used by --frames (only by --video)"},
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
        {"--args 1 --frames 0 --out o", "--args is not used by --frames (only by --scene)"},
        {"--post --frames 0 --out o", "--post is not used by --frames"},
        {"--scene sceneTunnel --args 1 --frames 0", "--out"},
        {"--scene sceneTunnel --args 1 --out o", "--frames"},
        {"--scene sceneTunnel --args 1 --sheet s.png", "one at a time"},
        {"--trace 1 --frames 1 --out o",
         "--frames, --video, --sheet, --bench, --trace and --scene"},
        {"--out o", "(nor --video, --sheet, --bench, --trace or --scene)"},
        // Every option the way of rendering does not use, named with those that use it.
        {"--video v.mp4 --fps 10 --step 1",
         "--step is not used by --video (only by --sheet and --bench)"},
        {"--sheet s.png --fps 3", "--fps is not used by --sheet"},
        {"--sheet s.png --from 1", "--from is not used by --sheet"},
        {"--frames 1 --out o --cols 3", "--cols is not used by --frames"},
        {"--bench --cols 3", "--cols is not used by --bench"},
        {"--trace 1 --out o", "--out is not used by --trace"},
        {"--trace 1 --size 800x600", "--size is not used by --trace"},
        // Demo times past the soundtrack's end, which lies at 40.75 patterns; 40.75 itself
        // is its last millisecond.
        {"--frames 1000 --out o", "--frames 1000 lies past the soundtrack's end (40.75 patterns)"},
        {"--frames 1,40.76 --out o", "--frames 40.76 lies past"},
        {"--trace 40.75,41", "--trace 41 lies past"},
        {"--video v.mp4 --fps 10 --from 1000 --to 1001",
         "--from 1000 lies at or past the soundtrack's end (40.75"},
        {"--video v.mp4 --fps 10 --from 500", "--from 500 lies at or past"},
        {"--video v.mp4 --fps 10 --from 40.75", "--from 40.75 lies at or past"},
        {"--video v.mp4 --fps 10 --to 41", "--to 41 lies past"},
        {"--scene sceneTunnel --args 1 --frames 50 --out o --post", "--frames 50 lies past"},
        // Two times whose pictures would share one file.
        {"--frames 1.0001,1.0004 --out o",
         "1.0001 and 1.0004, which would both be written to o/t1.000.png"},
        {"--frames 2,0,2 --out o", "o/t2.000.png"},
        {"--scene sceneTunnel --args 1 --frames 0.1,0.1001 --out o", "o/sceneTunnel-t0.100.png"},
        // Outputs that cannot be written, refused before anything is drawn.
        {"--frames 1 --out nowhere/o", "--out nowhere/o could not be made"},
        {"--frames 1 --out stdout.txt", "--out stdout.txt is not a folder"},
        {"--sheet nowhere/s.png",
         "--sheet nowhere/s.png cannot be written: there is no folder nowhere/"},
        {"--sheet data", "--sheet data is a folder"},
        {"--video nowhere/v.mp4 --fps 10", "--video nowhere/v.mp4 cannot be written"},
        // The ranges the scenes document.
        {"--scene sceneZoomRecord --args 1,1,2 --frames 0 --out o",
         "clearFirst 2: sceneZoomRecord takes clearFirst 0 or 1"},
        {"--scene sceneNameTunnel --args 1,2 --frames 0 --out o", "mode 2"},
        {"--scene sceneNameTunnel --args 1.5,0 --frames 0 --out o", "w 1.5"},
        {"--scene sceneArenaWords --args 1.01 --frames 0 --out o", "w 0 to 1"},
        {"--scene sceneTunnel --args -1 --frames 0 --out o", "intensity 0 or more"},
        {"--size 1920x1081 --frames 1 --out o", "--size"},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool(work, c.args, false);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: grobulant-render"), std::string::npos) << c.args;
        // Refused before anything was made or drawn.
        for (const char* output : {"/o", "/s.png", "/v.mp4"})
            EXPECT_NE(access((work + output).c_str(), F_OK), 0) << c.args << " made " << output;
    }
}

// Run from anywhere else, the tool says where to run it from instead of naming a picture.
TEST_F(RenderTool, WithoutDataItSaysWhereToRunFrom)
{
    ASSERT_EQ(unlink((work + "/data").c_str()), 0);
    for (const char* args : {"--frames 0 --out o", "--trace 1"}) {
        ToolRun run = runTool(work, args, false);
        EXPECT_EQ(run.status, 1) << args;
        EXPECT_NE(run.err.find("no data/ folder in " + work +
                               ": run it from the folder that holds data/ (this program's own "
                               "folder: cd " GROBULANT_BUILD_DIR ")"),
                  std::string::npos)
            << args << "\n" << run.err;
        EXPECT_NE(access((work + "/o").c_str(), F_OK), 0) << args;
    }
}

// A driver that makes no context of the kind asked for (here: Mesa told to offer ES 2.0 at
// most, so no ES 3.0 context for --gles) is named on stderr before the production's message.
TEST_F(RenderTool, ContextTheDriverRefusesIsNamedWithItsReason)
{
    ToolRun run =
        runTool(work, "--gles --frames 0 --out o", false, "MESA_GLES_VERSION_OVERRIDE=2.0");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("The driver made no OpenGL ES 3.0 context for the window: "),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Init failed!"), std::string::npos) << run.err;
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
    // The tool asks for no VSync: a driver that cannot set the swap interval (Xvfb's) is no
    // reason to warn.
    EXPECT_EQ(windowed.err.find("swap_control"), std::string::npos) << windowed.err;
}
