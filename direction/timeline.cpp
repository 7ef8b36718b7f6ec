// The timeline director. Until the scenes exist a frame reads the clock, refreshes the
// spectrum bands and shows black.
#include "direction/timeline.h"

#include "sound/music.h"

#include <GL/gl.h>

void demoTimeline()
{
    // Read even though nothing draws with it yet: while paused, reading the clock is what
    // holds the stream at the frozen time.
    zintMusicTime();
    zintMusicAnalyse();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}
