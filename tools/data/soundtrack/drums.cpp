// Drum kit and noise effects.
#include "drums.h"

#include <cmath>

// Ramp length at the start of a hit: short enough to keep the transient, long enough not to click.
static const float attackSeconds = 0.0006f;
// Linear fade over the last frames of every hit, so no tail is cut off mid-wave.
static const float tailSeconds = 0.008f;

// Gain of the ramps at both ends of a hit of n frames.
static float edges(long i, long n)
{
    long a = (long)(attackSeconds * sampleRate) + 1;
    long t = (long)(tailSeconds * sampleRate) + 1;
    float g = 1.0f;
    if (i < a)
        g = (float)i / a;
    if (n - i < t)
        g *= (float)(n - i) / t;
    return g;
}

// The kick's body settles on A1, the key note, so it never rubs against the bass.
static const float kickHz = 55.0f;
// The impact's boom settles on E1, the fifth of the key.
static const float impactHz = 41.2f;

void drumKick(Bus* bus, long at, float velocity, float decay)
{
    long n = (long)(0.42f * sampleRate);
    float phase = 0.0f;
    float drive = 1.8f, norm = 1.0f / std::tanh(drive);
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float hz = kickHz + 150.0f * std::exp(-t / 0.03f) + 500.0f * std::exp(-t / 0.003f);
        phase += hz / sampleRate;
        if (phase >= 1.0f)
            phase -= 1.0f;
        float body = std::sin(2.0f * (float)pi * phase) * std::exp(-t / decay);
        float y = std::tanh(drive * body) * norm * velocity * edges(i, n);
        busAdd(bus, at + i, y, y);
    }
}

void drumClap(Bus* bus, long at, float velocity)
{
    long n = (long)(0.3f * sampleRate);
    Noise noise = noiseSeed((uint32_t)at ^ 0xc1a9u);
    Svf band = {}, low = {};
    svfTune(&band, 1300.0f, 1.4f);
    svfTune(&low, 500.0f, 0.7f);
    // Three quick slaps inside 16 ms read as one clap, then a diffuse tail.
    const float slaps[3] = {0.0f, 0.008f, 0.016f};
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float g = 0.0f;
        for (float s : slaps)
            if (t >= s)
                g = std::exp(-(t - s) / 0.006f);
        g += 0.45f * std::exp(-t / 0.09f);
        float x = noiseNext(&noise) * g;
        float y = svfRun(&band, x).band;
        y -= svfRun(&low, y).low;
        y *= 2.2f * velocity * edges(i, n);
        busAdd(bus, at + i, y, y);
    }
}

void drumSnare(Bus* bus, long at, float velocity)
{
    long n = (long)(0.22f * sampleRate);
    Noise noise = noiseSeed((uint32_t)at ^ 0x5a4eu);
    Svf high = {};
    svfTune(&high, 1800.0f, 0.7f);
    float p1 = 0.0f, p2 = 0.0f;
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        p1 += 185.0f / sampleRate;
        p2 += 330.0f / sampleRate;
        float tone = (std::sin(2.0f * (float)pi * p1) + 0.6f * std::sin(2.0f * (float)pi * p2)) *
                     std::exp(-t / 0.04f);
        float hiss = svfRun(&high, noiseNext(&noise)).high * std::exp(-t / 0.07f);
        float y = (0.5f * tone + 0.8f * hiss) * velocity * edges(i, n);
        busAdd(bus, at + i, y, y);
    }
}

void drumHat(Bus* bus, long at, float velocity, float decay, float pan)
{
    long n = (long)(decay * 5.0f * sampleRate);
    Noise noise = noiseSeed((uint32_t)at ^ 0x4a7u);
    // Kept below the very top of the spectrum: a hat that is all air sounds harsh, not bright.
    Svf high = {}, low = {};
    svfTune(&high, 6000.0f, 0.9f);
    svfTune(&low, 11000.0f, 0.7f);
    float gl, gr;
    panGains(pan, &gl, &gr);
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float x = svfRun(&high, noiseNext(&noise)).high;
        float y = svfRun(&low, x).low * std::exp(-t / decay) * velocity * edges(i, n);
        busAdd(bus, at + i, y * gl, y * gr);
    }
}

void drumCrash(Bus* bus, long at, float velocity)
{
    long n = (long)(1.8f * sampleRate);
    Noise nl = noiseSeed((uint32_t)at ^ 0xc4a5u), nr = noiseSeed((uint32_t)at ^ 0x3a11u);
    Svf hl = {}, hr = {}, ll = {}, lr = {};
    svfTune(&hl, 4000.0f, 0.7f);
    svfTune(&hr, 4000.0f, 0.7f);
    svfTune(&ll, 10000.0f, 0.7f);
    svfTune(&lr, 10000.0f, 0.7f);
    // Inharmonic square partials give the metal; the noise gives the wash.
    const float partials[6] = {587.0f, 845.0f, 1253.0f, 1571.0f, 2093.0f, 2840.0f};
    float phases[6] = {};
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float metal = 0.0f;
        for (int k = 0; k < 6; k++) {
            phases[k] += partials[k] / sampleRate;
            if (phases[k] >= 1.0f)
                phases[k] -= 1.0f;
            metal += phases[k] < 0.5f ? 0.15f : -0.15f;
        }
        float g = std::exp(-t / 0.5f) * velocity * edges(i, n);
        float l = svfRun(&ll, svfRun(&hl, noiseNext(&nl) + metal).high).low * g;
        float r = svfRun(&lr, svfRun(&hr, noiseNext(&nr) + metal).high).low * g;
        busAdd(bus, at + i, l, r);
    }
}

void fxRiser(Bus* bus, long at, long frames, float velocity, float fromHz, float toHz)
{
    Noise nl = noiseSeed((uint32_t)at ^ 0x7153u), nr = noiseSeed((uint32_t)at ^ 0x1e5eu);
    Svf fl = {}, fr = {};
    for (long i = 0; i < frames; i++) {
        float u = (float)i / frames;
        if (i % 32 == 0) {
            float hz = fromHz * std::pow(toHz / fromHz, u);
            svfTune(&fl, hz, 2.5f);
            svfTune(&fr, hz * 1.03f, 2.5f);
        }
        float g = u * u * velocity * edges(i, frames);
        busAdd(bus, at + i, svfRun(&fl, noiseNext(&nl)).band * g, svfRun(&fr, noiseNext(&nr)).band * g);
    }
}

void fxImpact(Bus* bus, long at, float velocity)
{
    long n = (long)(1.6f * sampleRate);
    Noise noise = noiseSeed((uint32_t)at ^ 0xb00u);
    Svf low = {};
    svfTune(&low, 400.0f, 0.7f);
    float phase = 0.0f;
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        phase += (impactHz + 30.0f * std::exp(-t / 0.15f)) / sampleRate;
        float boom = std::sin(2.0f * (float)pi * phase) * std::exp(-t / 0.5f);
        float rumble = svfRun(&low, noiseNext(&noise)).low * std::exp(-t / 0.2f);
        float y = (0.8f * boom + 0.5f * rumble) * velocity * edges(i, n);
        busAdd(bus, at + i, y, y);
    }
}
