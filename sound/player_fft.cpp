// Our own FFT for the spectrum, for systems where FFTW has no build (Windows): an iterative
// radix-2 transform of the real block as a complex one, in double precision with twiddles
// computed once, so it stays well within FFTW's single-precision results. 1024 points take
// about 5000 butterflies; the spectrum asks for one block a frame.
#include "sound/player_fft.h"

#include <cmath>
#include <numbers>
#include <complex>

static const int size = PLAYER_FFT_SIZE;
static const int bits = 10;
static_assert(1 << bits == size, "the block is a power of two");

static std::complex<double> twiddles[size / 2]; // e^(-2 pi i k / size)
static int reversed[size];                      // index with its bits in reverse order

static bool ownOpen()
{
    for (int k = 0; k < size / 2; k++)
        twiddles[k] = std::polar(1.0, -2.0 * std::numbers::pi * k / size);
    for (int i = 0; i < size; i++) {
        int r = 0;
        for (int b = 0; b < bits; b++)
            r |= (i >> b & 1) << (bits - 1 - b);
        reversed[i] = r;
    }
    return true;
}

static void ownClose()
{
}

static void ownMagnitudes(const float* block, float* bins)
{
    std::complex<double> x[size];
    for (int i = 0; i < size; i++)
        x[reversed[i]] = block[i];
    for (int half = 1; half < size; half *= 2) {
        const int stride = size / (2 * half);
        for (int start = 0; start < size; start += 2 * half)
            for (int j = 0; j < half; j++) {
                const std::complex<double> odd = twiddles[j * stride] * x[start + half + j];
                x[start + half + j] = x[start + j] - odd;
                x[start + j] += odd;
            }
    }
    for (int k = 0; k < size / 2; k++)
        bins[k] = (float)std::abs(x[k]);
}

const PlayerFftFunctions playerOwnFft = {ownOpen, ownClose, ownMagnitudes};
