// Lights and patterns: light balls, star fields, streaks, spirals, highlights and
// nebulae. Textures that repeat (tiled layers, the tunnel, sphere maps) are made
// seamless by wrapping every shape and using tileable noise; those that multiply the
// frame stay mostly light, those that add or screen stay dark with bright shapes.
#include "painters.h"

#include <cmath>

// A glow drawn at its place and at the places it wraps to, so the picture tiles.
static void addWrappedGlow(Image& img, float cx, float cy, float r, Rgb c, float power)
{
    for (int oy = -1; oy <= 1; ++oy)
        for (int ox = -1; ox <= 1; ++ox)
            addGlow(img, cx + ox * img.w, cy + oy * img.h, r, c, power);
}

void paintBallTile(Image& img, Image&, int, Rng&)
{
    // Multiplied over the frame at tilings from a tenth to nearly a hundred: a light
    // ground with white balls, each in a darker ring, four by four per tile.
    float cell = img.w / 4.0f;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float fx = std::fmod(x + 0.5f, cell) - cell * 0.5f, fy = std::fmod(y + 0.5f, cell) - cell * 0.5f;
            float d = std::sqrt(fx * fx + fy * fy) / (cell * 0.5f);
            float ball = 1 - smooth01(0.45f, 0.55f, d);
            float ring = smooth01(0.5f, 0.62f, d) * (1 - smooth01(0.68f, 0.85f, d));
            float v = 0.78f + 0.22f * ball - 0.4f * ring;
            Rgb tint = mix(rgb(0.85f, 0.9f, 1.0f), rgb(1.0f, 0.97f, 0.9f), ball);
            pixelAt(img, x, y) = scaled(tint, v);
        }
}

void paintLightBall(Image& img, Image&, int variant, Rng& rng)
{
    float c = img.w * 0.5f;
    switch (variant) {
    case 0: // palloteksture2: multiplied (its light centre), added as sprite and backdrop
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                float d = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c)) / c;
                float body = std::pow(clamp01(1 - d * d), 1.5f);
                float ripple = 0.88f + 0.12f * std::cos(d * 60.0f);
                Rgb tone = mix(rgb(1.0f, 0.98f, 0.92f), rgb(1.0f, 0.45f, 0.6f), smooth01(0.2f, 0.9f, d));
                pixelAt(img, x, y) = scaled(tone, body * ripple);
            }
        break;
    case 1: // palloteksture4: an added star flare for the light sprites
        addGlow(img, c, c, c, rgb(0.25f, 0.45f, 1.0f), 2.5f);
        addGlow(img, c, c, c * 0.35f, rgb(0.9f, 0.95f, 1.0f), 1.5f);
        for (int k = 0; k < 6; ++k) {
            float a = k * twoPi / 6 + 0.2f;
            drawLine(img, c, c, c + std::cos(a) * c * 0.95f, c + std::sin(a) * c * 0.95f, 2.0f,
                     rgb(0.4f, 0.6f, 1.0f), 0.6f, BLEND_ADD);
        }
        blur(img, 1, 1);
        break;
    case 2: // light: a small white glow
        addGlow(img, c, c, c, rgb(1.0f, 0.95f, 0.85f), 2.0f);
        break;
    default: // vinot: a small dark-red glass
        for (int i = 0; i < 3; ++i)
            addGlow(img, c + rngRange(rng, -8, 8), c + rngRange(rng, -8, 8), c * 0.8f, rgb(0.5f, 0.05f, 0.15f), 1.5f);
        break;
    }
}

void paintRosette(Image& img, Image&, int, Rng&)
{
    // palloteksture3: multiplied and spun, magnified to its central 40 %: light overall
    // with darker spokes and rings, so the frame shows through a turning rosette.
    float c = img.w * 0.5f;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy) / c;
            float a = std::atan2(dy, dx);
            float spokes = 0.5f + 0.5f * std::cos(12 * a + 6 * d);
            float rings = 0.5f + 0.5f * std::cos(d * 40.0f);
            float v = 1.0f - 0.35f * std::pow(spokes, 3.0f) - 0.2f * rings * smooth01(0.05f, 0.2f, d);
            v *= 1 - 0.5f * smooth01(0.6f, 1.0f, d);
            Rgb tone = mix(rgb(1.0f, 1.0f, 1.0f), rgb(0.7f, 0.9f, 1.0f), spokes);
            pixelAt(img, x, y) = scaled(tone, v);
        }
}

