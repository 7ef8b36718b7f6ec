// Tonal instruments. Cutoffs that move within a note are retuned every few frames: the filter is
// stable under changes and the steps are far below hearing.
#include "instruments.h"

#include <cmath>

static const int retuneFrames = 32;

// Renders the envelope of a note into `env`; returns its length in frames.
static long noteEnvelope(const Note& note, const Envelope& e, std::vector<float>* env)
{
    long n = envelopeLength(note.gate, e);
    env->resize(n);
    envelopeFill(env->data(), n, note.gate, e);
    return n;
}

// A start phase per voice that differs between notes but not between runs.
static float voicePhase(const Note& note, int voice)
{
    Noise noise = noiseSeed((uint32_t)note.at * 31u + (uint32_t)(note.pitch * 8.0f) + (uint32_t)voice * 7919u);
    return 0.5f + 0.5f * noiseNext(&noise);
}

void playBass(Bus* bus, const Note& note, BassSound sound)
{
    static const Envelope shapes[3] = {
        {0.002f, 0.20f, 0.6f, 0.012f}, // rolling: sixteenths under the off-beats
        {0.002f, 0.09f, 0.0f, 0.020f}, // punch: one short thump per beat
        {0.003f, 0.30f, 0.8f, 0.015f}, // acid
    };
    std::vector<float> env;
    long n = noteEnvelope(note, shapes[sound], &env);
    float hz = noteHz(note.pitch);
    float saw = voicePhase(note, 0), sine = 0.0f;
    Svf f1 = {}, f2 = {};
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float y = 0.0f;
        if (i % retuneFrames == 0) {
            if (sound == BASS_ROLLING) {
                float cut = 150.0f + 1800.0f * note.bright * std::exp(-t / 0.05f);
                svfTune(&f1, cut, 0.9f);
                svfTune(&f2, cut, 0.6f);
            } else if (sound == BASS_PUNCH) {
                svfTune(&f1, 380.0f, 0.7f);
                svfTune(&f2, 380.0f, 0.7f);
            } else {
                float cut = 220.0f + 3200.0f * note.bright * std::exp(-t / 0.12f);
                svfTune(&f1, cut, 6.0f);
                svfTune(&f2, cut * 1.5f, 0.7f);
            }
        }
        if (sound == BASS_ROLLING) {
            float s = oscSaw(&saw, hz / sampleRate);
            sine += hz / sampleRate;
            y = svfRun(&f2, svfRun(&f1, s).low).low + 0.5f * std::sin(2.0f * (float)pi * sine);
        } else if (sound == BASS_PUNCH) {
            // The pitch starts a little high and falls onto the note: a thump, not a click.
            float bend = hz * (1.0f + 0.5f * std::exp(-t / 0.006f));
            float s = oscSaw(&saw, bend / sampleRate);
            sine += bend / sampleRate;
            y = std::sin(2.0f * (float)pi * sine) + 0.35f * svfRun(&f2, svfRun(&f1, s).low).low;
        } else {
            float s = oscSaw(&saw, hz / sampleRate);
            y = std::tanh(1.5f * svfRun(&f2, svfRun(&f1, s).low).low);
        }
        if (sine >= 1.0f)
            sine -= 1.0f;
        y *= env[i] * note.velocity;
        busAdd(bus, note.at + i, y, y);
    }
}

// A cutoff of base + range·e^(−t/fall) Hz; fall 0 holds base + range.
struct FilterSweep {
    float base, range, fall;
};

static float sweepHz(const FilterSweep& s, float t)
{
    return s.base + (s.fall > 0.0f ? s.range * std::exp(-t / s.fall) : s.range);
}

