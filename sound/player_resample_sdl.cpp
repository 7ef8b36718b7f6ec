// The link converter on SDL's audio stream (Linux), whose resampler is SDL's own.
#include "sound/player_resample.h"

#include <SDL_audio.h>

static PlayerResampler* sdlCreate(int from, int to)
{
    return (PlayerResampler*)SDL_NewAudioStream(AUDIO_F32SYS, 2, from, AUDIO_F32SYS, 2, to);
}

static void sdlDestroy(PlayerResampler* r)
{
    SDL_FreeAudioStream((SDL_AudioStream*)r);
}

static bool sdlPut(PlayerResampler* r, const float* stereo, int frames)
{
    return SDL_AudioStreamPut((SDL_AudioStream*)r, stereo, frames * 2 * (int)sizeof(float)) == 0;
}

// SDL's resampler keeps the last stretch for its filter and its flush does not give all of it
// back, so silence goes in behind it first.
static void sdlFlush(PlayerResampler* r)
{
    static const float silence[2 * 1024] = {};
    SDL_AudioStreamPut((SDL_AudioStream*)r, silence, sizeof silence);
    SDL_AudioStreamFlush((SDL_AudioStream*)r);
}

static int sdlGet(PlayerResampler* r, float* stereo, int frames)
{
    const int frameBytes = 2 * sizeof(float);
    const int got = SDL_AudioStreamGet((SDL_AudioStream*)r, stereo, frames * frameBytes);
    return got > 0 ? got / frameBytes : 0;
}

const PlayerResamplerFunctions playerSdlResampler = {sdlCreate, sdlDestroy, sdlPut, sdlFlush,
                                                     sdlGet};
