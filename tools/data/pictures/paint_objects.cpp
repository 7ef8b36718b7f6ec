// Objects: the face sprites of the blur atlases, the record, the metal panels of the
// arena models and the alien in the look of three home computers.
#include "painters.h"

#include "font.h"

#include <cmath>

void paintFace(Image& img, Image& alpha, int variant, Rng&)
{
    // A bright round face for blurred, alpha-blended sprites. The colour outside the
    // disc is a warm glow rather than black: the text scene shows the whole atlas opaque,
    // and the blur levels bleed that colour into the rim.
    float s = (float)img.w, c = s * 0.5f, r = s * 0.42f;
    bool cool = variant == 1;
    Rgb ground = cool ? rgb(0.05f, 0.2f, 0.5f) : rgb(0.6f, 0.15f, 0.05f);
    Rgb skin = cool ? rgb(0.55f, 0.95f, 1.0f) : rgb(1.0f, 0.9f, 0.35f);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float d = std::sqrt((x + 0.5f - c) * (x + 0.5f - c) + (y + 0.5f - c) * (y + 0.5f - c)) / c;
            pixelAt(img, x, y) = scaled(ground, 1.2f - 0.7f * d);
            float shade = 1.0f - 0.35f * d * d + 0.25f * std::exp(-8 * ((x / s - 0.38f) * (x / s - 0.38f) +
                                                                         (y / s - 0.32f) * (y / s - 0.32f)));
            if (d < 0.84f)
                pixelAt(img, x, y) = scaled(skin, shade);
        }
    Rgb dark = cool ? rgb(0.02f, 0.05f, 0.15f) : rgb(0.25f, 0.08f, 0.0f);
    if (cool) { // sunglasses
        fillEllipse(img, c - s * 0.16f, c - s * 0.06f, s * 0.13f, s * 0.08f, dark, 1, BLEND_OVER, 1.5f);
        fillEllipse(img, c + s * 0.16f, c - s * 0.06f, s * 0.13f, s * 0.08f, dark, 1, BLEND_OVER, 1.5f);
        drawLine(img, c - s * 0.05f, c - s * 0.08f, c + s * 0.05f, c - s * 0.08f, s * 0.03f, dark, 1, BLEND_OVER);
        fillEllipse(img, c - s * 0.2f, c - s * 0.09f, s * 0.03f, s * 0.02f, grey(1), 1, BLEND_OVER, 1);
        fillEllipse(img, c + s * 0.12f, c - s * 0.09f, s * 0.03f, s * 0.02f, grey(1), 1, BLEND_OVER, 1);
    } else { // round eyes with a glint
        for (int side = -1; side <= 1; side += 2) {
            fillEllipse(img, c + side * s * 0.14f, c - s * 0.07f, s * 0.06f, s * 0.09f, dark, 1, BLEND_OVER, 1.5f);
            fillDisc(img, c + side * s * 0.14f - s * 0.02f, c - s * 0.1f, s * 0.02f, grey(1), 1, BLEND_OVER);
        }
    }
    for (int k = 0; k < 24; ++k) { // the smile
        float a0 = 0.55f + 2.05f * k / 24, a1 = 0.55f + 2.05f * (k + 1) / 24;
        drawLine(img, c + std::cos(a0) * s * 0.24f, c + std::sin(a0) * s * 0.2f, c + std::cos(a1) * s * 0.24f,
                 c + std::sin(a1) * s * 0.2f, s * 0.035f, dark, 1, BLEND_OVER);
    }
    fillEllipse(alpha, c, c, r, r, grey(1), 1, BLEND_OVER, s * 0.03f);
}