// Detuned saw voices spread across the stereo field, through two low-pass stages per side.
static void playSupersaw(Bus* bus, const Note& note, const Envelope& shape, int voices,
                         float spreadCents, const FilterSweep& sweep)
{
    std::vector<float> env;
    long n = noteEnvelope(note, shape, &env);
    float phase[7], inc[7], gl[7], gr[7];
    for (int v = 0; v < voices; v++) {
        float x = 2.0f * v / (voices - 1) - 1.0f;
        phase[v] = voicePhase(note, v);
        inc[v] = noteHz(note.pitch + x * spreadCents / 100.0f) / sampleRate;
        panGains(0.8f * x, &gl[v], &gr[v]);
    }
    Svf l1 = {}, l2 = {}, r1 = {}, r2 = {};
    float level = note.velocity / std::sqrt((float)voices);
    for (long i = 0; i < n; i++) {
        if (i % retuneFrames == 0) {
            float hz = sweepHz(sweep, (float)i / sampleRate);
            svfTune(&l1, hz, 0.7f);
            svfTune(&l2, hz, 0.7f);
            svfTune(&r1, hz, 0.7f);
            svfTune(&r2, hz, 0.7f);
        }
        float sl = 0.0f, sr = 0.0f;
        for (int v = 0; v < voices; v++) {
            float s = oscSaw(&phase[v], inc[v]);
            sl += s * gl[v];
            sr += s * gr[v];
        }
        float g = env[i] * level;
        busAdd(bus, note.at + i, svfRun(&l2, svfRun(&l1, sl).low).low * g,
               svfRun(&r2, svfRun(&r1, sr).low).low * g);
    }
}

void playPad(Bus* bus, const Note& note)
{
    // The slow attack keeps chord changes soft: the pad carries harmony, not rhythm.
    static const Envelope shape = {0.25f, 1.0f, 1.0f, 0.5f};
    playSupersaw(bus, note, shape, 4, 28.0f, FilterSweep{300.0f, 4200.0f * note.bright * note.bright, 0.0f});
}

void playStab(Bus* bus, const Note& note)
{
    static const Envelope shape = {0.002f, 0.15f, 0.25f, 0.05f};
    playSupersaw(bus, note, shape, 5, 24.0f, FilterSweep{500.0f, 5500.0f * note.bright, 0.1f});
}

void playPluck(Bus* bus, const Note& note)
{
    static const Envelope shape = {0.002f, 0.12f, 0.0f, 0.03f};
    std::vector<float> env;
    long n = noteEnvelope(note, shape, &env);
    float inc = noteHz(note.pitch) / sampleRate;
    float saw = voicePhase(note, 0), pulse = voicePhase(note, 1);
    float gl, gr;
    panGains(note.pan, &gl, &gr);
    Svf f = {};
    FilterSweep sweep = {400.0f, 6000.0f * note.bright, 0.06f};
    for (long i = 0; i < n; i++) {
        if (i % retuneFrames == 0)
            svfTune(&f, sweepHz(sweep, (float)i / sampleRate), 1.2f);
        float x = 0.6f * oscSaw(&saw, inc) + 0.4f * oscPulse(&pulse, inc * 1.003f, 0.5f);
        float y = svfRun(&f, x).low * env[i] * note.velocity;
        busAdd(bus, note.at + i, y * gl, y * gr);
    }
}

void playLead(Bus* bus, const Note& note)
{
    static const Envelope shape = {0.006f, 0.3f, 0.7f, 0.08f};
    std::vector<float> env;
    long n = noteEnvelope(note, shape, &env);
    float hz = noteHz(note.pitch);
    const float cents[3] = {-9.0f, 0.0f, 9.0f}, pans[3] = {-0.6f, 0.0f, 0.6f};
    float phase[3], gl[3], gr[3];
    for (int v = 0; v < 3; v++) {
        phase[v] = voicePhase(note, v);
        panGains(pans[v], &gl[v], &gr[v]);
    }
    float sub = voicePhase(note, 3), vibrato = 0.0f;
    Svf l = {}, r = {};
    FilterSweep sweep = {1200.0f + 4000.0f * note.bright, 2500.0f, 0.08f};
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        if (i % retuneFrames == 0) {
            float hz2 = sweepHz(sweep, t);
            svfTune(&l, hz2, 0.8f);
            svfTune(&r, hz2, 0.8f);
        }
        // Vibrato comes in after the note has settled, as a player would do it.
        vibrato += 5.5f / sampleRate;
        float depth = t < 0.2f ? 0.0f : std::fmin(1.0f, (t - 0.2f) / 0.3f) * 0.12f;
        float bend = std::exp2(depth * std::sin(2.0f * (float)pi * vibrato) / 12.0f);
        float sl = 0.0f, sr = 0.0f;
        for (int v = 0; v < 3; v++) {
            float s = oscSaw(&phase[v], hz * bend * std::exp2(cents[v] / 1200.0f) / sampleRate);
            sl += s * gl[v];
            sr += s * gr[v];
        }
        float s = 0.35f * oscPulse(&sub, 0.5f * hz * bend / sampleRate, 0.5f);
        float g = env[i] * note.velocity * 0.5f;
        busAdd(bus, note.at + i, svfRun(&l, sl + s).low * g, svfRun(&r, sr + s).low * g);
    }
}

