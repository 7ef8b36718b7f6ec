// Oscillators, noise, envelopes, filter and the tempo grid shared by every sound.
#include "synth.h"

#include <cmath>

long frameOfStep(double step)
{
    // Step 1 lands on 4793 and step 2 on 9587, not 9586, because the fraction of 4793.48 survives
    // until this rounding.
    return std::lround(step * framesPerStep);
}

void trackInit(Track* track, long frames)
{
    track->left.assign(frames, 0.0f);
    track->right.assign(frames, 0.0f);
}

Noise noiseSeed(uint32_t seed)
{
    // Scramble so that neighbouring seeds (consecutive frames) give unrelated sequences.
    uint32_t s = seed * 2654435761u + 0x9e3779b9u;
    s ^= s >> 16;
    // Xorshift never leaves state 0, so a zero seed would give constant output.
    return Noise{s ? s : 1u};
}

float noiseNext(Noise* n)
{
    uint32_t x = n->state;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    n->state = x;
    return (float)((double)x / 2147483648.0 - 1.0);
}

float noteHz(float note)
{
    return 440.0f * std::exp2((note - 69.0f) / 12.0f);
}

void panGains(float pan, float* left, float* right)
{
    // Maps pan to 0..pi/2; the factor of root two below makes both gains 1 at the centre.
    float a = (pan + 1.0f) * 0.25f * (float)pi;
    *left = std::cos(a) * 1.41421356f;
    *right = std::sin(a) * 1.41421356f;
}

long envelopeLength(long gate, const Envelope& e)
{
    return gate + (long)(e.release * sampleRate) + 1;
}

void envelopeFill(float* out, long n, long gate, const Envelope& e)
{
    // The extra frame keeps the divisor nonzero when the attack is 0.
    long attack = (long)(e.attack * sampleRate) + 1;
    long release = (long)(e.release * sampleRate) + 1;
    float fall = std::exp(-1.0f / (e.decay * sampleRate));
    float level = 0.0f, decayed = 1.0f;
    float releaseFrom = 0.0f;
    for (long i = 0; i < n; i++) {
        if (i < gate) {
            float rise = i < attack ? (float)i / attack : 1.0f;
            if (i >= attack)
                decayed = e.sustain + (decayed - e.sustain) * fall;
            level = rise * decayed;
            // Remembers the last held level, so a gate ending mid-attack releases from there
            // without a jump.
            releaseFrom = level;
        } else {
            long r = i - gate;
            level = r < release ? releaseFrom * (1.0f - (float)r / release) : 0.0f;
        }
        out[i] = level;
    }
}

void svfTune(Svf* f, float hz, float q)
{
    // The tangent below grows without bound towards half the sample rate; this stops at 19845 Hz.
    float limit = 0.45f * sampleRate;
    if (hz > limit)
        hz = limit;
    if (hz < 10.0f)
        hz = 10.0f;
    float g = std::tan((float)pi * hz / sampleRate);
    // Only coefficients change here; ic1 and ic2 keep their values, so a sounding filter can be
    // retuned. q must not be 0.
    f->k = 1.0f / q;
    f->a1 = 1.0f / (1.0f + g * (g + f->k));
    f->a2 = g * f->a1;
    f->a3 = g * f->a2;
}
