// The video, the contact sheet and the benchmark of grobulant-render, checked from outside:
// ffprobe reads the video, libpng the sheet, and the table is read as printed.
#include "tool_run.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

// Seconds per pattern: 16 beats at 138 BPM.
static const double patternSeconds = 16.0 * 60.0 / 138.0;

static double soundtrackPatterns(const std::string& work)
{
    std::string seconds = runCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                     work + "/data/soundtrack.ogg'");
    return atof(seconds.c_str()) / patternSeconds;
}

// One ffprobe value of the file: entries like "stream=nb_read_frames" of stream selector
// `streams` ("v:0", "a:0"), or of the format when `streams` is empty.
static std::string probe(const std::string& file, const std::string& streams,
                         const std::string& entries)
{
    std::string command = "ffprobe -v error -count_frames ";
    if (!streams.empty())
        command += "-select_streams " + streams + " ";
    std::string value = runCommand(command + "-show_entries " + entries + " -of csv=p=0 '" +
                                   file + "'");
    while (!value.empty() && (value.back() == '\n' || value.back() == ','))
        value.pop_back();
    return value;
}

TEST_F(RenderTool, VideoHasEveryFrameAndTheSoundOfItsStretch)
{
    struct Case {
        const char* args;
        int frames; // duration times frame rate
        int width, height;
    } cases[] = {
        // 0.05 patterns are 0.348 s: 3 frames at 10 fps, the sound as long as they last.
        {"--from 0 --to 0.05 --fps 10", 3, 640, 480},
        // A 16:9 size: the letterbox alone, as wide as the window.
        {"--from 30 --to 30.05 --fps 10 --size 1280x720", 3, 1280, 720},
        // Three processes of 20 or 21 frames each, their parts joined with the sound: 0.3
        // patterns at 30 fps.
        {"--from 20 --to 20.3 --fps 30 --jobs 3", 63, 640, 480},
        // A stretch from the middle, another size, another rate: 0.1 patterns at 25 fps.
        {"--from 12 --to 12.1 --fps 25 --size 800x600", 17, 800, 600},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool(work, std::string("--video v.mp4 ") + c.args, false);
        ASSERT_EQ(run.status, 0) << c.args << "\n" << run.err;
        std::string file = work + "/v.mp4";
        EXPECT_EQ(probe(file, "v:0", "stream=codec_name,width,height,nb_read_frames"),
                  "h264," + std::to_string(c.width) + "," + std::to_string(c.height) + "," +
                      std::to_string(c.frames))
            << c.args;
        EXPECT_EQ(probe(file, "a:0", "stream=codec_name,sample_rate,channels"), "aac,44100,2")
            << c.args;
        double fps = atof(strstr(c.args, "--fps ") + 6);
        double seconds = atof(probe(file, "", "format=duration").c_str());
        EXPECT_NEAR(seconds, c.frames / fps, 1.0 / fps) << c.args;
        double audio = atof(probe(file, "a:0", "stream=duration").c_str());
        EXPECT_NEAR(audio, c.frames / fps, 0.03) << c.args;
    }
    // The last case's first frame is the picture of demo time 12, the right way up: within
    // what H.264 loses of the PNG of the same moment.
    ASSERT_EQ(runTool(work, "--size 800x600 --frames 12 --out f", false).status, 0);
    runCommand("ffmpeg -v error -i '" + work + "/v.mp4' -frames:v 1 -y '" + work + "/first.png'");
    Picture still = readPng(work + "/f/t12.000.png");
    Picture first = readPng(work + "/first.png");
    ASSERT_EQ(first.width, 800);
    ASSERT_EQ(first.rgb.size(), still.rgb.size());
    double difference = 0;
    for (size_t i = 0; i < still.rgb.size(); i++)
        difference += std::abs(int(still.rgb[i]) - int(first.rgb[i]));
    EXPECT_LT(difference / double(still.rgb.size()), 4.0);
}

TEST_F(RenderTool, VideoWithoutFfmpegSaysSoAndExitsOne)
{
    ToolRun run = runTool(work, "--video v.mp4 --fps 10 --to 0.05", false, "PATH=/nonexistent");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("ffmpeg not found"), std::string::npos) << run.err;
    EXPECT_NE(access((work + "/v.mp4").c_str(), F_OK), 0);
}

