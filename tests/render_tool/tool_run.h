// grobulant-render as its users run it, for every suite of this folder: the real binary, from
// a temporary working directory holding data/, with or without a display.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

struct ToolRun {
    int status; // exit status, -1 when killed or dead of a signal
    std::string out;
    std::string err;
};

// Runs grobulant-render in workDir with args, killed after `seconds`: one stuck on a box it
// should never show ends as a failure instead of a hang. withDisplay: under scripts/with-display
// (its own Xvfb); otherwise with DISPLAY and WAYLAND_DISPLAY removed. env: more NAME=value
// words for the tool's environment, which may end in a command to run the tool under (a
// taskset, by its full path).
ToolRun runTool(const std::string& workDir, const std::string& args, bool withDisplay,
                const std::string& env = "", int seconds = 60);
// Runs a shell command, its standard output back; empty if it failed.
std::string runCommand(const std::string& command);
std::string readFile(const std::string& path);

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Decoded as RGB; empty when the file is missing or not a PNG.
Picture readPng(const std::string& path);

// A fresh temporary working directory whose data/ is this build's generated data, removed
// afterwards.
class RenderTool : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string work;
};