void paintLightBalls(Image& img, Image&, int, Rng& rng)
{
    // valotpallot3: coloured lights on a dark ground, seamless (tunnel, strobe, arena).
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            pixelAt(img, x, y) = rgb(0.02f, 0.02f, 0.07f);
    for (int i = 0; i < 34; ++i) {
        float x = rngRange(rng, 0, (float)img.w), y = rngRange(rng, 0, (float)img.h);
        float r = rngRange(rng, 10, 34);
        Rgb tone = hsv(rngFloat(rng), rngRange(rng, 0.5f, 0.9f), 1.0f);
        addWrappedGlow(img, x, y, r * 2.0f, scaled(tone, 0.35f), 2.0f);
        addWrappedGlow(img, x, y, r, mix(tone, grey(1), 0.4f), 0.8f);
    }
}

void paintStars(Image& img, Image&, int, Rng& rng)
{
    // Added in panning layers and wrapped around the tunnel: seamless, black between stars.
    uint32_t seed = rngNext(rng);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float n = tileFbm(x / 128.0f, y / 128.0f, 4, 4, seed);
            float k = 0.12f * smooth01(0.5f, 0.85f, n);
            pixelAt(img, x, y) = Rgb{0.5f * k, 0.2f * k, k};
        }
    for (int i = 0; i < 900; ++i) {
        float x = rngRange(rng, 0, (float)img.w), y = rngRange(rng, 0, (float)img.h);
        float b = std::pow(rngFloat(rng), 3.0f);
        Rgb tone = hsv(rngRange(rng, 0.05f, 0.7f), rngRange(rng, 0, 0.4f), 1.0f);
        addWrappedGlow(img, x, y, 1.5f + 3.5f * b, scaled(tone, 0.4f + 0.8f * b), 1.5f);
    }
    for (int i = 0; i < 8; ++i) { // a few bright stars with cross flares
        float x = rngRange(rng, 24, img.w - 24.0f), y = rngRange(rng, 24, img.h - 24.0f);
        addGlow(img, x, y, 10, grey(1), 2);
        drawLine(img, x - 20, y, x + 20, y, 1, rgb(0.6f, 0.7f, 1.0f), 0.7f, BLEND_ADD);
        drawLine(img, x, y - 20, x, y + 20, 1, rgb(0.6f, 0.7f, 1.0f), 0.7f, BLEND_ADD);
    }
}

void paintStreaks(Image& img, Image&, int, Rng& rng)
{
    // ttest1: added as a drifting warp layer and as a sphere map on shiny objects: a dark
    // studio with a bright horizon band, a row of soft window lights above it and their
    // streaked reflection below, seamless across.
    uint32_t seed = rngNext(rng);
    const int windows = 8; // per width; a whole number keeps the picture seamless
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float u = (x + 0.5f) / img.w, v = (y + 0.5f) / img.h;
            float band = std::exp(-std::pow((v - 0.55f) * 16.0f, 2.0f));
            float sky = 0.2f * (1 - v) * (1 - v);
            float cell = std::fabs(std::fmod(u * windows, 1.0f) - 0.5f) * 2; // 0 at a window's middle
            float window = (1 - smooth01(0.35f, 0.6f, cell)) * smooth01(0.3f, 0.34f, v) * (1 - smooth01(0.44f, 0.48f, v));
            float streak = tileFbm(u * 32, v * 2, 32, 3, seed);
            float reflection = (1 - smooth01(0.25f, 0.6f, cell)) * smooth01(0.62f, 0.66f, v) * (1 - v) * streak;
            pixelAt(img, x, y) = Rgb{sky * 0.4f + band * 0.95f + window * 0.9f + reflection * 0.5f,
                                     sky * 0.6f + band * 0.85f + window * 0.8f + reflection * 0.45f,
                                     sky + band * 0.7f + window * 0.6f + reflection * 0.6f};
        }
}