TEST_F(RenderTool, SheetHasAThumbnailAndALabelPerStep)
{
    double end = soundtrackPatterns(work);
    ASSERT_GT(end, 30.0);
    struct Case {
        const char* args;
        double step;
        int cols;
        int thumbWidth, thumbHeight;
    } cases[] = {
        {"--step 10 --cols 2", 10.0, 2, 160, 120},
        {"--step 12 --cols 8 --size 800x600", 12.0, 8, 200, 150},
        // A 16:9 size: thumbnails of the letterbox alone.
        {"--step 20 --cols 8 --size 1280x720", 20.0, 8, 320, 180},
    };
    for (const Case& c : cases) {
        ToolRun run = runTool(work, std::string("--sheet s.png ") + c.args, false);
        ASSERT_EQ(run.status, 0) << c.args << "\n" << run.err;
        int count = int(std::ceil(end / c.step));
        int cols = std::min(count, c.cols);
        int rows = (count + cols - 1) / cols;
        int cellHeight = c.thumbHeight + 20;
        Picture sheet = readPng(work + "/s.png");
        ASSERT_EQ(sheet.width, cols * c.thumbWidth) << c.args;
        ASSERT_EQ(sheet.height, rows * cellHeight) << c.args;
        // Each thumbnail's strip holds lit label pixels; the last row's empty cells none.
        for (int i = 0; i < rows * cols; i++) {
            int x0 = (i % cols) * c.thumbWidth;
            int y0 = (i / cols) * cellHeight + c.thumbHeight;
            int lit = 0;
            for (int y = y0; y < y0 + 20; y++)
                for (int x = x0; x < x0 + c.thumbWidth; x++)
                    lit += sheet.rgb[(size_t(y) * sheet.width + x) * 3] == 255;
            if (i < count)
                EXPECT_GT(lit, 20) << c.args << " label " << i;
            else
                EXPECT_EQ(lit, 0) << c.args << " cell " << i;
        }
    }
}

