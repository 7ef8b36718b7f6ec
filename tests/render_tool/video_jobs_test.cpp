// The video drawn in parts by several processes, and a video stopped part way: what a user of
// --jobs and of Ctrl-C gets, checked on the files themselves.
#include "tool_run.h"

#include <unistd.h>

#include <cstdio>
#include <string>

// ffmpeg's checksum of every decoded frame of the file's video, one line each: a lossless
// encode decodes to exactly the frames drawn.
static std::string frameChecksums(const std::string& file)
{
    return runCommand("ffmpeg -v error -i '" + file + "' -map 0:v -f framemd5 -");
}

static int lineCount(const std::string& text, const std::string& start)
{
    int count = 0;
    for (size_t at = 0; (at = text.find("\n" + start, at)) != std::string::npos; at++)
        count++;
    return count;
}

// No pixel of one frame reaches the next (each clears the window first): a frame depends on
// the frames before it only through memory: the generator the grain draws from, moved on every frame, and the particle
// sets the tunnels draw from it on their first call. Both stretches have parts that start
// after a tunnel's first call (4.0 for sceneTunnel, 10.5 for sceneNameTunnel): a part that
// skipped the call, or that left the generator where its process started it, draws other
// particles or other grain.
TEST_F(RenderTool, PartsOfJobsDrawEveryFrameAsOneProcessDoes)
{
    for (const char* stretch : {"--from 3.9 --to 4.5 --fps 15", "--from 10.4 --to 10.8 --fps 20"}) {
        std::string common = std::string("--lossless ") + stretch + " --video ";
        ToolRun whole = runTool(work, common + "whole.mkv --jobs 1", false, "", 120);
        ASSERT_EQ(whole.status, 0) << stretch << "\n" << whole.err;
        ToolRun parts = runTool(work, common + "parts.mkv --jobs 3", false, "", 120);
        ASSERT_EQ(parts.status, 0) << stretch << "\n" << parts.err;
        std::string one = frameChecksums(work + "/whole.mkv");
        std::string three = frameChecksums(work + "/parts.mkv");
        // 0.6 patterns at 15 fps and 0.4 at 20 fps: 63 and 56 frames, three parts of each.
        EXPECT_GE(lineCount(one, "0,"), 56) << stretch;
        EXPECT_EQ(one, three) << stretch;
        EXPECT_EQ(runCommand("ffprobe -v error -select_streams a:0 -show_entries "
                             "stream=codec_name -of csv=p=0 '" + work + "/parts.mkv'"),
                  "flac\n")
            << stretch;
    }
}

// Where the process has more than two processors the frames reach ffmpeg by way of a copy
// the driver turns over, read a frame late; on two they are read as they stand. Both ways
// give the same frames, the same way up, none lost or doubled at the end (on a machine of
// two processors both runs take the second way).
TEST_F(RenderTool, VideoOnTwoProcessorsHasTheFramesOfAllProcessors)
{
    const std::string common = "--lossless --from 20 --to 20.15 --fps 30 --jobs 1 --video ";
    ToolRun all = runTool(work, common + "all.mkv", false, "", 120);
    ASSERT_EQ(all.status, 0) << all.err;
    ToolRun two = runTool(work, common + "two.mkv", false, "/usr/bin/taskset -c 0,1", 120);
    ASSERT_EQ(two.status, 0) << two.err;
    const std::string frames = frameChecksums(work + "/all.mkv");
    EXPECT_EQ(lineCount(frames, "0,"), 31); // 0.15 patterns at 30 fps
    EXPECT_EQ(frames, frameChecksums(work + "/two.mkv"));
}

// Ctrl-C reaches the whole foreground process group (the tool, its parts and every ffmpeg);
// `kill` only the process it names. Either way the run says how far it got, exits 130, and
// neither the video's name nor its unfinished name is left holding a shorter video: a file of
// that name from before stays as it was.
TEST_F(RenderTool, StoppedVideoSaysSoAndKeepsNothing)
{
    struct Case {
        const char* jobs;
        const char* whom; // what kill is given: the tool's process, or its group
    } cases[] = {{"1", "$pid"}, {"3", "$pid"}, {"3", "-- -$pid"}};
    // bash: its kill takes a process group.
    auto runBash = [this](const std::string& script) {
        FILE* file = fopen((work + "/stop.sh").c_str(), "w");
        fputs(script.c_str(), file);
        fclose(file);
        return runCommand("bash '" + work + "/stop.sh'");
    };
    for (const Case& c : cases) {
        std::string what = std::string("--jobs ") + c.jobs + ", kill " + c.whom;
        ASSERT_EQ(runCommand("cd '" + work + "' && echo before > v.mp4 && echo ok"), "ok\n");
        // In a session of its own, so its group holds only it and what it starts. A stop
        // during start-up takes effect once start-up is done; four seconds in, the frames (and
        // with --jobs the parts) are being drawn on any machine this suite runs on.
        std::string command = "cd '" + work + "' || exit 1; env -u DISPLAY -u WAYLAND_DISPLAY setsid "
                              GROBULANT_BUILD_DIR "/grobulant-render --video v.mp4 --fps 30 "
                              "--from 0 --to 6 --jobs " + std::string(c.jobs) +
                              " 2>err.txt & pid=$!; sleep 4; kill -INT " + c.whom +
                              "; wait $pid; echo $?";
        std::string status = runBash(command);
        std::string err = readFile(work + "/err.txt");
        EXPECT_EQ(status, "130\n") << what << "\n" << err;
        EXPECT_NE(err.find("the video was cut short, so nothing was written to v.mp4"),
                  std::string::npos)
            << what << "\n" << err;
        EXPECT_NE(err.find("stopped after "), std::string::npos) << what << "\n" << err;
        EXPECT_EQ(readFile(work + "/v.mp4"), "before\n") << what;
        EXPECT_NE(access((work + "/v.unfinished.mp4").c_str(), F_OK), 0) << what;
    }
}
