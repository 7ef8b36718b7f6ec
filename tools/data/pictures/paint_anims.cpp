// Film strips and short loops, all added over the frame (clamped) and on the arena
// tiles: bright drawings on black with a black rim. The dancer's poses are numbered so
// that the strip's frame order 3, 1, 4, 5, 2, 1, 4, 1 dances (up, down, left, right,
// jump, ...); the spinner's frames 1 to 7 turn two rings of lights by even steps, so the
// order 1 to 7 plays as a smooth turn; the mirror ball's four frames play back and forth.
#include "painters.h"

#include "font.h"

#include <cmath>
#include <cstdio>

// The film around a frame: strip, sprocket holes and the edge print.
static void drawFilmStrip(Image& img, Rgb tint, int frame, const char* mark)
{
    fillRect(img, 8, 4, 248, 252, scaled(tint, 0.18f), 1, BLEND_OVER);
    fillRect(img, 40, 24, 216, 232, grey(0), 1, BLEND_OVER);
    for (int k = 0; k < 8; ++k)
        for (int side = 0; side < 2; ++side) {
            float x = side ? 224.0f : 16.0f, y = 12 + k * 31.0f;
            fillRect(img, x, y, x + 16, y + 14, grey(0), 1, BLEND_OVER);
        }
    char print[16];
    std::snprintf(print, sizeof print, "%s %02d", mark, frame);
    DotStyle edge{1.5f, 1.5f, 1, false, scaled(tint, 0.7f), BLEND_OVER};
    drawText(img, print, 44, 236, edge);
}

struct Pose {
    float lift, lean;                     // body raised (negative) or lowered, torso tilt
    float armUp[2], armLow[2];            // left, right; angles from straight down, outwards
    float thigh[2], calf[2];
};

static const Pose poses[6] = {
    {0, 0, {0.25f, 0.25f}, {0.1f, 0.1f}, {0.12f, 0.12f}, {0.0f, 0.0f}},           // 1 arms down
    {-24, 0, {1.7f, 1.7f}, {2.2f, 2.2f}, {0.9f, 0.9f}, {-0.5f, -0.5f}},           // 2 jump
    {0, 0, {2.6f, 2.6f}, {2.9f, 2.9f}, {0.3f, 0.3f}, {0.15f, 0.15f}},             // 3 arms up
    {4, -0.25f, {2.3f, 0.6f}, {2.5f, 1.6f}, {0.45f, 0.05f}, {0.2f, 0.0f}},        // 4 to the left
    {4, 0.25f, {0.6f, 2.3f}, {1.6f, 2.5f}, {0.05f, 0.45f}, {0.0f, 0.2f}},         // 5 to the right
    {26, 0, {1.1f, 1.1f}, {2.3f, 2.3f}, {1.3f, 1.3f}, {-0.9f, -0.9f}},            // 6 crouch
};

// A limb from (x, y) at angle a from straight down, outwards for side −1 (left) or +1.
static void limb(Image& img, float& x, float& y, float a, float len, float side, Rgb c)
{
    float nx = x + side * std::sin(a) * len, ny = y + std::cos(a) * len;
    drawLine(img, x, y, nx, ny, 9, c, 1, BLEND_OVER);
    x = nx;
    y = ny;
}

void paintDancer(Image& img, Image&, int variant, Rng&)
{
    Rgb tint = rgb(1.0f, 0.6f, 0.2f);
    drawFilmStrip(img, tint, variant, "ZM");
    addGlow(img, 128, 128, 110, rgb(0.25f, 0.1f, 0.03f), 1.5f);
    const Pose& p = poses[variant - 1];
    Rgb body = rgb(1.0f, 0.85f, 0.55f);
    float hipX = 128, hipY = 150 + p.lift;
    float neckX = hipX + std::sin(p.lean) * 48, neckY = hipY - std::cos(p.lean) * 48;
    drawLine(img, hipX, hipY, neckX, neckY, 12, body, 1, BLEND_OVER);
    fillDisc(img, neckX + std::sin(p.lean) * 14, neckY - 16, 11, body, 1, BLEND_OVER);
    for (int s = 0; s < 2; ++s) {
        float side = s ? 1.0f : -1.0f;
        float x = neckX + side * 4, y = neckY + 4;
        limb(img, x, y, p.armUp[s], 26, side, body);
        limb(img, x, y, p.armLow[s], 24, side, body);
        x = hipX + side * 5;
        y = hipY;
        limb(img, x, y, p.thigh[s], 30, side, body);
        limb(img, x, y, p.calf[s], 30, side, body);
    }
    fillRect(img, 40, 214, 216, 216, scaled(tint, 0.5f), 1, BLEND_OVER); // the floor
    blackBorder(img, 4);
}

