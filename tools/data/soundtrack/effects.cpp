// Delay, reverb and side-chain curve.
#include "effects.h"

#include <cmath>

// One-pole low-pass; also gives the high-pass as input minus output.
struct OnePole {
    float a, z;
};

static OnePole onePole(float hz)
{
    return OnePole{1.0f - std::exp(-2.0f * (float)pi * hz / sampleRate), 0.0f};
}

static float onePoleRun(OnePole* f, float x)
{
    f->z += f->a * (x - f->z);
    return f->z;
}

void delayProcess(const Track& in, Track* out, long delayFrames, float feedback)
{
    long n = (long)in.left.size();
    std::vector<float> lineL(delayFrames, 0.0f), lineR(delayFrames, 0.0f);
    OnePole darkL = onePole(4500.0f), darkR = onePole(4500.0f);
    OnePole thinL = onePole(300.0f), thinR = onePole(300.0f);
    long pos = 0;
    for (long i = 0; i < n; i++) {
        float el = lineL[pos], er = lineR[pos];
        out->left[i] += el;
        out->right[i] += er;
        float mono = 0.5f * (in.left[i] + in.right[i]);
        // The source enters on the left; each echo crosses to the other side.
        float fl = onePoleRun(&darkL, mono + feedback * er);
        float fr = onePoleRun(&darkR, feedback * el);
        lineL[pos] = fl - onePoleRun(&thinL, fl);
        lineR[pos] = fr - onePoleRun(&thinR, fr);
        if (++pos == delayFrames)
            pos = 0;
    }
}

// Comb and all-pass lengths (frames at 44.1 kHz), mutually prime so their echoes do not line
// up; the right side is offset for width.
static const int combLengths[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static const int allpassLengths[4] = {556, 441, 341, 225};
static const int stereoSpread = 23;

struct Comb {
    std::vector<float> line;
    long pos;
    float store;
};

struct Allpass {
    std::vector<float> line;
    long pos;
};

static float combRun(Comb* c, float x, float feedback, float damping)
{
    float y = c->line[c->pos];
    c->store = y * (1.0f - damping) + c->store * damping;
    c->line[c->pos] = x + c->store * feedback;
    if (++c->pos == (long)c->line.size())
        c->pos = 0;
    return y;
}

static float allpassRun(Allpass* a, float x)
{
    float b = a->line[a->pos];
    a->line[a->pos] = x + b * 0.5f;
    if (++a->pos == (long)a->line.size())
        a->pos = 0;
    return b - x;
}

// One side of the reverb over the whole track.
static void reverbSide(const std::vector<float>& in, std::vector<float>* out, int spread,
                       float size, float damping)
{
    Comb combs[8];
    Allpass passes[4];
    for (int k = 0; k < 8; k++)
        combs[k] = Comb{std::vector<float>(combLengths[k] + spread, 0.0f), 0, 0.0f};
    for (int k = 0; k < 4; k++)
        passes[k] = Allpass{std::vector<float>(allpassLengths[k] + spread, 0.0f), 0};
    // Low end stays out of the tail, so the kick and bass remain tight.
    OnePole low = onePole(250.0f);
    long n = (long)in.size();
    for (long i = 0; i < n; i++) {
        float x = in[i] - onePoleRun(&low, in[i]);
        float y = 0.0f;
        for (Comb& c : combs)
            y += combRun(&c, x * 0.015f, size, damping);
        for (Allpass& a : passes)
            y = allpassRun(&a, y);
        (*out)[i] += y;
    }
}

void reverbProcess(const Track& in, Track* out, float size, float damping)
{
    reverbSide(in.left, &out->left, 0, size, damping);
    reverbSide(in.right, &out->right, stereoSpread, size, damping);
}

void duckCurve(std::vector<float>* gain, long frames, const std::vector<long>& kicks, float depth,
               float recover)
{
    gain->assign(frames, 1.0f);
    long ramp = (long)(0.004f * sampleRate);
    long length = (long)(recover * 6.0f * sampleRate);
    for (long k : kicks) {
        for (long i = 0; i < length && k + i < frames; i++) {
            float t = (float)i / sampleRate;
            float dip = depth * std::exp(-t / recover) * (i < ramp ? (float)i / ramp : 1.0f);
            if (k + i >= 0)
                (*gain)[k + i] = std::fmin((*gain)[k + i], 1.0f - dip);
        }
    }
}
