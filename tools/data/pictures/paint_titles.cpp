// Titles and words: the loading picture, the credit panels, the end screen, the bold
// pixel words of the zooming pairs, the echo-trail words and the growth-scene backdrop.
// All are drawn additively or through alpha over dark scenes, so their backgrounds are
// black (or near it) and their rims fade to black where the layer clamps the texture.
// Widths of the dot cells compensate for the stretch each picture gets on screen.
#include "painters.h"

#include "font.h"

#include <cmath>
#include <cstring>
#include <string>

// Faint perspective grid below a horizon at y0: the floor of the title pictures.
static void drawFloorGrid(Image& img, float y0, Rgb c)
{
    float cx = img.w * 0.5f;
    for (int i = -12; i <= 12; ++i)
        drawLine(img, cx + i * 8.0f, y0, cx + i * 90.0f, (float)img.h, 1.0f, c, 0.6f, BLEND_ADD);
    for (int j = 1; j < 9; ++j) {
        float y = y0 + (img.h - y0) * (j * j) / 64.0f;
        drawLine(img, 0, y, (float)img.w, y, 1.0f, c, 0.5f, BLEND_ADD);
    }
}

static void scatterStars(Image& img, Rng& rng, int count, float maxY)
{
    for (int i = 0; i < count; ++i) {
        float x = rngRange(rng, 0, (float)img.w), y = rngRange(rng, 0, maxY);
        float b = rngRange(rng, 0.2f, 0.9f);
        plot(img, (int)x, (int)y, hsv(rngRange(rng, 0.5f, 0.7f), 0.3f, b), 1.0f, BLEND_ADD);
    }
}

void paintLoaderScreen(Image& img, Image&, int, Rng& rng)
{
    // Shown over the whole letterbox (16:9) from a 2:1 picture: cells 1.125 times wider.
    gradientV(img, rgb(0.0f, 0.0f, 0.03f), rgb(0.08f, 0.0f, 0.1f));
    scatterStars(img, rng, 220, 150);
    float horizon = 176;
    addGlow(img, 256, horizon, 260, rgb(0.35f, 0.08f, 0.3f), 2.0f);
    fillEllipse(img, 256, horizon, 52, 52, rgb(1.0f, 0.45f, 0.2f), 0.8f, BLEND_ADD, 2.0f);
    for (int k = 0; k < 5; ++k) // slices through the sun, as on a sunset poster
        fillRect(img, 180, horizon - 26 + k * 6.0f, 332, horizon - 24 + k * 6.0f + k * 0.5f, grey(0), 1,
                 BLEND_OVER);
    fillRect(img, 0, horizon, 512, 256, rgb(0.02f, 0.0f, 0.05f), 1, BLEND_OVER);
    drawFloorGrid(img, horizon, rgb(0.9f, 0.2f, 0.8f));
    DotStyle title{9.3f, 8.2f, 0.86f, true, rgb(1.0f, 0.95f, 0.8f), BLEND_ADD};
    drawGlowText(img, "GROBULANT", 256, 40, title, rgb(0.9f, 0.4f, 0.1f), 6);
    DotStyle sub{2.9f, 2.6f, 0.9f, true, rgb(0.6f, 0.9f, 1.0f), BLEND_ADD};
    drawGlowText(img, "ZANTOMIRKA 2005 INVITATION", 256, 104, sub, rgb(0.1f, 0.3f, 0.6f), 3);
    DotStyle by{2.6f, 2.3f, 0.9f, true, rgb(1.0f, 0.8f, 1.0f), BLEND_ADD};
    drawTextCentred(img, "BY PLOVIX & SMORLIN", 256, 228, by);
    blackBorder(img, 2);
}

struct CreditRow {
    const char* handle;
    const char* role;
    const char* group;
    float hue;
};

static const CreditRow creditRows[] = {
    {"BRASK", "CODE", "PLOVIX", 0.55f},
    {"FOMBLE", "MUSIC", "PLOVIX", 0.08f},
    {"KROVATNI", "GRAPHICS", "SMORLIN", 0.85f},
    {"DWEEM", "ORGANISING", "SMORLIN", 0.3f},
};

