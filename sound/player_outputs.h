// Inside the player: the stream record and its decoder (player.cpp), and the interface each
// output offers (player_device.cpp, player_offline.cpp). Nothing outside sound/player* uses it.
#pragma once
#include "sound/player.h"

#include <vorbis/vorbisfile.h>

struct PlayerStream {
    const unsigned char* data;
    long length;
    long readOffset; // the decoder's read position in `data`
    OggVorbis_File file;
    int channels;
    long totalFrames;
    int loop;
    double startMs; // where playback starts; set by a seek before play
    int playing;
    PlayerStreamCallback endCallback;
    void* endUserData;
};

extern int playerRate;

// Decodes up to `frames` stereo frames (interleaved) from the decoder's position; fewer only
// at the end of the stream.
long playerDecode(PlayerStream* stream, float* stereo, long frames);
// Puts the decoder at `frame` (clamped to the stream).
void playerSeekFrame(PlayerStream* stream, long frame);
// Length of the stream in milliseconds.
double playerStreamMs(const PlayerStream* stream);

// One output. Positions are stream milliseconds, fractional; `window` gives the last `frames`
// frames heard as a mono mix (zeros before the start).
struct PlayerOutputFunctions {
    int (*open)(int rate);
    void (*close)();
    // Starts `stream` at its startMs, paused.
    void (*attach)(PlayerStream* stream);
    void (*detach)();
    void (*setPaused)(int paused);
    double (*position)();
    void (*seek)(double milliseconds);
    void (*window)(float* mono, int frames);
};

extern const PlayerOutputFunctions playerDeviceOutput;
extern const PlayerOutputFunctions playerOfflineOutput;
