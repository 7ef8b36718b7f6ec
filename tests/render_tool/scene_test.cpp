// --scene: one scene function drawn alone through the executor, checked from outside on the
// pictures it writes and on the arguments it refuses.
#include "tool_run.h"

#include <string>

static double meanLevel(const Picture& picture)
{
    double sum = 0.0;
    for (unsigned char v : picture.rgb)
        sum += v;
    return picture.rgb.empty() ? 0.0 : sum / double(picture.rgb.size());
}

// Every scene function the executor knows, each at a time and with arguments where it shows
// something: a mix-up in the dispatch or a dropped argument leaves a black or wrong-size file.
TEST_F(RenderTool, EachSceneAloneDrawsTheCaptureArea)
{
    const struct {
        const char* scene;
        const char* args;
        const char* time;
    } cases[] = {
        {"sceneZoomRecord", "1,1,1", "0.3"},  {"sceneTunnel", "1", "0.3"},
        {"sceneObjectFlash", "1", "0.3"},     {"sceneStrobeText", "1", "0.3"},
        {"sceneFaceText", "1", "0.3"},        {"sceneGrowthCloud", "1", "0.3"},
        {"sceneArenaWords", "1", "0.3"},      {"sceneNameTunnel", "1,0", "0.3"},
    };
    for (const auto& c : cases) {
        ToolRun run = runTool(work, std::string("--scene ") + c.scene + " --args " + c.args +
                                        " --frames " + c.time + " --out scenes", false);
        ASSERT_EQ(run.status, 0) << c.scene << "\n" << run.err;
        Picture picture = readPng(work + "/scenes/" + c.scene + "-t" + c.time + "00.png");
        EXPECT_EQ(picture.width, 512) << c.scene;
        EXPECT_EQ(picture.height, 256) << c.scene;
        EXPECT_GT(meanLevel(picture), 2.0) << c.scene << " drew a black capture area";
    }
}

// The scene time and the arguments reach the scene: the tunnel moves between two times and
// its flash follows the intensity; --post gives the whole window through the glow.
TEST_F(RenderTool, SceneTimeArgumentsAndPostStageShowInThePictures)
{
    ToolRun bright = runTool(work, "--scene sceneTunnel --args 1 --frames 0.1,0.35 --out on", false);
    ASSERT_EQ(bright.status, 0) << bright.err;
    ToolRun dark = runTool(work, "--scene sceneTunnel --args 0 --frames 0.1 --out off", false);
    ASSERT_EQ(dark.status, 0) << dark.err;
    ToolRun post =
        runTool(work, "--scene sceneTunnel --args 1 --frames 0.1 --out post --post", false);
    ASSERT_EQ(post.status, 0) << post.err;

    Picture early = readPng(work + "/on/sceneTunnel-t0.100.png");
    Picture later = readPng(work + "/on/sceneTunnel-t0.350.png");
    Picture unlit = readPng(work + "/off/sceneTunnel-t0.100.png");
    Picture glowing = readPng(work + "/post/sceneTunnel-t0.100.png");
    ASSERT_EQ(early.width, 512);
    ASSERT_EQ(later.width, 512);
    ASSERT_EQ(unlit.width, 512);
    EXPECT_TRUE(early.rgb != later.rgb) << "the scene time did not reach the scene";
    EXPECT_LT(meanLevel(unlit), meanLevel(early)) << "the intensity did not reach the scene";
    EXPECT_EQ(glowing.width, 640);
    EXPECT_EQ(glowing.height, 480);
    EXPECT_GT(meanLevel(glowing), 2.0);
}

TEST_F(RenderTool, BadSceneNamesAndArgumentsExitTwoNamingTheArgument)
{
    const struct {
        const char* args;
        const char* named;
    } cases[] = {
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
    for (const auto& c : cases) {
        ToolRun run = runTool(work, c.args, false);
        EXPECT_EQ(run.status, 2) << c.args;
        EXPECT_NE(run.err.find(c.named), std::string::npos) << c.args << "\n" << run.err;
        EXPECT_NE(run.err.find("usage: grobulant-render"), std::string::npos) << c.args;
    }
}
