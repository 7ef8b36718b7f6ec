// Inside the player: the stream record and its decoder (player.cpp), and the interface each
// output offers (player_device.cpp, player_offline.cpp). Nothing outside sound/player* uses it.
#pragma once
#include "sound/player.h"
#include "sound/player_resample.h"
#include "sound/player_vorbis.h"

#include <cstdint>

// One link of a chained stream, in the decoder's frames (at the link's own rate) and in frames
// at the mixing rate.
struct PlayerLink {
    int64_t pcmStart, pcmLength;
    int64_t mixStart, mixLength;
    int rate, channels;
};

struct PlayerStream {
    const unsigned char* data;
    int64_t length;
    const PlayerVorbisFunctions* vorbis; // playerVorbis when the stream was opened
    PlayerVorbis* decoder;
    PlayerLink* links;
    int linkCount;
    int64_t totalFrames; // at the mixing rate
    // Decoding: each link goes through a converter of its own to stereo at the mixing rate.
    // At a change of link the old converter is flushed and drained before the new one is read.
    const PlayerResamplerFunctions* resampler; // playerResampler when the stream was opened
    int decodedLink;           // link of `converter`, -1 before the first read
    PlayerResampler* converter;
    PlayerResampler* draining; // the previous link's converter, until it is empty
    // Frames each converter may still give: exactly what is left of its link at the mixing
    // rate, so that the links' lengths add up whatever the resampler's filter holds back.
    int64_t converterLeft, drainingLeft;
    int decoderDone;           // the decoder reached the end, or failed and cannot go on
    int loop;
    double startMs; // where playback starts; set by a seek before play
    int playing;
    PlayerStreamCallback endCallback;
    void* endUserData;
};

extern int playerRate;

// Opens the decoder on the stream's data and reads its link table: PLAYER_ERR_NONE,
// PLAYER_ERR_FILE_FORMAT when it is not Ogg Vorbis, or PLAYER_ERR_FILE_BAD when a link has a
// rate or channel count that cannot be converted to stereo at the mixing rate (nothing is
// left to free after a failure).
int playerOpenDecoding(PlayerStream* stream);
// Frees the decoder, the link table and the converters.
void playerCloseDecoding(PlayerStream* stream);
// Decodes up to `frames` stereo frames (interleaved) at the mixing rate from the decoder's
// position; fewer only at the end of the stream or where the data is too damaged to go on.
int64_t playerDecode(PlayerStream* stream, float* stereo, int64_t frames);
// Puts the decoder at mixing-rate frame `frame` (clamped to the stream). Returns the frame
// it is really at, or -1 when the decoder cannot be placed (a damaged file): nothing more is
// decoded until a seek succeeds.
int64_t playerSeekFrame(PlayerStream* stream, int64_t frame);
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
