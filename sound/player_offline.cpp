// The offline output: no device and no audio thread. The position is exactly what the caller
// last set, and what is "heard" there is decoded on demand, so a frame rendered offline at a
// given time sees the same spectrum as it would live.
#include "sound/player_outputs.h"

#include <algorithm>

static PlayerStream* offlineStream;
static double offlineMs;
// Stereo frames for one spectrum window.
static float offlineDecoded[2 * 2 * PLAYER_SPECTRUM_BINS];

static int offlineOpen(int rate)
{
    return 1;
}

static void offlineClose() {}

static void offlineAttach(PlayerStream* stream)
{
    offlineStream = stream;
    offlineMs = stream->startMs;
}

static void offlineDetach()
{
    offlineStream = nullptr;
}

static void offlineSetPaused(int paused) {}

static double offlinePosition()
{
    return offlineMs;
}

static void offlineSeek(double ms)
{
    offlineMs = ms;
}

// The `frames` frames before the position; zeros before the start and past the end.
static void offlineWindow(float* mono, int frames)
{
    int64_t end = (int64_t)(offlineMs * playerRate / 1000.0);
    int64_t first = std::max<int64_t>(0, end - frames);
    int lead = (int)(first - (end - frames));
    std::fill(mono, mono + lead, 0.0f);
    // A decoder that cannot be placed there (a damaged file) gives silence.
    int64_t n = playerSeekFrame(offlineStream, first) < 0
                    ? 0
                    : playerDecode(offlineStream, offlineDecoded, end - first);
    for (int64_t i = 0; i < end - first; i++)
        mono[lead + i] = i < n ? 0.5f * (offlineDecoded[2 * i] + offlineDecoded[2 * i + 1]) : 0.0f;
}

const PlayerOutputFunctions playerOfflineOutput = {
    offlineOpen,      offlineClose,    offlineAttach, offlineDetach,
    offlineSetPaused, offlinePosition, offlineSeek,   offlineWindow,
};