void paintSoftShapes(Image& img, Image&, int, Rng& rng)
{
    // ttest2: screened over the letterbox, magnified and turning: soft lights and arcs
    // on black, fading out at the clamped rim.
    for (int i = 0; i < 14; ++i) {
        float x = rngRange(rng, 60, img.w - 60.0f), y = rngRange(rng, 60, img.h - 60.0f);
        addGlow(img, x, y, rngRange(rng, 40, 120), scaled(hsv(rngRange(rng, 0.5f, 1.1f), 0.6f, 1), 0.35f), 2);
    }
    for (int i = 0; i < 10; ++i) {
        float x = rngRange(rng, 80, img.w - 80.0f), y = rngRange(rng, 80, img.h - 80.0f);
        float r = rngRange(rng, 30, 110), a0 = rngRange(rng, 0, twoPi), span = rngRange(rng, 1, 3);
        Rgb tone = hsv(rngRange(rng, 0, 1), 0.5f, 0.9f);
        for (int s = 0; s < 40; ++s) {
            float a = a0 + span * s / 40, b = a0 + span * (s + 1) / 40;
            drawLine(img, x + r * std::cos(a), y + r * std::sin(a), x + r * std::cos(b), y + r * std::sin(b),
                     3, tone, 0.5f, BLEND_ADD);
        }
    }
    blur(img, 2, 2);
    vignette(img, 0.55f, 1.0f);
    blackBorder(img, 8);
}

void paintStripes(Image& img, Image&, int, Rng& rng)
{
    // ttest3: multiplied as a drifting warp layer: pale, with darker diagonal bands.
    uint32_t seed = rngNext(rng);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float s = 0.5f + 0.5f * std::sin(twoPi * (x + y) / 64.0f);
            float n = tileFbm(x / 64.0f, y / 64.0f, 4, 3, seed);
            float v = 0.62f + 0.38f * (1 - s * s * s) - 0.1f * n;
            Rgb tint = mix(rgb(0.8f, 0.9f, 1.0f), rgb(1.0f, 0.85f, 0.95f), (float)y / img.h);
            pixelAt(img, x, y) = scaled(tint, v);
        }
}

void paintSpiral(Image& img, Image&, int variant, Rng&)
{
    // spiral2b: added and spun fast around its centre, so bright arms on black.
    float c = img.w * 0.5f;
    int arms = variant == 0 ? 2 : 3;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy) / c;
            float a = std::atan2(dy, dx);
            float arm = std::pow(0.5f + 0.5f * std::cos(arms * a + 9.0f * std::log(d + 0.02f)), 6.0f);
            float fade = (1 - smooth01(0.6f, 0.95f, d)) * smooth01(0.0f, 0.08f, d);
            Rgb tone = mix(rgb(1.0f, 0.9f, 0.5f), rgb(0.4f, 0.2f, 1.0f), d);
            pixelAt(img, x, y) = scaled(tone, arm * fade * 1.2f);
        }
    addGlow(img, c, c, c * 0.25f, rgb(1.0f, 0.9f, 0.7f), 2);
}

void paintHilite(Image& img, Image&, int, Rng&)
{
    // A sphere map: black with one hot highlight, a softer second light and a floor band.
    float s = (float)img.w;
    addGlow(img, s * 0.36f, s * 0.32f, s * 0.5f, rgb(0.3f, 0.3f, 0.35f), 2);
    addGlow(img, s * 0.36f, s * 0.32f, s * 0.14f, rgb(1.0f, 1.0f, 0.95f), 1);
    addGlow(img, s * 0.7f, s * 0.62f, s * 0.12f, rgb(0.4f, 0.6f, 1.0f), 1.5f);
    for (int y = 0; y < img.h; ++y) {
        float band = std::exp(-std::pow((y / s - 0.8f) * 12.0f, 2.0f)) * 0.35f;
        for (int x = 0; x < img.w; ++x)
            plot(img, x, y, rgb(1.0f, 0.8f, 0.6f), band, BLEND_ADD);
    }
}

