// The spectrum's transform through FFTW (Linux): a real-to-complex plan made once.
#include "sound/player_fft.h"

#include <fftw3.h>

#include <cmath>

static float* fftInput;
static fftwf_complex* fftOutput;
static fftwf_plan fftPlan;

static bool fftwOpen()
{
    fftInput = fftwf_alloc_real(PLAYER_FFT_SIZE);
    fftOutput = fftwf_alloc_complex(PLAYER_FFT_SIZE / 2 + 1);
    // FFTW_ESTIMATE: no timing runs at start-up, and the same plan on every machine.
    fftPlan = fftInput && fftOutput ? fftwf_plan_dft_r2c_1d(PLAYER_FFT_SIZE, fftInput, fftOutput,
                                                            FFTW_ESTIMATE)
                                    : nullptr;
    return fftPlan != nullptr;
}

static void fftwClose()
{
    if (fftPlan)
        fftwf_destroy_plan(fftPlan);
    fftwf_free(fftInput);
    fftwf_free(fftOutput);
    fftPlan = nullptr;
    fftInput = nullptr;
    fftOutput = nullptr;
}

static void fftwMagnitudes(const float* block, float* bins)
{
    for (int i = 0; i < PLAYER_FFT_SIZE; i++)
        fftInput[i] = block[i];
    fftwf_execute(fftPlan);
    for (int k = 0; k < PLAYER_FFT_SIZE / 2; k++)
        bins[k] = std::hypot(fftOutput[k][0], fftOutput[k][1]);
}

const PlayerFftFunctions playerFftw = {fftwOpen, fftwClose, fftwMagnitudes};
