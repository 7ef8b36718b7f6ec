// Our own link converter, for systems without SDL (Windows): a windowed-sinc resampler.
// Output frame n lies at input time n * from / to, kept as an exact fraction, so a link of
// any length comes out at exactly its length at the new rate with no drift and no delay: the
// filter is centred on that time, and reads silence before the link's first frame and after
// its last once flushed. At equal rates the frames pass through untouched.
#include "sound/player_resample.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <new>
#include <numeric>
#include <vector>

// Zero crossings of the sinc on each side: the narrower the transition band, the more taps a
// frame costs (from 48 kHz, 2 x 39 taps a channel: about 7 million products a second).
static const int zeroCrossings = 32;
// The kernel's cutoff, as a share of the lower of the two Nyquist rates: the transition band
// (about 3.5 kHz wide at these rates) then ends below the output's Nyquist rate, so nothing
// above it folds back, and the band is flat to about 18 kHz at 44.1 kHz.
static const double passband = 0.9;
// Kernel values per input frame in the table; between them it is interpolated linearly.
static const int tableSteps = 256;

struct PlayerResampler {
    int64_t from, to; // the rates divided by their greatest common divisor
    double cutoff;    // of the kernel, in cycles per input frame x 2 (1 = the input's Nyquist)
    double halfWidth; // of the kernel, in input frames
    std::vector<float> kernel; // at x = i / tableSteps input frames from the centre
    std::vector<float> input;  // stereo frames from inputStart on
    int64_t inputStart, inputEnd;
    int64_t produced; // frames given out
    bool flushed;
};

static double sinc(double x)
{
    return x == 0.0 ? 1.0 : std::sin(std::numbers::pi * x) / (std::numbers::pi * x);
}

// Blackman window over [-1, 1]: side lobes 58 dB down, enough under the noise of a
// lossy-coded link.
static double blackman(double x)
{
    const double pi = std::numbers::pi;
    return 0.42 + 0.5 * std::cos(pi * x) + 0.08 * std::cos(2.0 * pi * x);
}

static PlayerResampler* ownCreate(int from, int to)
{
    if (from <= 0 || to <= 0)
        return nullptr;
    PlayerResampler* r = new (std::nothrow) PlayerResampler{};
    if (!r)
        return nullptr;
    const int64_t divisor = std::gcd(from, to);
    r->from = from / divisor;
    r->to = to / divisor;
    r->cutoff = passband * std::min(1.0, (double)to / from);
    r->halfWidth = zeroCrossings / r->cutoff;
    const int size = (int)std::ceil(r->halfWidth * tableSteps) + 2;
    r->kernel.resize(size);
    for (int i = 0; i < size; i++) {
        const double x = (double)i / tableSteps;
        r->kernel[i] = x >= r->halfWidth
                           ? 0.0f
                           : (float)(r->cutoff * sinc(r->cutoff * x) * blackman(x / r->halfWidth));
    }
    return r;
}

static void ownDestroy(PlayerResampler* r)
{
    delete r;
}

static bool ownPut(PlayerResampler* r, const float* stereo, int frames)
{
    if (r->flushed || frames < 0)
        return false;
    r->input.insert(r->input.end(), stereo, stereo + 2 * frames);
    r->inputEnd += frames;
    return true;
}

static void ownFlush(PlayerResampler* r)
{
    r->flushed = true;
}

static float kernelAt(const PlayerResampler* r, double x)
{
    const double at = std::fabs(x) * tableSteps;
    const int i = (int)at;
    if (i + 1 >= (int)r->kernel.size())
        return 0.0f;
    const float f = (float)(at - i);
    return r->kernel[i] + (r->kernel[i + 1] - r->kernel[i]) * f;
}

static int ownGet(PlayerResampler* r, float* stereo, int frames)
{
    const int64_t reach = (int64_t)std::ceil(r->halfWidth);
    int done = 0;
    for (; done < frames; done++) {
        const int64_t n = r->produced;
        const int64_t base = n * r->from / r->to;
        const double fraction = (double)(n * r->from % r->to) / r->to;
        // Output stops at the input's end; before the flush, also where the filter would
        // read frames not yet put.
        if (r->flushed ? base >= r->inputEnd : base + reach >= r->inputEnd)
            break;
        float* out = stereo + 2 * done;
        // Only the taps on frames that were put count: outside them lies silence.
        const int64_t first = std::max(base - reach + 1, r->inputStart);
        const int64_t last = std::min(base + reach, r->inputEnd - 1);
        const float* f = r->input.data() + 2 * (first - r->inputStart);
        if (r->from == r->to) {
            out[0] = f[2 * (base - first)];
            out[1] = f[2 * (base - first) + 1];
        } else {
            float left = 0.0f, right = 0.0f;
            double x = (double)(base - first) + fraction; // from the first tap to the centre
            for (int64_t k = first; k <= last; k++, x -= 1.0, f += 2) {
                const float w = kernelAt(r, x);
                left += w * f[0];
                right += w * f[1];
            }
            out[0] = left;
            out[1] = right;
        }
        r->produced++;
    }
    // Frames no later output reaches are dropped, a block at a time.
    const int64_t needed = r->produced * r->from / r->to - reach;
    if (needed - r->inputStart > 4096) {
        r->input.erase(r->input.begin(), r->input.begin() + 2 * (needed - r->inputStart));
        r->inputStart = needed;
    }
    return done;
}

const PlayerResamplerFunctions playerOwnResampler = {ownCreate, ownDestroy, ownPut, ownFlush,
                                                     ownGet};
