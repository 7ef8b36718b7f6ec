// The transform under the player's spectrum: the magnitudes of the discrete Fourier transform
// of a block of real samples. FFTW where the system has a build of it (Linux), our own FFT
// where it has none (Windows). Nothing outside sound/player* uses this header.
#pragma once

// Samples per block: the spectrum's window, twice its bins.
constexpr int PLAYER_FFT_SIZE = 1024;

struct PlayerFftFunctions {
    // Prepares the transform; false if it cannot.
    bool (*open)();
    void (*close)();
    // |X_k| for k = 0 .. PLAYER_FFT_SIZE / 2 - 1 of the PLAYER_FFT_SIZE samples in `block`,
    // unscaled (a constant c gives c * PLAYER_FFT_SIZE in bin 0).
    void (*magnitudes)(const float* block, float* bins);
};

extern const PlayerFftFunctions playerFftw; // not in a portable build
extern const PlayerFftFunctions playerOwnFft;
// The transform the spectrum uses; the tests set it (between streams) to compare the two.
extern const PlayerFftFunctions* playerFft;
