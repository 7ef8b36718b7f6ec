// grobulant-render's --stopwatch and --reference, in one pair of runs (each pays the whole
// start-up): the production's per-frame stopwatch lines reach stderr only when asked for (the
// start-up's always), and the glow's reference path draws the frame the fast one draws within
// the picture rule (at least 40 dB). A driver of GL 1 (no shaders) draws the reference's
// pictures.
#include "tool_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

TEST_F(RenderTool, StopwatchLinesAndReferenceGlowOnlyWithTheirOptions)
{
    const struct {
        const char* options;
        bool frameLines;
        const char* picture;
    } runs[] = {{"", false, "/fast.png"}, {" --stopwatch --reference", true, "/reference.png"}};
    for (const auto& r : runs) {
        // A growth-cloud frame: its sprites stop the sorting and drawing stretches.
        ToolRun run = runTool(work, std::string("--frames 11.3 --out frames") + r.options, false);
        ASSERT_EQ(run.status, 0) << r.options << "\n" << run.err;
        EXPECT_NE(run.err.find("precalc in "), std::string::npos) << r.options;
        for (const char* label : {"\nwtf in ", "\nzintRadixsort in ", "\nglDrawElements in "})
            EXPECT_EQ(run.err.find(label) != std::string::npos, r.frameLines)
                << r.options << " " << label + 1;
        // Moved aside before the next run writes the same name.
        ASSERT_EQ(std::rename((work + "/frames/t11.300.png").c_str(), (work + r.picture).c_str()),
                  0);
    }
    Picture fast = readPng(work + runs[0].picture);
    Picture reference = readPng(work + runs[1].picture);
    ASSERT_EQ(fast.rgb.size(), size_t(640 * 480 * 3));
    ASSERT_EQ(reference.rgb.size(), fast.rgb.size());
    double squares = 0.0;
    for (size_t i = 0; i < fast.rgb.size(); i++)
        squares += std::pow(int(fast.rgb[i]) - int(reference.rgb[i]), 2);
    const double psnr = 10.0 * std::log10(255.0 * 255.0 * double(fast.rgb.size()) / squares);
    EXPECT_GE(psnr, 40.0);
    // The fast path does differ, or the comparison shows nothing.
    EXPECT_GT(squares, 0.0);
}

TEST_F(RenderTool, AGlOneDriverDrawsTheReferencesPictures)
{
    // The preload library reports an older GL_VERSION: no shaders are asked for.
    // Added to what is preloaded already: the sanitizer stage preloads a library that keeps
    // the driver's modules loaded until its leak check.
    const char* preloaded = std::getenv("LD_PRELOAD");
    const std::string gl1 = std::string("LD_PRELOAD=") + GROBULANT_BUILD_DIR + "/libgltamper.so" +
                            (preloaded && *preloaded ? std::string(":") + preloaded : "") +
                            " GLTAMPER_GL_VERSION=1.5";
    ToolRun old = runTool(work, "--frames 11.3,21.0 --out gl1", false, gl1);
    ASSERT_EQ(old.status, 0) << old.err;
    ToolRun reference = runTool(work, "--reference --frames 11.3,21.0 --out reference", false);
    ASSERT_EQ(reference.status, 0) << reference.err;
    for (const char* name : {"/t11.300.png", "/t21.000.png"}) {
        Picture a = readPng(work + "/gl1" + name);
        Picture b = readPng(work + "/reference" + name);
        ASSERT_EQ(a.rgb.size(), size_t(640 * 480 * 3)) << name;
        EXPECT_TRUE(a.rgb == b.rgb) << name;
    }
}