void paintSpinner(Image& img, Image&, int variant, Rng&)
{
    Rgb tint = rgb(0.3f, 0.8f, 1.0f);
    drawFilmStrip(img, tint, variant, "ZM");
    // Two tilted rings of lights turning against each other: eight outside, four inside.
    // Frame k turns them by k/7 of the gap between their lights, so frame 8 would equal
    // frame 1 and the strip's order 1..7 loops as one smooth turn.
    struct Light {
        float x, y, z, size;
        Rgb colour;
    };
    Light lights[12];
    for (int i = 0; i < 12; ++i) {
        bool outer = i < 8;
        float a = outer ? (variant - 1) * (twoPi / 8) / 7 + i * twoPi / 8
                        : -(variant - 1) * (twoPi / 4) / 7 + (i - 8) * twoPi / 4;
        float r = outer ? 78.0f : 40.0f;
        lights[i] = Light{128 + std::cos(a) * r, 128 + std::sin(a) * r * 0.38f, std::sin(a), outer ? 12.0f : 9.0f,
                          outer ? rgb(0.4f, 0.85f, 1.0f) : rgb(1.0f, 0.5f, 0.9f)};
    }
    for (int pass = 0; pass < 2; ++pass) // back halves first, then the front
        for (const Light& l : lights) {
            if ((l.z > 0) != (pass == 1))
                continue;
            float size = l.size * (1 + 0.35f * l.z);
            Rgb c = scaled(l.colour, 0.65f + 0.35f * l.z);
            addGlow(img, l.x, l.y, size * 2.5f, scaled(c, 0.5f), 2);
            fillDisc(img, l.x, l.y, size, c, 1, BLEND_OVER);
            fillDisc(img, l.x - size * 0.3f, l.y - size * 0.3f, size * 0.3f, grey(1), 0.7f, BLEND_OVER);
        }
    addGlow(img, 128, 128, 24, rgb(1.0f, 1.0f, 0.8f), 1.5f);
    drawLine(img, 128, 60, 128, 196, 3, scaled(tint, 0.5f), 1, BLEND_OVER); // the axis
    blackBorder(img, 4);
}

void paintSpeaker(Image& img, Image&, int variant, Rng&)
{
    // Two frames: the cone pushed out with a sound wave, then drawn back in.
    bool out = variant == 1;
    fillRect(img, 64, 24, 192, 232, grey(0.08f), 1, BLEND_OVER);
    drawLine(img, 64, 24, 192, 24, 2, grey(0.3f), 1, BLEND_OVER);
    for (int k = 0; k < 2; ++k) {
        float cy = k ? 170.0f : 78.0f, r = k ? 46.0f : 30.0f;
        float push = out ? 1.12f : 0.9f;
        drawRing(img, 128, cy, r * push, 4, rgb(0.9f, 0.5f, 0.2f), 1, BLEND_OVER);
        drawRing(img, 128, cy, r * 0.65f * push, 2, rgb(0.6f, 0.3f, 0.1f), 1, BLEND_OVER);
        fillDisc(img, 128, cy, r * 0.25f * push, rgb(1.0f, 0.7f, 0.3f), 1, BLEND_OVER);
    }
    if (out)
        for (int w = 0; w < 3; ++w)
            for (int side = 0; side < 2; ++side) {
                float r = 80 + w * 14.0f, a0 = side ? -0.6f : twoPi / 2 - 0.6f;
                for (int s = 0; s < 12; ++s) {
                    float a = a0 + 1.2f * s / 12, b = a0 + 1.2f * (s + 1) / 12;
                    drawLine(img, 128 + r * std::cos(a), 170 + r * std::sin(a), 128 + r * std::cos(b),
                             170 + r * std::sin(b), 3, rgb(1.0f, 0.9f, 0.4f), 1 - w * 0.3f, BLEND_ADD);
                }
            }
    blackBorder(img, 4);
}

