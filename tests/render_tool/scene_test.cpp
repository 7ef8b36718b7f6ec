// --scene: one scene function drawn alone through the executor, checked from outside on the
// pictures it writes (its refusals are rows of the bad-argument table of render_tool_test.cpp).
#include "tool_run.h"

#include <string>

static double meanLevel(const Picture& picture)
{
    double sum = 0.0;
    for (unsigned char v : picture.rgb)
        sum += v;
    return picture.rgb.empty() ? 0.0 : sum / double(picture.rgb.size());
}

// One scene function of each argument shape (three numbers and a flag, a number and a mode,
// a strength alone), each at a time where it shows something: a mix-up in the plan or a
// dropped argument leaves a black or wrong-size file.
TEST_F(RenderTool, SceneAloneDrawsTheCaptureArea)
{
    const struct {
        const char* scene;
        const char* args;
        const char* time;
    } cases[] = {
        {"sceneZoomRecord", "1,1,1", "0.3"},
        {"sceneNameTunnel", "1,0", "0.3"},
        {"sceneFaceText", "1", "0.3"},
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
    ASSERT_EQ(glowing.width, 640);
    ASSERT_EQ(glowing.height, 480);
    // The composite fills the letterbox; the bands above and below stay black.
    Picture band;
    band.rgb.assign(glowing.rgb.begin(), glowing.rgb.begin() + 60 * 640 * 3);
    EXPECT_EQ(meanLevel(band), 0.0);
    EXPECT_GT(meanLevel(glowing), 2.0);
}

// The growth cloud's sprites follow the music's level: drawn alone at a loud moment of its
// stretch, it must show them over its flat background, which it would not with the
// soundtrack left silent. Without --stopwatch its sprites' per-frame stopwatch lines stay
// out of stderr, as in a whole frame.
TEST_F(RenderTool, SceneAloneHearsTheSoundtrackAtItsTime)
{
    ToolRun run = runTool(work, "--scene sceneGrowthCloud --args 1 --frames 12.3 --out cloud", false);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("glDrawElements in "), std::string::npos) << run.err;
    Picture picture = readPng(work + "/cloud/sceneGrowthCloud-t12.300.png");
    ASSERT_EQ(picture.width, 512);
    size_t differing = 0;
    for (size_t i = 0; i < picture.rgb.size(); i += 3)
        differing += picture.rgb[i] != picture.rgb[0] || picture.rgb[i + 1] != picture.rgb[1] ||
                     picture.rgb[i + 2] != picture.rgb[2];
    EXPECT_GT(differing, picture.rgb.size() / 3 / 20) << "only the flat background was drawn";
}
