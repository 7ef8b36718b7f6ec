// Building blocks of the synthesizer: the sample clock of the tempo grid, stereo buses,
// a seeded noise generator, band-limited oscillators, envelopes and a state-variable filter.
// Everything is deterministic: no global random state, no time. The functions called once per
// frame are defined here, so the instrument loops inline them.
#pragma once

#include <cstdint>
#include <vector>

const int sampleRate = 44100;
// 138 beats per minute, four sixteenths per beat.
const double framesPerStep = sampleRate * 60.0 / 138.0 / 4.0;
const double pi = 3.14159265358979323846;

// The frame at which sixteenth `step` starts, counted from frame 0; rounded once from the exact
// product, so the grid never drifts.
long frameOfStep(double step);

// A stereo buffer of the whole piece.
struct Track {
    std::vector<float> left, right;
};

void trackInit(Track* track, long frames);

// The mixing desk's sums: the dry mix, the two effect sends and the side-chain gain (one value
// per frame, 1 when no kick is pushing the music down).
struct Desk {
    Track dry, reverb, echo;
    std::vector<float> duck;
};

// One channel of the desk. Every sound played into it passes the channel's fader, side-chain
// and sends on the way in, so the parts never need buffers of their own.
struct Bus {
    Desk* desk;
    float gain;   // fader
    float duck;   // how much of the side-chain dip applies (0 none .. 1 all)
    float reverb; // send levels
    float echo;
};

// Adds one stereo frame at i; frames outside the piece are ignored, so sounds may run past the end.
inline void busAdd(Bus* bus, long i, float left, float right)
{
    Desk* d = bus->desk;
    if (i < 0 || i >= (long)d->duck.size())
        return;
    float g = bus->gain * (1.0f - bus->duck * (1.0f - d->duck[i]));
    left *= g;
    right *= g;
    d->dry.left[i] += left;
    d->dry.right[i] += right;
    if (bus->reverb > 0.0f) {
        d->reverb.left[i] += left * bus->reverb;
        d->reverb.right[i] += right * bus->reverb;
    }
    if (bus->echo > 0.0f) {
        d->echo.left[i] += left * bus->echo;
        d->echo.right[i] += right * bus->echo;
    }
}

// Xorshift generator; each sound seeds its own so the result does not depend on call order.
struct Noise {
    uint32_t state;
};

Noise noiseSeed(uint32_t seed);
// Uniform in [-1, 1).
float noiseNext(Noise* n);

float noteHz(float note);
// Gains of an equal-power pan position in [-1, 1].
void panGains(float pan, float* left, float* right);

// The polyBLEP residual that removes the step's aliasing around a discontinuity at phase 0.
inline float blep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

// Band-limited sawtooth and pulse (polyBLEP); phase in [0, 1), inc = hz / sampleRate.
inline float oscSaw(float* phase, float inc)
{
    float t = *phase;
    float y = 2.0f * t - 1.0f - blep(t, inc);
    t += inc;
    if (t >= 1.0f)
        t -= 1.0f;
    *phase = t;
    return y;
}

inline float oscPulse(float* phase, float inc, float width)
{
    float t = *phase;
    float u = t + width;
    if (u >= 1.0f)
        u -= 1.0f;
    float y = (2.0f * t - blep(t, inc)) - (2.0f * u - blep(u, inc));
    t += inc;
    if (t >= 1.0f)
        t -= 1.0f;
    *phase = t;
    return y + 2.0f * width - 1.0f;
}

// Attack (linear), exponential decay towards sustain, linear release after the gate.
// Times in seconds; decay is the time constant.
struct Envelope {
    float attack, decay, sustain, release;
};

// Fills out[0 .. n) for a note held for `gate` frames; n should be gate + release frames.
void envelopeFill(float* out, long n, long gate, const Envelope& e);
// Frames a note with this envelope sounds when held for `gate` frames.
long envelopeLength(long gate, const Envelope& e);

// Topology-preserving state-variable filter (stable under fast cutoff changes).
struct Svf {
    float a1, a2, a3, k;
    float ic1, ic2;
};

struct SvfOut {
    float low, band, high;
};

void svfTune(Svf* f, float hz, float q);

inline SvfOut svfRun(Svf* f, float x)
{
    float v3 = x - f->ic2;
    float v1 = f->a1 * f->ic1 + f->a2 * v3;
    float v2 = f->ic2 + f->a2 * f->ic1 + f->a3 * v3;
    f->ic1 = 2.0f * v1 - f->ic1;
    f->ic2 = 2.0f * v2 - f->ic2;
    return SvfOut{v2, v1, x - f->k * v1 - v2};
}
