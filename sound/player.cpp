// The player's front: error state, the choice of output, the stream record with its decoder
// reading from memory, and the spectrum of what the output says is being heard. The outputs
// themselves live in player_device.cpp and player_offline.cpp.
#include "sound/player_fft.h"
#include "sound/player_outputs.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>
#include <new>

static const int spectrumWindow = 2 * PLAYER_SPECTRUM_BINS;
static_assert(spectrumWindow == PLAYER_FFT_SIZE, "one transform block is the spectrum's window");
// A full-scale sine reads 1.25 in its own bin: a Hann window halves a sine's amplitude
// (|X| = N/4 for amplitude 1), and 5/N rather than 4/N puts loud bass, whose energy spreads
// over two or three bins, at 2..3 summed over the lowest sixteen bins.
static const float spectrumScale = 5.0f / spectrumWindow;

int playerRate;
static int playerInitialised;
static int playerError;
static int playerOutputChoice = PLAYER_OUTPUT_DEVICE;
static const PlayerOutputFunctions* playerOutput;
static PlayerStream* playerStream; // the one open stream
// The one channel it plays on.
static const int playerChannel = 0;

static float spectrumBins[PLAYER_SPECTRUM_BINS];
static float spectrumBlock[spectrumWindow];
static float hannWindow[spectrumWindow];

// FFTW where the system has it; our own FFT where it has no build (Windows).
#ifdef GROBULANT_PORTABLE_DECODERS
const PlayerFftFunctions* playerFft = &playerOwnFft;
#else
const PlayerFftFunctions* playerFft = &playerFftw;
#endif
static const PlayerFftFunctions* openedFft; // the one opened by zintPlayerInit

// ---- the stream length ---------------------------------------------------------------------

double playerStreamMs(const PlayerStream* stream)
{
    return stream->totalFrames * 1000.0 / playerRate;
}

// ---- library ----------------------------------------------------------------------------------

// Records the outcome of a call; returns `ok` so callers can return it directly.
static int report(int ok, int error)
{
    playerError = error;
    return ok;
}

static PlayerStream* refuseStream(int error)
{
    playerError = error;
    return nullptr;
}

int zintPlayerSetOutput(int output)
{
    if (playerInitialised)
        return report(0, PLAYER_ERR_ALREADY_INITIALISED);
    if (output != PLAYER_OUTPUT_DEVICE && output != PLAYER_OUTPUT_OFFLINE)
        return report(0, PLAYER_ERR_INVALID_PARAM);
    playerOutputChoice = output;
    return report(1, PLAYER_ERR_NONE);
}

int zintPlayerInit(int rate)
{
    if (playerInitialised)
        return report(0, PLAYER_ERR_ALREADY_INITIALISED);
    if (rate <= 0)
        return report(0, PLAYER_ERR_INVALID_PARAM);
    playerOutput =
        playerOutputChoice == PLAYER_OUTPUT_OFFLINE ? &playerOfflineOutput : &playerDeviceOutput;
    if (!playerOutput->open(rate))
        return report(0, PLAYER_ERR_INIT);
    openedFft = playerFft;
    if (!openedFft->open()) {
        playerOutput->close();
        return report(0, PLAYER_ERR_MEMORY);
    }
    playerRate = rate;
    for (int i = 0; i < spectrumWindow; i++)
        hannWindow[i] = (float)(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / spectrumWindow));
    std::fill(spectrumBins, spectrumBins + PLAYER_SPECTRUM_BINS, 0.0f);
    playerInitialised = 1;
    return report(1, PLAYER_ERR_NONE);
}

int zintPlayerGetError()
{
    return playerError;
}

void zintPlayerClose()
{
    if (!playerInitialised)
        return;
    if (playerStream)
        zintPlayerStreamClose(playerStream);
    playerOutput->close();
    openedFft->close();
    playerInitialised = 0;
}

// ---- the stream ---------------------------------------------------------------------------

PlayerStream* zintPlayerStreamOpen(const void* data, int64_t length, int loop)
{
    if (!playerInitialised)
        return refuseStream(PLAYER_ERR_UNINITIALISED);
    if (playerStream)
        return refuseStream(PLAYER_ERR_CHANNEL_ALLOC);
    if (!data || length < 0)
        return refuseStream(PLAYER_ERR_INVALID_PARAM);
    PlayerStream* s = new (std::nothrow) PlayerStream{};
    if (!s)
        return refuseStream(PLAYER_ERR_MEMORY);
    s->data = (const unsigned char*)data;
    s->length = length;
    s->loop = loop;
    // Every link at any rate is resampled to the mixing rate; only a link the converter
    // cannot take at all (no channels, an absurd rate) refuses the stream.
    const int error = playerOpenDecoding(s);
    if (error != PLAYER_ERR_NONE) {
        delete s;
        return refuseStream(error);
    }
    playerSeekFrame(s, 0);
    playerStream = s;
    playerError = PLAYER_ERR_NONE;
    return s;
}

void zintPlayerStreamSetEndCallback(PlayerStream* stream, PlayerStreamCallback callback,
                                    void* userData)
{
    stream->endCallback = callback;
    stream->endUserData = userData;
}

int zintPlayerStreamPlay(PlayerStream* stream, int paused)
{
    if (!stream || stream != playerStream || stream->playing) {
        playerError =
            stream && stream->playing ? PLAYER_ERR_CHANNEL_ALLOC : PLAYER_ERR_INVALID_PARAM;
        return -1;
    }
    stream->playing = 1;
    playerOutput->attach(stream);
    if (!paused)
        playerOutput->setPaused(0);
    playerError = PLAYER_ERR_NONE;
    return playerChannel;
}

void zintPlayerSetPaused(int channel, int paused)
{
    if (channel != playerChannel || !playerStream || !playerStream->playing) {
        report(0, PLAYER_ERR_INVALID_PARAM);
        return;
    }
    playerOutput->setPaused(paused);
    report(1, PLAYER_ERR_NONE);
}

double zintPlayerStreamGetTime(PlayerStream* stream)
{
    if (!stream)
        return 0.0;
    return stream->playing ? playerOutput->position() : stream->startMs;
}

void zintPlayerStreamSetTime(PlayerStream* stream, int milliseconds)
{
    if (!stream)
        return;
    double ms = std::clamp((double)milliseconds, 0.0, playerStreamMs(stream));
    if (stream->playing)
        playerOutput->seek(ms);
    else
        stream->startMs = ms;
}

void zintPlayerStreamClose(PlayerStream* stream)
{
    if (!stream || stream != playerStream)
        return;
    if (stream->playing)
        playerOutput->detach();
    playerCloseDecoding(stream);
    delete stream;
    playerStream = nullptr;
}

// ---- analysis ------------------------------------------------------------------------------

const float* zintPlayerGetSpectrum()
{
    if (!playerInitialised || !playerStream || !playerStream->playing) {
        std::fill(spectrumBins, spectrumBins + PLAYER_SPECTRUM_BINS, 0.0f);
        return spectrumBins;
    }
    playerOutput->window(spectrumBlock, spectrumWindow);
    for (int i = 0; i < spectrumWindow; i++)
        spectrumBlock[i] *= hannWindow[i];
    openedFft->magnitudes(spectrumBlock, spectrumBins);
    for (int k = 0; k < PLAYER_SPECTRUM_BINS; k++)
        spectrumBins[k] *= spectrumScale;
    return spectrumBins;
}
