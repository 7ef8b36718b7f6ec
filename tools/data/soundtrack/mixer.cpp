// Mixing desk and limiter.
#include "mixer.h"

#include "effects.h"
#include "score.h"

#include <cmath>

// Fader, side-chain and sends of every part.
static const Bus strips[PART_COUNT] = {
    //        gain   duck  reverb echo
    {nullptr, 0.90f, 0.0f, 0.00f, 0.00f}, // kick
    {nullptr, 0.45f, 0.0f, 0.35f, 0.00f}, // snare
    {nullptr, 0.24f, 0.0f, 0.05f, 0.00f}, // hats
    {nullptr, 0.32f, 0.0f, 0.30f, 0.00f}, // fx
    {nullptr, 0.55f, 1.0f, 0.00f, 0.00f}, // bass
    {nullptr, 0.75f, 0.0f, 0.00f, 0.00f}, // thump
    {nullptr, 0.30f, 0.7f, 0.40f, 0.00f}, // pad
    {nullptr, 0.30f, 0.5f, 0.35f, 0.15f}, // stab
    {nullptr, 0.28f, 0.4f, 0.30f, 0.35f}, // arp
    {nullptr, 0.42f, 0.3f, 0.35f, 0.30f}, // lead
    {nullptr, 0.45f, 0.0f, 0.20f, 0.20f}, // scratch
};

static const float duckDepth = 0.75f, duckRecover = 0.09f;
// Echo every three sixteenths (a dotted eighth): the echoes fall back onto the grid.
static const int echoSteps = 3;
static const float echoFeedback = 0.38f;
static const float reverbSize = 0.86f, reverbDamping = 0.3f;
// Master gain before the limiter; sets the loudness together with the limiter's work.
static const float masterGain = 0.55f;
// Sample ceiling: leaves room for the encoder's overshoot and for peaks between samples.
static const float ceiling = 0.75f;
static const float lookaheadSeconds = 0.0015f, releaseSeconds = 0.08f;

// Gain of the end fade at frame i: 1, then a cosine fall between fadeFrom and fadeTo, then 0.
static float fadeGain(long i)
{
    double from = frameOfStep(fadeFrom * 64.0), to = frameOfStep(fadeTo * 64.0);
    if (i <= from)
        return 1.0f;
    if (i >= to)
        return 0.0f;
    return (float)(0.5 + 0.5 * std::cos(pi * (i - from) / (to - from)));
}

// Look-ahead limiter: the gain needed at each frame, made to fall linearly over the look-ahead
// before a peak (backwards pass) and to recover exponentially after it (forwards pass), so it
// never steps and never lets a sample over the ceiling.
static void limit(std::vector<float>* stereo, long frames)
{
    std::vector<float> gain(frames);
    for (long i = 0; i < frames; i++) {
        float peak = std::fmax(std::fabs((*stereo)[2 * i]), std::fabs((*stereo)[2 * i + 1]));
        gain[i] = peak > ceiling ? ceiling / peak : 1.0f;
    }
    float slope = 1.0f / (lookaheadSeconds * sampleRate);
    for (long i = frames - 2; i >= 0; i--)
        gain[i] = std::fmin(gain[i], gain[i + 1] + slope);
    float recover = 1.0f - std::exp(-1.0f / (releaseSeconds * sampleRate));
    float g = 1.0f;
    for (long i = 0; i < frames; i++) {
        g = std::fmin(gain[i], g + (1.0f - g) * recover);
        (*stereo)[2 * i] *= g;
        (*stereo)[2 * i + 1] *= g;
    }
}

void deskInit(Desk* desk, long frames, const std::vector<long>& kicks)
{
    trackInit(&desk->dry, frames);
    trackInit(&desk->reverb, frames);
    trackInit(&desk->echo, frames);
    duckCurve(&desk->duck, frames, kicks, duckDepth, duckRecover);
}

Bus deskChannel(Desk* desk, Part part)
{
    Bus bus = strips[part];
    bus.desk = desk;
    return bus;
}

void deskMaster(Desk* desk, std::vector<float>* master)
{
    long n = (long)desk->duck.size();
    Track& dry = desk->dry;
    // Echoes get a little room too, then everything returns into the dry mix.
    Track echoes;
    trackInit(&echoes, n);
    delayProcess(desk->echo, &echoes, frameOfStep(echoSteps), echoFeedback);
    desk->echo = Track{};
    for (long i = 0; i < n; i++) {
        dry.left[i] += echoes.left[i];
        dry.right[i] += echoes.right[i];
        desk->reverb.left[i] += 0.3f * echoes.left[i];
        desk->reverb.right[i] += 0.3f * echoes.right[i];
    }
    echoes = Track{};
    reverbProcess(desk->reverb, &dry, reverbSize, reverbDamping);
    desk->reverb = Track{};

    master->assign(2 * n, 0.0f);
    // A gentle high-pass takes out DC and sub-sonic drift the ear cannot use.
    float hpA = 1.0f - std::exp(-2.0f * (float)pi * 20.0f / sampleRate);
    float zl = 0.0f, zr = 0.0f;
    for (long i = 0; i < n; i++) {
        zl += hpA * (dry.left[i] - zl);
        zr += hpA * (dry.right[i] - zr);
        float g = masterGain * fadeGain(i);
        (*master)[2 * i] = (dry.left[i] - zl) * g;
        (*master)[2 * i + 1] = (dry.right[i] - zr) * g;
    }
    *desk = Desk{};
    limit(master, n);
}