void paintCredit(Image& img, Image&, int variant, Rng&)
{
    // The panel is stretched 4:3 wider on screen than the file, so cells are narrower.
    const CreditRow& row = creditRows[variant];
    Rgb tone = hsv(row.hue, 0.65f, 1.0f);
    addGlow(img, 256, 128, 300, scaled(tone, 0.12f), 1.5f);
    drawRing(img, 256, 128, 150, 1.5f, scaled(tone, 0.25f), 1, BLEND_ADD);
    DotStyle role{4.5f, 6.0f, 0.85f, true, mix(tone, grey(1), 0.4f), BLEND_ADD};
    drawTextCentred(img, (std::string("- ") + row.role + " -").c_str(), 256, 32, role);
    float cells = 6.0f * std::strlen(row.handle) - 1;
    float cw = std::fmin(12.0f, 440.0f / cells);
    DotStyle name{cw, 15.0f, 0.88f, true, mix(tone, grey(1), 0.7f), BLEND_ADD};
    drawGlowText(img, row.handle, 256, 84, name, scaled(tone, 0.8f), 7);
    drawLine(img, 120, 206, 392, 206, 2, scaled(tone, 0.6f), 1, BLEND_ADD);
    DotStyle group{3.0f, 4.0f, 0.85f, true, scaled(tone, 0.8f), BLEND_ADD};
    drawTextCentred(img, (std::string("OF ") + row.group).c_str(), 256, 214, group);
    blackBorder(img, 6);
}

void paintEndScreen(Image& img, Image&, int, Rng& rng)
{
    // Fills the letterbox exactly (16:9 from 2:1): cells 1.125 times wider than tall.
    gradientV(img, rgb(0.02f, 0.0f, 0.06f), rgb(0.0f, 0.02f, 0.04f));
    scatterStars(img, rng, 120, 256);
    DotStyle title{7.7f, 6.8f, 0.88f, true, rgb(1.0f, 0.9f, 0.6f), BLEND_ADD};
    drawGlowText(img, "ZANTOMIRKA", 256, 18, title, rgb(0.8f, 0.3f, 0.05f), 6);
    DotStyle year{6.0f, 5.3f, 0.88f, true, rgb(1.0f, 0.5f, 0.8f), BLEND_ADD};
    drawGlowText(img, "2005", 256, 80, year, rgb(0.6f, 0.1f, 0.4f), 5);
    drawLine(img, 96, 133, 416, 133, 1.5f, rgb(0.4f, 0.6f, 1.0f), 1, BLEND_ADD);
    DotStyle info{3.6f, 3.2f, 0.9f, true, rgb(0.7f, 0.9f, 1.0f), BLEND_ADD};
    drawTextCentred(img, "8-10 JULY 2005", 256, 144, info);
    drawTextCentred(img, "RAUTAHALLI, VELKOVA", 256, 172, info);
    DotStyle small{2.5f, 2.2f, 0.9f, true, rgb(0.9f, 0.8f, 1.0f), BLEND_ADD};
    drawTextCentred(img, "DEMOS - MUSIC - GRAPHICS - PARTY", 256, 208, small);
    drawTextCentred(img, "BRING YOUR COMPUTER. BE THERE!", 256, 228, small);
    blackBorder(img, 3);
}

struct WordRow {
    const char* lines[2];
    float hue;
};

// The words of the zooming pairs (mk pr / ti fo / zm 2005 / br plur), raveon and zm32.
static const WordRow wordRows[] = {
    {{"MAKE", nullptr}, 0.0f},    {{"PRODS", nullptr}, 0.12f}, {{"TIME", nullptr}, 0.55f},
    {{"FOR", nullptr}, 0.62f},    {{"ZANTO", "MIRKA"}, 0.8f},  {{"2005", nullptr}, 0.9f},
    {{"BRING", nullptr}, 0.3f},   {{"PLUR", nullptr}, 0.45f},  {{"RAVE", "ON"}, 0.15f},
    {{"ZM", nullptr}, 0.8f},
};

