// The soundtrack of data/ as the production plays it: its length and its samples, decoded
// through the player (stereo, at its mixing rate of 44100 Hz).
#pragma once
#include <cstdint>
#include <vector>

// Frames per second of the samples.
constexpr int RENDER_AUDIO_RATE = 44100;

// Length of the soundtrack in seconds, also before start-up; fatal naming the file when it
// cannot be read.
double renderSoundtrackSeconds();
// `frames` stereo frames from frame `first` on, interleaved, silence past the end; after
// start-up.
void renderSoundtrackSamples(int64_t first, int64_t frames, std::vector<float>* stereo);