void paintVinyl(Image& img, Image& alpha, int, Rng&)
{
    // The record, added nearest-sampled and turned jerkily: black around it, grooves with
    // two light wedges, and a label whose print shows the turning. The alpha is the disc.
    float s = (float)img.w, c = s * 0.5f, r = s * 0.47f, label = s * 0.17f;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float dx = x + 0.5f - c, dy = y + 0.5f - c;
            float d = std::sqrt(dx * dx + dy * dy);
            if (d > r)
                continue;
            float a = std::atan2(dy, dx);
            float groove = 0.5f + 0.5f * std::sin(d * 1.7f);
            float gap = (std::fabs(d - s * 0.3f) < 2 || std::fabs(d - s * 0.38f) < 2) ? 0.4f : 1.0f;
            float sheen = std::pow(std::fabs(std::cos(a - 0.7f)), 24.0f);
            float v = (0.05f + 0.05f * groove + 0.55f * sheen * (0.6f + 0.4f * groove)) * gap;
            pixelAt(img, x, y) = Rgb{v * 0.95f, v * 0.95f, v * 1.1f};
        }
    drawRing(img, c, c, r - 1, 2, grey(0.35f), 1, BLEND_OVER);
    fillDisc(img, c, c, label, rgb(0.85f, 0.2f, 0.1f), 1, BLEND_OVER);
    drawRing(img, c, c, label * 0.8f, 2, rgb(1.0f, 0.8f, 0.3f), 1, BLEND_OVER);
    DotStyle print{3.0f, 3.0f, 0.9f, true, rgb(1.0f, 0.95f, 0.7f), BLEND_OVER};
    drawTextCentred(img, "GROBULANT", c, c - 32, print);
    DotStyle side{2.2f, 2.2f, 0.9f, true, rgb(1.0f, 0.85f, 0.5f), BLEND_OVER};
    drawTextCentred(img, "SIDE A  33", c, c + 18, side);
    fillDisc(img, c, c, s * 0.012f, grey(0), 1, BLEND_OVER);
    fillEllipse(alpha, c, c, r, r, grey(1), 1, BLEND_OVER, 1.5f);
    fillDisc(alpha, c, c, s * 0.012f, grey(0), 1, BLEND_OVER);
}

struct PanelLook {
    Rgb metal, seam, light;
    int columns, rows;
};

static const PanelLook panelLooks[] = {
    {{0.55f, 0.6f, 0.68f}, {0.15f, 0.17f, 0.2f}, {0.5f, 0.8f, 1.0f}, 4, 8},
    {{0.7f, 0.45f, 0.3f}, {0.2f, 0.1f, 0.05f}, {1.0f, 0.8f, 0.3f}, 8, 4},
    {{0.25f, 0.25f, 0.32f}, {0.05f, 0.05f, 0.08f}, {1.0f, 0.3f, 0.8f}, 2, 16},
};

void paintPanels(Image& img, Image&, int variant, Rng& rng)
{
    // Wrapped around the lit arena models: brushed metal plates with seams, rivets and
    // light strips, seamless in both directions.
    const PanelLook& look = panelLooks[variant];
    uint32_t seed = rngNext(rng);
    float pw = (float)img.w / look.columns, ph = (float)img.h / look.rows;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float brush = tileFbm(x / 4.0f, y / 64.0f, 64, 2, seed);
            int cell = (int)(x / pw) + 31 * (int)(y / ph);
            float tone = 0.8f + 0.2f * ((cell * 2654435761u >> 16) & 0xFF) / 255.0f;
            pixelAt(img, x, y) = scaled(look.metal, tone * (0.8f + 0.3f * brush));
        }
    for (int j = 0; j < look.rows; ++j)
        for (int i = 0; i < look.columns; ++i) {
            float x0 = i * pw, y0 = j * ph;
            fillRect(img, x0, y0, x0 + pw, y0 + 2, look.seam, 1, BLEND_OVER);
            fillRect(img, x0, y0, x0 + 2, y0 + ph, look.seam, 1, BLEND_OVER);
            fillRect(img, x0 + 2, y0 + 2, x0 + pw, y0 + 3, grey(1), 0.25f, BLEND_ADD);
            for (int k = 0; k < 4; ++k)
                fillDisc(img, x0 + (k & 1 ? pw - 6 : 6), y0 + (k & 2 ? ph - 6 : 6), 1.6f, look.seam, 1, BLEND_OVER);
            if (rngFloat(rng) < 0.35f) { // a light strip across the plate
                float ly = y0 + ph * rngRange(rng, 0.3f, 0.7f);
                fillRect(img, x0 + 8, ly - 1.5f, x0 + pw - 8, ly + 1.5f, look.light, 1, BLEND_OVER);
                fillRect(img, x0 + 6, ly - 4, x0 + pw - 6, ly + 4, look.light, 0.25f, BLEND_ADD);
            }
        }
}

// One alien, 16 by 16: '#' body, 'O' eye, 'W' glint in the eye, 'M' mouth.
static const char* alienMap[16] = {
    "...#........#...", "....#......#....", "....#......#....", ".....######.....",
    "...##########...", "..############..", ".##OOO####OOO##.", ".#OOWOO##OOWOO#.",
    "##OOOOO##OOOOO##", "###OOO####OOO###", "################", ".######MM######.",
    "..####MMMM####..", "...##########...", "....#.####.#....", "...##..##..##...",
};

struct AlienLook {
    Rgb surround, frame, background, body, bodyLight, eye, glint, mouth, text;
    int pixel;       // screen pixels per alien pixel
    bool dither;     // CGA-style checker shading
    bool copper;     // Amiga-style raster bars
    const char* line;
};

