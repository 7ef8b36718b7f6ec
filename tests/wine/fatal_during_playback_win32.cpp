// check-fatal-during-playback.exe, run by scripts/check-windows from the folder that holds
// data/: a fatal error while the soundtrack plays on the real waveOut device, as a GL error in
// a frame makes one. zintFatal exits without closing the player, so the sound device must be
// closed by the time exit() reaches the objects made before main: their destructors would
// otherwise run while its feeding thread refills them and waveOut reads them.
// Exits 1 with the fatal message on stderr when it is; 3 when the device was still open, 4
// when nothing played (the check would prove nothing).
#include "app/fatal.h"
#include "platform/audio.h"
#include "platform/window.h"
#include "sound/music.h"

#include <cstdio>
#include <cstdlib>

// Registered before the device opens, so it runs after anything the device's own side
// registers at exit, and before the destructors of everything made before main.
static void deviceClosedByNow()
{
    if (!platformAudioDriver())
        return;
    fprintf(stderr, "check-fatal-during-playback: the sound device was still open when exit "
                    "reached the objects made before main\n");
    fflush(stderr);
    _Exit(3);
}

int main()
{
    atexit(deviceClosedByNow);
    platformUnattended = 1;
    zintMusicStart("data/soundtrack.ogg", 138.0f, 0);
    // A few device buffers' worth, so the feeding thread is refilling when the error comes.
    platformSleep(400);
    if (zintMusicTime() <= 0.0f) {
        fprintf(stderr, "check-fatal-during-playback: the clock did not move: nothing played "
                        "(device %s)\n",
                platformAudioDriver() ? platformAudioDriver() : "none");
        return 4;
    }
    zintFatal("GL_INVALID_OPERATION");
}
