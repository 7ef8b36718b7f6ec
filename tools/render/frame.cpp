// The frame and the clock for every way of rendering.
#include "frame.h"

#include "app/fatal.h"
#include "app/window.h"
#include "direction/timeline.h"
#include "sound/music.h"

#include "platform/gl.h"

#include <cmath>
#include <cstdint>

void renderDrawAt(float t)
{
    zintMusicSeek(t);
    demoTimeline();
}

void renderFinishFrame()
{
    zintSwap();
    zintCheckGLError();
}

void renderReadBack(int width, int height, std::vector<unsigned char>* rgb)
{
    rgb->resize(size_t(width) * size_t(height) * 3);
    GLint packAlignment = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &packAlignment);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
}

double renderSecondsOf(float t)
{
    return double(t) * 16.0 * 60.0 / beatsPerMinute;
}

float renderPatternsAt(double seconds)
{
    double ms = std::round(seconds * 1000.0);
    // What zintMusicTime makes of the player's position...
    float t = float(ms / 60000.0 * beatsPerMinute / 16.0);
    // ...and the float just above it when zintMusicSeek, truncating, would land a
    // millisecond early.
    while (std::trunc(double(t) * 16.0 / beatsPerMinute * 60000.0) < ms)
        t = std::nextafter(t, INFINITY);
    return t;
}