void paintNebula(Image& img, Image&, int, Rng& rng)
{
    // bg-gfx: screened over the letterbox, magnified and spinning, tinted by the glow
    // colour: a dark nebula with glowing rings, fading to black at the clamped rim.
    uint32_t seed = rngNext(rng);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float n = tileFbm(x / 128.0f, y / 128.0f, 4, 5, seed);
            float k = smooth01(0.45f, 0.85f, n);
            pixelAt(img, x, y) = Rgb{0.5f * k, 0.35f * k * k, 0.8f * k};
        }
    for (int i = 0; i < 9; ++i) {
        float x = rngRange(rng, 80, img.w - 80.0f), y = rngRange(rng, 80, img.h - 80.0f);
        float r = rngRange(rng, 20, 70);
        drawRing(img, x, y, r, 3, hsv(rngRange(rng, 0.45f, 0.8f), 0.4f, 0.9f), 0.8f, BLEND_ADD);
        addGlow(img, x, y, r * 0.8f, rgb(0.2f, 0.15f, 0.3f), 1.5f);
    }
    blur(img, 1, 2);
    vignette(img, 0.6f, 1.0f);
    blackBorder(img, 8);
}

void paintFlare(Image& img, Image& alpha, int variant, Rng& rng)
{
    float c = img.w * 0.5f;
    if (variant == 0) {
        // l_001: the light pulse, alpha-blended with its own alpha (zero at the rim,
        // which the layer clamps) and also one of the photographs.
        addGlow(img, c, c, c, rgb(0.5f, 0.3f, 0.1f), 2);
        addGlow(img, c, c, c * 0.3f, rgb(1.0f, 0.95f, 0.8f), 1);
        for (int i = 0; i < 24; ++i) {
            float a = rngRange(rng, 0, twoPi), len = rngRange(rng, 0.4f, 0.9f) * c;
            drawLine(img, c, c, c + std::cos(a) * len, c + std::sin(a) * len, rngRange(rng, 1, 3),
                     rgb(1.0f, 0.8f, 0.5f), 0.35f, BLEND_ADD);
        }
        drawRing(img, c, c, c * 0.55f, 4, rgb(0.3f, 0.5f, 1.0f), 0.4f, BLEND_ADD);
        blur(img, 1, 1);
        vignette(img, 0.5f, 1.0f);
        blackBorder(img, 6);
        for (size_t i = 0; i < img.px.size(); ++i) {
            const Rgb& p = img.px[i];
            alpha.px[i] = grey(clamp01(1.4f * std::fmax(p.r, std::fmax(p.g, p.b))));
        }
        return;
    }
    // l_015: a stage light photographed into the lens, with a chain of flare rings.
    gradientV(img, rgb(0.02f, 0.02f, 0.05f), rgb(0.05f, 0.02f, 0.03f));
    float lx = img.w * 0.3f, ly = img.h * 0.3f;
    addGlow(img, lx, ly, 120, rgb(0.6f, 0.5f, 0.3f), 2);
    addGlow(img, lx, ly, 30, grey(1), 1);
    for (int i = 1; i <= 6; ++i) {
        float t = i * 0.25f;
        float x = lx + (c - lx) * 2 * t, y = ly + (c - ly) * 2 * t;
        fillEllipse(img, x, y, 6.0f + 5 * i, 6.0f + 5 * i, hsv(0.1f * i, 0.6f, 0.25f), 1, BLEND_ADD, 4);
    }
    drawLine(img, 0, ly, (float)img.w, ly, 2, rgb(0.3f, 0.4f, 0.8f), 0.6f, BLEND_ADD);
    addGrain(img, rng, 0.03f);
    vignette(img, 0.5f, 1.0f);
    blackBorder(img, 4);
}
