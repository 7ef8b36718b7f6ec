// The setup choices: filled by the setup dialog, read by the window, the capture targets,
// the soundtrack and every viewport.
#pragma once

struct Settings {
    int fullscreen = 1;
    int screenWidth = 640;
    int screenHeight = 480;
    int captureWidth = 512;
    int captureHeight = 256;
    int captureTexWidth = 0;
    int captureTexHeight = 0;
    int vsync = 0;
    int loopMusic = 0;
    int fsaa = 0;
};

extern Settings settings;