// C64 (its palette, fat pixels, the light blue border all round), PC (CGA cyan, magenta
// and white with dither, in a beige monitor), Amiga (copper bars, in Workbench grey).
static const AlienLook alienLooks[3] = {
    {{0.36f, 0.31f, 0.6f}, {0.36f, 0.31f, 0.6f}, {0.25f, 0.19f, 0.55f}, {0.33f, 0.63f, 0.29f}, {0.58f, 0.88f, 0.54f},
     {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {0.53f, 0.22f, 0.2f}, {0.47f, 0.41f, 0.77f}, 10, false, false, "READY."},
    {{0.4f, 0.37f, 0.31f}, {0.15f, 0.15f, 0.15f}, {0.0f, 0.0f, 0.0f}, {0.33f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f},
     {0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}, {1.0f, 0.33f, 1.0f}, {0.67f, 0.67f, 0.67f}, 10, true, false, "C:\\>ALIEN_"},
    {{0.36f, 0.36f, 0.4f}, {0.05f, 0.05f, 0.05f}, {0.0f, 0.0f, 0.15f}, {0.9f, 0.45f, 0.1f}, {1.0f, 0.85f, 0.4f},
     {0.1f, 0.0f, 0.2f}, {1.0f, 1.0f, 1.0f}, {0.6f, 0.0f, 0.3f}, {1.0f, 1.0f, 1.0f}, 10, false, true, "AMIGA RULEZ"},
};

void paintAlien(Image& img, Image&, int variant, Rng&)
{
    // Added in pairs and on arena tiles, but also multiplied over the frame, squashed, on
    // every other step for patterns on end: so the picture is each machine's screen in
    // its own surround, which the clamped layer stretches over the frame as a tint. Its
    // middle tone is the compromise of the two uses: a black surround would black the
    // frame out on every strobe, a light one would wash it out where the trio is added.
    const AlienLook& look = alienLooks[variant];
    float s = (float)img.w;
    fillRect(img, 0, 0, s, s, look.surround, 1, BLEND_OVER);
    fillRect(img, 12, 12, s - 12, s - 12, look.frame, 1, BLEND_OVER);
    fillRect(img, 28, 28, s - 28, s - 28, look.background, 1, BLEND_OVER);
    if (look.copper)
        for (int b = 0; b < 6; ++b) {
            float yc = 50 + b * 32.0f;
            Rgb tone = hsv(b / 6.0f, 0.8f, 1.0f);
            for (int y = (int)yc - 8; y <= (int)yc + 8; ++y) {
                float k = 1 - std::fabs(y - yc) / 9.0f;
                fillRect(img, 28, (float)y, s - 28, y + 1.0f, scaled(tone, k * k * 0.7f), 1, BLEND_ADD);
            }
        }
    int p = look.pixel;
    float ox = (s - 16 * p) * 0.5f, oy = (s - 16 * p) * 0.5f + 8;
    for (int j = 0; j < 16; ++j)
        for (int i = 0; i < 16; ++i) {
            char m = alienMap[j][i];
            if (m == '.')
                continue;
            Rgb c = m == 'O' ? look.eye : m == 'W' ? look.glint : m == 'M' ? look.mouth
                                                               : mix(look.bodyLight, look.body, j / 12.0f);
            float x0 = ox + i * p, y0 = oy + j * p;
            if (look.copper) { // smooth shading and a drop shadow, as on the 4096-colour machine
                fillRect(img, x0 + 4, y0 + 4, x0 + p + 4, y0 + p + 4, grey(0), 0.5f, BLEND_OVER);
                for (int y = 0; y < p; ++y)
                    fillRect(img, x0, y0 + y, x0 + p, y0 + y + 1, scaled(c, 1.15f - 0.3f * (j * p + y) / (16.0f * p)), 1,
                             BLEND_OVER);
            } else if (look.dither && m == '#' && j > 8) { // CGA: magenta dithered into the body
                for (int y = 0; y < p; y += 2)
                    for (int x = 0; x < p; x += 2)
                        fillRect(img, x0 + x, y0 + y, x0 + x + 2, y0 + y + 2,
                                 ((x + y) / 2 + i + j) % 2 ? look.mouth : look.body, 1, BLEND_OVER);
            } else {
                fillRect(img, x0, y0, x0 + p, y0 + p, c, 1, BLEND_OVER);
            }
        }
    DotStyle text{2, 2, 1, false, look.text, BLEND_OVER};
    drawText(img, look.line, 34, 34, text);
    if (variant == 1) // scan lines of the monitor
        for (int y = 0; y < img.h; y += 2)
            fillRect(img, 28, (float)y, s - 28, y + 1.0f, grey(0), 0.25f, BLEND_OVER);
}