// Every window of the schedule gets its row, with a frame rate and the four stages' times; the
// first line says where it ran, the last two what one pass over the letterbox costs and how
// long the start-up took.
TEST_F(RenderTool, BenchPrintsARowPerTimelineWindow)
{
    static const char* const windows[] = {
        "[0, 2)",       "[2, 4)",       "[4, 6)",       "[6, 10)",
        "[10, 10.5)",   "[10.5, 14.5)", "[14.5, 20.5)", "[20.5, 22.5)",
        "[22.5, 28.5)", "[28.5, 30.5)", "[30.5, 36.5)", "[36.5, end)",
    };
    for (bool withDisplay : {false, true}) {
        ToolRun run = runTool(work, "--bench --step 4", withDisplay);
        ASSERT_EQ(run.status, 0) << run.err;
        // The growth cloud's per-frame stopwatch lines stay out without --stopwatch, in the
        // stages timed alone too.
        EXPECT_EQ(run.err.find("glDrawElements in"), std::string::npos) << run.err;
        std::istringstream lines(run.out);
        std::string line;
        std::getline(lines, line);
        EXPECT_NE(line.find(withDisplay ? "a window on display" : "the offscreen driver"),
                  std::string::npos)
            << line;
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("window", 0), 0u) << line;
        for (const char* window : windows) {
            ASSERT_TRUE(std::getline(lines, line)) << "no row for " << window;
            EXPECT_EQ(line.rfind(window, 0), 0u) << line;
            std::istringstream row(line.substr(strlen(window)));
            int frames = 0;
            double median = 0, passes = 0, cpuPasses = 0, p95 = 0, fps = 0;
            double stages[4] = {-1, -1, -1, -1};
            row >> frames >> median >> passes >> cpuPasses >> p95 >> fps >> stages[0] >>
                stages[1] >> stages[2] >> stages[3];
            // The fragments the stages drew, in letterbox areas: "total = s+o+p+l".
            std::string total, equals, parts;
            row >> total >> equals >> parts;
            double fragments = 0, stageFragments[4] = {-1, -1, -1, -1};
            EXPECT_EQ(std::sscanf((total + " " + parts).c_str(), "%lf %lf+%lf+%lf+%lf",
                                  &fragments, &stageFragments[0], &stageFragments[1],
                                  &stageFragments[2], &stageFragments[3]),
                      5)
                << line;
            EXPECT_EQ(equals, "=") << line;
            // The composite alone covers the letterbox once.
            EXPECT_GE(stageFragments[2], 1.0) << line;
            EXPECT_NEAR(fragments,
                        stageFragments[0] + stageFragments[1] + stageFragments[2] +
                            stageFragments[3],
                        0.25)
                << line;
            // A frame draws several letterbox passes (the warp, the composite, the grain).
            EXPECT_GT(passes, 1.0) << line;
            EXPECT_GT(cpuPasses, 1.0) << line;
            EXPECT_GE(frames, 1) << line;
            for (double stage : stages)
                EXPECT_GE(stage, 0.0) << line;
            // Every window draws a glow.
            EXPECT_GT(stages[2], 0.0) << line;
            EXPECT_GT(median, 0.0) << line;
            EXPECT_GE(p95, median) << line;
            EXPECT_NEAR(fps, 1000.0 / median, 0.1 + fps * 0.01) << line;
        }
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("The stage columns", 0), 0u) << line;
        // The pass line comes after the calls, which are counted in passes of it.
        const size_t passAt = run.out.find("one textured pass over the letterbox: ");
        ASSERT_NE(passAt, std::string::npos) << run.out;
        double pass = 0;
        EXPECT_EQ(std::sscanf(run.out.c_str() + passAt,
                              "one textured pass over the letterbox: %lf ms", &pass),
                  1);
        EXPECT_GT(pass, 0.0);
        // Each call alone: name, calls, median ms, passes, p95 ms, fragments; the most time in
        // all first.
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("each call alone", 0), 0u) << line;
        std::getline(lines, line);
        EXPECT_EQ(line.rfind("  call ", 0), 0u) << line;
        std::map<std::string, std::pair<int, double>> calls;  // calls and fragments
        while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
            std::istringstream row(line);
            std::string name;
            int count = 0;
            double median = -1, passes = -1, p95 = -1, fragments = -1;
            row >> name >> count >> median >> passes >> p95 >> fragments;
            EXPECT_GE(count, 1) << line;
            EXPECT_GE(p95, median) << line;
            // Passes are printed to a tenth, the median and the pass to a hundredth of a
            // millisecond: on a fast machine a pass of 0.27 ms is itself up to 2 % off.
            EXPECT_NEAR(median / pass, passes, 0.06 + 0.01 * passes + (0.005 + 0.005 * passes) / pass)
                << line;
            calls[name] = {count, fragments};
        }
        EXPECT_EQ(line.rfind("one textured pass over the letterbox: ", 0), 0u) << line;
        // One composite a frame, which fills the letterbox exactly once. Where the driver runs
        // shaders it lays the late layers and the grain in that pass; its sum of the deeper
        // levels at level 1's size adds 256 x 128 pixels, a seventh of the 640 x 360
        // letterbox, and the late stage's screen layers, laid as one at that size, as much
        // again (the median frame has them). Else one grain a frame fills the letterbox at most
        // once (its alpha test drops what it would not change).
        ASSERT_TRUE(calls.count("zintGlowComposite")) << run.out;
        const double composite = calls["zintGlowComposite"].second;
        if (calls.count("grainOverlay")) {
            EXPECT_EQ(calls["zintGlowComposite"].first, calls["grainOverlay"].first);
            EXPECT_NEAR(composite, 1.0, 0.01);
            EXPECT_GT(calls["grainOverlay"].second, 0.5);
            EXPECT_LE(calls["grainOverlay"].second, 1.0);
        } else {
            EXPECT_NEAR(composite, 1.0 + 2.0 * 256.0 * 128.0 / (640.0 * 360.0), 0.01);
        }
        std::getline(lines, line);
        double swap = -1;
        EXPECT_EQ(std::sscanf(line.c_str(), "the buffer swap alone: %lf ms", &swap), 1) << line;
        EXPECT_GE(swap, 0.0) << line;
        std::getline(lines, line);
        double startUp = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "start-up to the first scene frame: %lf s", &startUp),
                  1)
            << line;
        EXPECT_GT(startUp, 0.0) << line;
        std::getline(lines, line);
        double worst = 0;
        EXPECT_EQ(std::sscanf(line.c_str(), "worst window: [%*[^)]), %lf passes", &worst), 1)
            << line;
        EXPECT_GT(worst, 1.0) << line;
    }
}

TEST_F(RenderTool, HelpListsEveryOption)
{
    ToolRun run = runTool(work, "--help", false);
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--size", "--fsaa", "--frames", "--out", "--video", "--fps",
                               "--from", "--to", "--jobs", "--lossless", "--part", "--sheet", "--step", "--cols", "--bench", "--trace",
                               "--scene", "--args", "--post", "--reference", "--stopwatch", "sceneZoomRecord",
                               "sceneNameTunnel"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}
