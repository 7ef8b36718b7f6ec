// Canvas: the floating-point RGB image every painter draws into, and the drawing
// primitives they share (soft discs, glows, lines, rectangles, gradients, tileable
// noise) plus the fixed-seed generator that keeps every picture the same from run to run.
// Values are display values in 0..1; anything outside is clamped when the file is written.
#pragma once

#include <cstdint>
#include <vector>

inline constexpr float twoPi = 6.2831853f;

struct Rgb {
    float r, g, b;
};

struct Image {
    int w = 0, h = 0;
    std::vector<Rgb> px;
};

// How a shape's colour meets what is already there.
enum Blend { BLEND_OVER, BLEND_ADD, BLEND_MUL, BLEND_MAX };

// Own small generator (xorshift32): the pictures must not depend on the C library's rand.
struct Rng {
    uint32_t s;
};

// ---- colours ---------------------------------------------------------------------------
Rgb rgb(float r, float g, float b);
Rgb grey(float v);
Rgb mix(Rgb a, Rgb b, float t);
Rgb scaled(Rgb c, float k);
Rgb hsv(float hue, float sat, float val); // hue in turns (0..1, wraps)

// ---- images ----------------------------------------------------------------------------
void imageInit(Image& img, int w, int h, Rgb fill);
Rgb& pixelAt(Image& img, int x, int y); // caller keeps x, y inside
Rgb sampleClamped(const Image& img, float x, float y); // bilinear, edges extended
void plot(Image& img, int x, int y, Rgb c, float cover, Blend mode);

// ---- shapes (coordinates in pixels, pixel centres at +0.5) -----------------------------
void fillRect(Image& img, float x0, float y0, float x1, float y1, Rgb c, float alpha, Blend mode);
// Ellipse with an antialiased rim `soft` pixels wide.
void fillEllipse(Image& img, float cx, float cy, float rx, float ry, Rgb c, float alpha, Blend mode,
                 float soft);
void fillDisc(Image& img, float cx, float cy, float r, Rgb c, float alpha, Blend mode);
// Additive light: c · (1 − d/r)^power inside radius r.
void addGlow(Image& img, float cx, float cy, float r, Rgb c, float power);
void drawLine(Image& img, float x0, float y0, float x1, float y1, float width, Rgb c, float alpha,
              Blend mode);
void drawRing(Image& img, float cx, float cy, float r, float width, Rgb c, float alpha, Blend mode);
void fillPolygon(Image& img, const float* xy, int count, Rgb c, float alpha, Blend mode);
void gradientV(Image& img, Rgb top, Rgb bottom);

// ---- whole-image passes ----------------------------------------------------------------
// Darkens towards the rim; `keep` is the relative radius that stays untouched.
void vignette(Image& img, float keep, float strength);
// Fades the outermost `width` pixels to black, so clamped additive layers do not smear.
void blackBorder(Image& img, int width);
void rotate180(Image& img);
// Adds src (of the same size) onto dst, pixel by pixel.
void addImage(Image& dst, const Image& src);
// Adds signed film grain of the given amplitude.
void addGrain(Image& img, Rng& rng, float amount);
// Box-blurs the image `passes` times with radius r (about a Gaussian for 3 passes).
void blur(Image& img, int r, int passes);

// ---- randomness and noise --------------------------------------------------------------
Rng rngFromName(const char* name, int variant);
uint32_t rngNext(Rng& rng);
float rngFloat(Rng& rng);                  // [0, 1)
float rngRange(Rng& rng, float a, float b); // [a, b)
// Value noise that repeats every `period` units in x and y (period ≥ 1), values 0..1.
float tileNoise(float x, float y, int period, uint32_t seed);
// Octaves of tileNoise, each twice the frequency and half the weight; stays tileable.
float tileFbm(float x, float y, int period, int octaves, uint32_t seed);
float clamp01(float v);
float smooth01(float e0, float e1, float v);
