// grobulant-render as its users run it: the real binary, from a working directory holding
// data/, with no display (SDL's offscreen driver) and under a private Xvfb.
#include <gtest/gtest.h>
#include <png.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct ToolRun {
    int status; // exit status, -1 when killed or dead of a signal
    std::string err;
};

// A fresh temporary folder, removed by the test that made it.
static std::string makeTempDir()
{
    char path[] = "/tmp/render_tool_XXXXXX";
    if (!mkdtemp(path))
        return "";
    return path;
}

static std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs grobulant-render in workDir with args, killed after a minute: one stuck on a box it
// should never show ends as a failure instead of a hang. withDisplay: under scripts/with-display
// (its own Xvfb); otherwise with DISPLAY and WAYLAND_DISPLAY removed.
static ToolRun runTool(const std::string& workDir, const std::string& args, bool withDisplay)
{
    std::string errPath = workDir + "/stderr.txt";
    std::string command = "cd '" + workDir + "' && ";
    if (withDisplay)
        command += GROBULANT_SOURCE_DIR "/scripts/with-display ";
    else
        command += "env -u DISPLAY -u WAYLAND_DISPLAY ";
    command += "timeout -s KILL 60 " GROBULANT_BUILD_DIR "/grobulant-render " + args + " 2>'" +
               errPath + "'";
    int raw = system(command.c_str());
    ToolRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // timeout's own status for a killed command
    if (run.status == 137)
        run.status = -1;
    run.err = readFile(errPath);
    return run;
}

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Decoded as RGB; empty when the file is missing or not a PNG.
static Picture readPng(const std::string& path)
{
    Picture picture;
    png_image image;
    memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return picture;
    picture.width = int(image.width);
    picture.height = int(image.height);
    picture.rgb = std::move(rgb);
    return picture;
}

class RenderTool : public testing::Test {
protected:
    void SetUp() override
    {
        work = makeTempDir();
        ASSERT_FALSE(work.empty());
        // The generated data of this build, seen from the working directory as data/.
        ASSERT_EQ(symlink(GROBULANT_BUILD_DIR "/data", (work + "/data").c_str()), 0);
    }
    void TearDown() override
    {
        if (!work.empty())
            system(("rm -rf '" + work + "'").c_str());
    }
    std::string work;
};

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
        {"--frames 1 --out", "--out"},
        {"--frames 1", "--out"},
        {"--out o", "--frames"},
        {"--frames 1 --out o --bogus", "--bogus"},
        {"", "--frames"},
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
