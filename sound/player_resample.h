// The converter that brings a link to the mixing rate: SDL's audio stream where the player runs
// on SDL (Linux), our own windowed-sinc resampler where it does not (Windows). Stereo float
// frames in, stereo float frames out. Nothing outside sound/player* uses this header.
#pragma once

// A converter's own state.
struct PlayerResampler;

struct PlayerResamplerFunctions {
    // A converter from `from` Hz to `to` Hz; null if it cannot convert between them.
    PlayerResampler* (*create)(int from, int to);
    void (*destroy)(PlayerResampler* r);
    // Takes `frames` frames; false if it cannot.
    bool (*put)(PlayerResampler* r, const float* stereo, int frames);
    // No more input: what it holds back for its filter comes out now, at least the input's
    // length at the new rate in all (the caller cuts each link to its exact length).
    void (*flush)(PlayerResampler* r);
    // Up to `frames` converted frames; how many it gave.
    int (*get)(PlayerResampler* r, float* stereo, int frames);
};

extern const PlayerResamplerFunctions playerSdlResampler; // not in a portable build
extern const PlayerResamplerFunctions playerOwnResampler;
// The converter new streams use; the tests set it to compare the two.
extern const PlayerResamplerFunctions* playerResampler;
