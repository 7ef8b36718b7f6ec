// Lines rather than a carriage-return counter, so a log of the run reads as well as a
// terminal does.
#include "progress.h"

#include "sound/player.h"

#include <cstdio>

// A run shorter than this says nothing.
static const double quietSeconds = 3.0;

void renderProgressStart(RenderProgress* progress, const char* what, int total)
{
    *progress = RenderProgress{what, total, 0, zintPlayerSeconds(), 0.0};
}

void renderProgressStep(RenderProgress* progress)
{
    renderProgressSet(progress, progress->done + 1);
}

void renderProgressSet(RenderProgress* progress, int done)
{
    // Stored ahead of the early return, so calls that print nothing still count towards the
    // closing line.
    progress->done = done;
    double now = zintPlayerSeconds();
    double elapsed = now - progress->start;
    // With no frame done the rate would be 0 and the time left a division by it; the last frame is
    // left to the closing line.
    if (elapsed < quietSeconds || now - progress->lastPrint < 1.0 || progress->done == 0 ||
        progress->done >= progress->total)
        return;
    progress->lastPrint = now;
    double fps = progress->done / elapsed;
    // Rounded to the nearest second: 100 of 1000 frames in 8 s is 12.5 fps, so 900 left take 72 s,
    // shown as 1:12.
    int left = int((progress->total - progress->done) / fps + 0.5);
    fprintf(stderr, "grobulant-render: %s %d/%d frames, %.1f fps, %d:%02d left\n", progress->what,
            progress->done, progress->total, fps, left / 60, left % 60);
}

void renderProgressEnd(const RenderProgress* progress)
{
    // Still 0 when no line was printed, so a short run ends silently too.
    if (progress->lastPrint == 0.0)
        return;
    double elapsed = zintPlayerSeconds() - progress->start;
    fprintf(stderr, "grobulant-render: %s %d frames in %.1f s, %.1f fps\n", progress->what,
            progress->done, elapsed, progress->done / elapsed);
}