void playBell(Bus* bus, const Note& note)
{
    static const Envelope shape = {0.003f, 0.9f, 0.0f, 0.4f};
    std::vector<float> env;
    long n = noteEnvelope(note, shape, &env);
    float hz = noteHz(note.pitch);
    float carrier = 0.0f, modulator = 0.0f;
    float gl, gr;
    panGains(note.pan, &gl, &gr);
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        carrier += hz / sampleRate;
        modulator += 3.5f * hz / sampleRate;
        if (carrier >= 1.0f)
            carrier -= 1.0f;
        if (modulator >= 1.0f)
            modulator -= 1.0f;
        float index = 0.4f + 2.2f * std::exp(-t / 0.25f);
        float y = std::sin(2.0f * (float)pi * carrier + index * std::sin(2.0f * (float)pi * modulator));
        y *= env[i] * note.velocity;
        busAdd(bus, note.at + i, y * gl, y * gr);
    }
}

// The record under the scratches: a short sung "fah", made once.
static std::vector<float> scratchRecord;

static void makeScratchRecord()
{
    long n = (long)(0.6f * sampleRate);
    scratchRecord.assign(n, 0.0f);
    Noise noise = noiseSeed(0xf00du);
    float glottis = 0.0f;
    // Formants of an open "ah".
    const float centres[3] = {730.0f, 1090.0f, 2440.0f}, gains[3] = {1.0f, 0.5f, 0.25f},
                qs[3] = {5.0f, 6.0f, 8.0f};
    Svf formant[3] = {}, hiss = {};
    for (int k = 0; k < 3; k++)
        svfTune(&formant[k], centres[k], qs[k]);
    svfTune(&hiss, 3000.0f, 0.7f);
    for (long i = 0; i < n; i++) {
        float t = (float)i / sampleRate;
        float hz = 160.0f - 25.0f * t;
        // Voiced from the first frame, so a stroke sounds the moment the hand moves.
        float g = oscSaw(&glottis, hz / sampleRate) * std::fmin(1.0f, t / 0.003f);
        float voice = 0.0f;
        for (int k = 0; k < 3; k++)
            voice += gains[k] * svfRun(&formant[k], g).band;
        float f = t < 0.05f ? svfRun(&hiss, noiseNext(&noise)).high * (1.0f - t / 0.05f) * 0.4f : 0.0f;
        scratchRecord[i] = voice * 1.5f + f;
    }
}

void playScratch(Bus* bus, const Note& note, ScratchStroke stroke)
{
    if (scratchRecord.empty())
        makeScratchRecord();
    long n = note.gate;
    float steps = (float)n / (float)framesPerStep;
    // How far the hand moves the record, in seconds of its sound.
    float distance = (0.09f + 0.05f * steps) * sampleRate;
    long ramp = (long)(0.002f * sampleRate);
    Svf high = {};
    svfTune(&high, 200.0f, 0.7f);
    float gl, gr;
    panGains(note.pan, &gl, &gr);
    for (long i = 0; i < n; i++) {
        float u = (float)i / n;
        float moved = distance * 0.5f * (1.0f - std::cos((float)pi * u));
        float pos = stroke == SCRATCH_BACK ? distance - moved : moved;
        // A nearly stopped record is a quiet one; above a third of normal speed it is at full level.
        float speed = distance * 0.5f * (float)pi * std::sin((float)pi * u) / n;
        float g = std::fmin(1.0f, 3.0f * speed);
        if (i < ramp)
            g *= (float)i / ramp;
        long end = stroke == SCRATCH_CHIRP ? n / 2 : n;
        if (i >= end)
            g = 0.0f;
        else if (end - i < ramp)
            g *= (float)(end - i) / ramp;
        long p = (long)pos;
        float frac = pos - p;
        float x = scratchRecord[p] + frac * (scratchRecord[p + 1] - scratchRecord[p]);
        float y = svfRun(&high, x).high * g * note.velocity;
        busAdd(bus, note.at + i, y * gl, y * gr);
    }
}
