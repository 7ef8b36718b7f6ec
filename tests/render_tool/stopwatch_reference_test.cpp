// grobulant-render's --stopwatch and --reference, in one pair of runs (each pays the whole
// start-up): the production's per-frame stopwatch lines reach stderr only when asked for (the
// start-up's always), and the glow's reference path draws the frame the fast one draws to
// within two steps.
#include "tool_run.h"

#include <algorithm>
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
    int most = 0;
    for (size_t i = 0; i < fast.rgb.size(); i++)
        most = std::max(most, std::abs(int(fast.rgb[i]) - int(reference.rgb[i])));
    EXPECT_LE(most, 2);
}