void paintMirrorBall(Image& img, Image&, int variant, Rng&)
{
    // Four steps of a quarter facet each; played 1 2 3 4 3 2 it rocks to and fro.
    float cx = 128, cy = 120, r = 70;
    float shift = (variant - 1) * 0.25f;
    drawLine(img, cx, 8, cx, cy - r, 2, grey(0.4f), 1, BLEND_OVER);
    for (int y = (int)(cy - r); y <= (int)(cy + r); ++y)
        for (int x = (int)(cx - r); x <= (int)(cx + r); ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            float rr = dx * dx + dy * dy;
            if (rr > 1)
                continue;
            float lon = std::asin(dx / std::sqrt(1 - dy * dy + 1e-4f)) / (twoPi / 4) * 5 + shift;
            float lat = std::asin(dy) / (twoPi / 4) * 6;
            int fx = (int)std::floor(lon), fy = (int)std::floor(lat);
            bool seam = lon - fx < 0.12f || lat - fy < 0.12f;
            uint32_t h = (uint32_t)(fx * 73856093) ^ (uint32_t)(fy * 19349663);
            float v = 0.25f + 0.75f * ((h >> 9) % 100) / 100.0f;
            v *= 1.1f - 0.6f * std::sqrt(rr);
            pixelAt(img, x, y) = seam ? grey(0.05f) : scaled(rgb(0.85f, 0.9f, 1.0f), v);
        }
    for (int i = 0; i < 9; ++i) { // the spots it throws, moving with it
        float a = i * 0.7f + shift * 0.5f;
        float sx = cx + std::cos(a) * (95 + 10 * (i % 3)), sy = cy + std::sin(a) * 80 + 20;
        addGlow(img, sx, sy, 9, hsv(i / 9.0f, 0.4f, 1), 1.5f);
    }
    blackBorder(img, 4);
}

void paintWink(Image& img, Image&, int variant, Rng&)
{
    // The farewell loop: a smiling face that winks, with "SEE YOU" / "THERE!".
    float cx = 128, cy = 108;
    addGlow(img, cx, cy, 110, rgb(0.3f, 0.2f, 0.0f), 1.5f);
    fillDisc(img, cx, cy, 70, rgb(1.0f, 0.85f, 0.2f), 1, BLEND_OVER);
    fillEllipse(img, cx - 24, cy - 18, 8, 13, grey(0.05f), 1, BLEND_OVER, 1.5f);
    if (variant == 1)
        fillEllipse(img, cx + 24, cy - 18, 8, 13, grey(0.05f), 1, BLEND_OVER, 1.5f);
    else
        drawLine(img, cx + 14, cy - 16, cx + 34, cy - 16, 5, grey(0.05f), 1, BLEND_OVER);
    for (int k = 0; k < 20; ++k) {
        float a0 = 0.5f + 2.14f * k / 20, a1 = 0.5f + 2.14f * (k + 1) / 20;
        drawLine(img, cx + std::cos(a0) * 40, cy + 6 + std::sin(a0) * 30, cx + std::cos(a1) * 40,
                 cy + 6 + std::sin(a1) * 30, 6, grey(0.05f), 1, BLEND_OVER);
    }
    DotStyle words{5, 5, 0.85f, true, rgb(1.0f, 0.6f, 0.9f), BLEND_ADD};
    drawTextCentred(img, variant == 1 ? "SEE YOU" : "THERE!", cx, 196, words);
    blackBorder(img, 4);
}