void paintPairWord(Image& img, Image&, int variant, Rng&)
{
    // Drawn nearest-sampled and additive (and inverted on every other flicker), so the
    // letters are whole fat pixels on black with a one-pixel black rim.
    const WordRow& row = wordRows[variant];
    int lines = row.lines[1] ? 2 : 1;
    int size = img.w;
    Rgb tone = hsv(row.hue, 0.7f, 1.0f);
    fillRect(img, 1, 1, size - 1.0f, size - 1.0f, scaled(tone, 0.3f), 1, BLEND_OVER);
    fillRect(img, 2, 2, size - 2.0f, size - 2.0f, grey(0), 1, BLEND_OVER);
    for (int l = 0; l < lines; ++l) {
        const char* text = row.lines[l];
        float cells = 6.0f * std::strlen(text) - 1;
        float cw = std::floor((size - 5) / cells);
        float ch = lines == 2 ? std::floor((size - 12) / 16.0f) : std::fmin(2 * cw, std::floor((size - 12) / 7.0f));
        float height = lines * 7 * ch + (lines - 1) * 2 * ch;
        float x = std::floor((size - textWidth(text, cw)) * 0.5f);
        float y = std::floor((size - height) * 0.5f) + l * 9 * ch;
        DotStyle shadow{cw, ch, 1.0f, false, scaled(tone, 0.45f), BLEND_OVER};
        drawText(img, text, x + 1, y + 1, shadow);
        DotStyle face{cw, ch, 1.0f, false, mix(tone, grey(1), 0.35f), BLEND_OVER};
        drawText(img, text, x, y, face);
    }
}

void paintEchoWords(Image& img, Image& alpha, int, Rng&)
{
    // The echo trail shows one band of this picture per beat, magnified: beat 0 the band
    // below the middle (half the width), beat 8 the band above it (three quarters of the
    // width). Colour covers the whole picture; the alpha image cuts out the letters.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            pixelAt(img, x, y) = hsv(0.75f + 0.35f * y / img.h + 0.1f * x / img.w, 0.55f, 1.0f);
    DotStyle upper{11.5f, 7.2f, 0.9f, true, grey(1), BLEND_MAX};
    drawTextCentred(alpha, "MIRKA", 256, 164, upper);
    DotStyle lower{8.0f, 7.6f, 0.9f, true, grey(1), BLEND_MAX};
    drawTextCentred(alpha, "ZANTO", 256, 294, lower);
}

void paintGrowthBackdrop(Image& img, Image& alpha, int, Rng& rng)
{
    // Drawn through a warp grid that mirrors it in s and does not flip JPEG rows, so it
    // appears turned by half a turn: painted upright here, then rotated.
    uint32_t seed = rngNext(rng);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float n = tileFbm(x / 64.0f, y / 64.0f, 8, 4, seed);
            float k = smooth01(0.35f, 0.8f, n);
            pixelAt(img, x, y) = Rgb{0.08f + 0.3f * k * k, 0.02f + 0.1f * k, 0.15f + 0.35f * k};
        }
    for (int r = 0; r < 5; ++r)
        drawRing(img, 256, 128, 40.0f + r * 36.0f, 1.5f, rgb(0.15f, 0.1f, 0.3f), 1, BLEND_ADD);
    DotStyle big{7.6f, 6.7f, 0.8f, true, rgb(0.55f, 0.45f, 0.8f), BLEND_ADD};
    drawGlowText(img, "ZANTOMIRKA", 256, 84, big, rgb(0.2f, 0.1f, 0.4f), 8);
    DotStyle small{3.4f, 3.0f, 0.8f, true, rgb(0.5f, 0.4f, 0.7f), BLEND_ADD};
    drawTextCentred(img, "2005", 256, 146, small);
    for (size_t i = 0; i < img.px.size(); ++i) {
        const Rgb& p = img.px[i];
        alpha.px[i] = grey(clamp01(std::fmax(p.r, std::fmax(p.g, p.b)) * 1.5f));
    }
    rotate180(img);
    rotate180(alpha);
}
