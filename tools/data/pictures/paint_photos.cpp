// The photographs of the party world (photo_images): halls with big screens and crowds,
// computers on tables, lasers, stages, skylines, the venue outside, and the "d_" shots
// of demo effects on the big screen. Each entry has its own kind, tint and layout drawn
// from its own generator, so no two are alike. All of them get film grain, a vignette
// and a black rim: the flicker overlay adds them clamped, and a bright rim would smear.
#include "painters.h"

#include "font.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The dispatch in paintPhoto names each PHOTO_ kind and sends everything else to paintDemoEffect,
// so a new photograph needs its own case there. Without one it would come out as a black picture
// with projector lines.
enum PhotoKind {
    PHOTO_HALL, PHOTO_TABLES, PHOTO_LASERS, PHOTO_SKYLINE, PHOTO_STAGE, PHOTO_MONITOR, PHOTO_DISCO,
    PHOTO_EXTERIOR, PHOTO_CROWD,
    DEMO_PLASMA, DEMO_TUNNEL, DEMO_CHECKER, DEMO_CUBE, DEMO_FIRE, DEMO_BARS, DEMO_STARFIELD,
};

// The meaning of option depends on the kind: monitors use it as a direct index into the listings,
// so it must stay within 0..2, the exterior compares it with 1, and the other kinds ignore it. The
// hue is a base to which the painters add offsets, so values such as 0.9 + 0.5 = 1.4 reach hsv.
struct PhotoRow {
    PhotoKind kind;
    float hue;  // main tint of the picture, in turns
    int option; // monitors: the machine (0 BASIC, 1 DOS, 2 tracker); outside: 1 by day
};

// Entries 0..45 of photo_images; 46 and 47 are the light flares of paint_lights.cpp.
static const PhotoRow photoRows[46] = {
    {PHOTO_HALL, 0.7f, 0},       // j_004
    {DEMO_PLASMA, 0.0f, 0},      // d_027
    {PHOTO_TABLES, 0.6f, 0},     // j_002
    {PHOTO_LASERS, 0.35f, 0},    // j_010
    {PHOTO_SKYLINE, 0.62f, 0},   // j_014
    {PHOTO_STAGE, 0.85f, 0},     // j_011
    {PHOTO_MONITOR, 0.6f, 0},    // j_022
    {PHOTO_DISCO, 0.75f, 0},     // j_007
    {PHOTO_HALL, 0.55f, 0},      // j_009
    {DEMO_TUNNEL, 0.1f, 0},      // d_025
    {PHOTO_EXTERIOR, 0.08f, 0},  // j_001
    {PHOTO_TABLES, 0.15f, 0},    // j_012
    {PHOTO_LASERS, 0.0f, 0},     // j_013
    {PHOTO_STAGE, 0.6f, 0},      // j_008
    {PHOTO_SKYLINE, 0.05f, 0},   // j_031
    {PHOTO_HALL, 0.9f, 0},       // j_016
    {PHOTO_MONITOR, 0.3f, 1},    // j_017
    {PHOTO_DISCO, 0.5f, 0},      // j_018
    {PHOTO_TABLES, 0.8f, 0},     // j_019
    {PHOTO_LASERS, 0.6f, 0},     // j_020
    {PHOTO_CROWD, 0.05f, 0},     // j_021
    {PHOTO_SKYLINE, 0.75f, 0},   // j_006
    {PHOTO_STAGE, 0.3f, 0},      // j_023
    {DEMO_CHECKER, 0.55f, 0},    // d_022
    {DEMO_CUBE, 0.8f, 0},        // d_023
    {PHOTO_HALL, 0.35f, 0},      // j_026
    {PHOTO_TABLES, 0.45f, 0},    // j_027
    {PHOTO_CROWD, 0.8f, 0},      // j_028
    {PHOTO_DISCO, 0.95f, 0},     // j_029
    {PHOTO_MONITOR, 0.9f, 2},    // j_030
    {PHOTO_EXTERIOR, 0.75f, 0},  // j_015
    {PHOTO_LASERS, 0.8f, 0},     // j_032
    {PHOTO_SKYLINE, 0.95f, 0},   // j_033
    {PHOTO_STAGE, 0.12f, 0},     // j_034
    {PHOTO_EXTERIOR, 0.55f, 1},  // j_035: by day, bright, since it is also multiplied over the frame
    {PHOTO_CROWD, 0.6f, 0},      // j_036
    {DEMO_FIRE, 0.05f, 0},       // d_001
    {DEMO_BARS, 0.0f, 0},        // d_005
    {DEMO_STARFIELD, 0.6f, 0},   // d_006
    {DEMO_PLASMA, 0.5f, 0},      // d_007
    {DEMO_TUNNEL, 0.7f, 0},      // d_008
    {DEMO_CHECKER, 0.15f, 0},    // d_015
    {DEMO_CUBE, 0.35f, 0},       // d_016
    {DEMO_FIRE, 0.6f, 0},        // d_017
    {DEMO_BARS, 0.5f, 0},        // d_018
    {DEMO_STARFIELD, 0.1f, 0},   // d_019
};

// ---- shared pieces ---------------------------------------------------------------------

// Rows of head-and-shoulder silhouettes from y0 down to the bottom, backlit at the rim.
static void drawCrowd(Image& img, Rng& rng, float y0, float scale, Rgb rim, bool handsUp)
{
    // Four rows are painted back to front, so each nearer and larger row covers the one behind it.
    // A call made after the background and the lights lets the silhouettes block them.
    int rows = 4;
    for (int r = 0; r < rows; ++r) {
        // k runs 0.25, 0.5, 0.75, 1, which gives sizes of 0.7, 0.9, 1.1 and 1.3 times scale. The
        // row heights fall at 15, 45, 75 and 105 percent of the way from y0 to the bottom, so the
        // heads of the front row are centred just below the picture and mainly raised arms and
        // head tops show.
        float k = (float)(r + 1) / rows;
        float size = scale * (0.5f + 0.8f * k);
        float y = y0 + (img.h - y0) * (0.15f + 0.3f * r);
        // Starting up to 10 pixels left of the picture keeps the rows from all beginning at the
        // same place. The step is a multiple of size, so scale has to be positive or the loop
        // would not advance.
        for (float x = rngRange(rng, -10, 0); x < img.w + 10; x += size * rngRange(rng, 1.3f, 2.0f)) {
            float hy = y + rngRange(rng, -3, 3) * k;
            Rgb body = grey(0.02f + 0.03f * (1 - k));
            // With handsUp false the test stops before drawing a random number, so the flag also
            // changes the positions of everyone who follows.
            if (handsUp && rngFloat(rng) < 0.4f) {
                float side = rngFloat(rng) < 0.5f ? -1.0f : 1.0f;
                // The arm goes in before the body, whose ellipse then hides its lower end at the
                // shoulder.
                drawLine(img, x + side * size * 0.5f, hy + size, x + side * size * 0.9f, hy - size * 1.3f,
                         size * 0.28f, body, 1, BLEND_OVER);
            }
            // The light behind the crowd catches the upper-left edge of every head and shoulder.
            Rgb edge = scaled(rim, 0.55f * (1 - 0.6f * k));
            // Each part is painted twice: first in the edge colour, shifted up and left by about a
            // tenth of size, then in the body colour at its true place. What stays uncovered is a
            // thin crescent, about 1.2 pixels wide for a size of 10. Swapping the pairs would hide
            // the body instead.
            fillEllipse(img, x - size * 0.12f, hy + size * 1.48f, size * 1.05f, size * 1.1f, edge, 1, BLEND_OVER, 1.5f);
            fillEllipse(img, x, hy + size * 1.6f, size * 1.05f, size * 1.1f, body, 1, BLEND_OVER, 1.5f);
            fillEllipse(img, x - size * 0.1f, hy - size * 0.1f, size * 0.5f, size * 0.58f, edge, 1, BLEND_OVER, 1.5f);
            fillEllipse(img, x, hy, size * 0.5f, size * 0.58f, body, 1, BLEND_OVER, 1.5f);
        }
    }
}

// A cone of light from (x, y) towards angle a, added with a soft edge.
static void addBeam(Image& img, float x, float y, float a, float spread, float length, Rgb c)
{
    // The cone is a triangle whose two long sides lie spread radians either side of a, so it opens
    // by twice spread. As y grows downwards, an angle of 1.57 points straight down.
    float xy[6] = {x, y, x + std::cos(a - spread) * length, y + std::sin(a - spread) * length,
                   x + std::cos(a + spread) * length, y + std::sin(a + spread) * length};
    // The beam gets a black picture of its own so that the blur softens the cone alone and not
    // what is already in img. Black adds nothing when the two are summed.
    Image beam;
    imageInit(beam, img.w, img.h, grey(0));
    fillPolygon(beam, xy, 3, c, 1, BLEND_OVER);
    blur(beam, 3, 2);
    addImage(img, beam);
}

// The picture on a big screen: a plasma in the tint's colours.
static void drawScreenPlasma(Image& img, float x0, float y0, float x1, float y1, float hue, float phase)
{
    // The loop writes through pixelAt without clipping to the picture, so the caller has to keep
    // the rectangle inside it. The hall does: its right edge is at most 226 and its bottom at most
    // 60 + 170 * 0.6 = 162.
    for (int y = (int)y0; y < (int)y1; ++y)
        for (int x = (int)x0; x < (int)x1; ++x) {
            float u = (x - x0) / (x1 - x0), v = (y - y0) / (y1 - y0);
            // The three sines sum to between -3 and 3, which swings the hue by at most 0.36 of a
            // turn around the tint, while the brightness stays within 0.55 to 0.95.
            float p = std::sin(u * 9 + phase) + std::sin(v * 7 - phase) + std::sin((u + v) * 6 + 2 * phase);
            pixelAt(img, x, y) = hsv(hue + 0.12f * p, 0.7f, 0.75f + 0.2f * std::sin(p * 2));
        }
}

// What the big screens and banners of the party show.
static const char* const captions[] = {"ZANTOMIRKA", "DEMO COMPO", "MUSIC COMPO", "WELCOME", "PRIZES", "GFX COMPO", "LIVE"};

static const char* pickCaption(Rng& rng)
{
    // The count comes from the array itself, so captions can be added without touching this line,
    // though that changes which one a given random number picks.
    return captions[rngNext(rng) % (sizeof captions / sizeof captions[0])];
}

static void fillHaze(Image& img, Rng& rng, Rgb c, float amount)
{
    // One seed is drawn for the whole picture, so the noise is continuous from pixel to pixel and
    // the generator advances by a single step whatever the image size.
    uint32_t seed = rngNext(rng);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // Squaring the noise thins out the middle values and leaves separate wisps: 0.5 adds a
            // quarter of amount where 0.9 adds about four fifths.
            float n = tileFbm(x / 64.0f, y / 64.0f, 4, 4, seed);
            plot(img, x, y, c, amount * n * n, BLEND_ADD);
        }
}

// ---- photographs -----------------------------------------------------------------------

static void paintHall(Image& img, Rng& rng, float hue)
{
    gradientV(img, hsv(hue, 0.6f, 0.12f), hsv(hue, 0.5f, 0.05f));
    for (int i = 0; i < 10; ++i) // truss lights along the ceiling
        addGlow(img, 12 + i * 26.0f, 14 + rngRange(rng, -2, 2), 14, hsv(hue + rngRange(rng, -0.1f, 0.1f), 0.4f, 0.8f), 2);
    // The limits for x0 depend on w so that the screen keeps at least 30 pixels on either side:
    // the widest, 170, can start between 30 and 56.
    float w = rngRange(rng, 110, 170), h = w * 0.6f;
    float x0 = rngRange(rng, 30, 226 - w), y0 = rngRange(rng, 36, 60);
    // The halo must come before the dark frame and the screen, which cover its middle and leave
    // the light around them. Halo, plasma and the rim of the crowd share the hue half a turn from
    // the hall's, so the room looks lit by the screen.
    addGlow(img, x0 + w / 2, y0 + h / 2, w, hsv(hue + 0.5f, 0.5f, 0.35f), 1.5f);
    fillRect(img, x0 - 3, y0 - 3, x0 + w + 3, y0 + h + 3, grey(0.02f), 1, BLEND_OVER);
    drawScreenPlasma(img, x0, y0, x0 + w, y0 + h, hue + 0.5f, rngRange(rng, 0, 6));
    const char* caption = pickCaption(rng);
    // A letter takes six cells, so the second term is the size at which the caption just fills the
    // screen. For w = 124 a caption of ten letters gets the cap of 124 / 62 = 2, while the eleven
    // of MUSIC COMPO bring it down to 124 / 66, about 1.88.
    float cell = std::fmin(w / 62, w / (6.0f * std::strlen(caption)));
    DotStyle logo{cell, cell, 0.9f, true, grey(1), BLEND_OVER};
    drawTextCentred(img, caption, x0 + w / 2, y0 + h * 0.4f, logo);
    if (rngFloat(rng) < 0.5f) // a pair of small side screens repeating the picture
        for (int side = 0; side < 2; ++side) {
            float sx = side ? 220.0f : 8.0f;
            fillRect(img, sx, y0 + 10, sx + 28, y0 + 30, hsv(hue + 0.5f, 0.5f, 0.7f), 1, BLEND_OVER);
        }
    drawCrowd(img, rng, rngRange(rng, 140, 165), rngRange(rng, 7, 13), hsv(hue + 0.5f, 0.4f, 0.8f), rngFloat(rng) < 0.3f);
}

static void paintTables(Image& img, Rng& rng, float hue)
{
    gradientV(img, grey(0.08f), hsv(hue, 0.3f, 0.15f));
    for (int i = 0; i < 4; ++i) // fluorescent tubes
        fillRect(img, 30 + i * 56.0f, 10, 62 + i * 56.0f, 13, rgb(0.9f, 0.95f, 1.0f), 0.8f, BLEND_OVER);
    DotStyle banner{2, 2, 0.9f, true, hsv(hue + 0.5f, 0.6f, 0.9f), BLEND_ADD};
    drawTextCentred(img, pickCaption(rng), rngRange(rng, 90, 166), 30, banner);
    float vanishX = rngRange(rng, 70, 186);
    // This gives three to five rows of tables.
    int rows = 3 + (int)(rngNext(rng) % 3);
    for (int row = 0; row < rows; ++row) { // tables from the back to the front
        // Squaring k gives the perspective: rows bunch together at the back and spread towards the
        // viewer. With four rows, y is 80, 110, 160 and 230 and depth about 0.34, 0.48, 0.69 and
        // 1. All sizes on the row are multiplied by depth, so furniture, machines and people
        // shrink together.
        float k = (row + 1) / (float)rows;
        float y = 70 + 160 * k * k;
        float depth = 0.3f + 0.7f * k * k;
        fillRect(img, 0, y, 256, y + 10 * depth, hsv(hue, 0.2f, 0.25f + 0.1f * k), 1, BLEND_OVER);
        // Both the start and the spacing scale with depth around vanishX, so the columns of
        // machines draw together towards that point in the rows further back. The random shift
        // keeps them from lining up exactly.
        for (float x = vanishX - 140 * depth + rngRange(rng, 0, 30); x < 256; x += 44 * depth) {
            float mw = 24 * depth, mh = 18 * depth;
            // Half of the screens share the colour opposite the room's tint and the others get a
            // hue of their own, for which a second random number is drawn.
            Rgb screen = hsv(rngFloat(rng) < 0.5f ? hue + 0.5f : rngFloat(rng), 0.6f, 0.9f);
            // The order is glow, case, screen, then the person, each covering part of the one
            // before. The glow thus shows around the case, and the head stands in front of the lit
            // screen.
            addGlow(img, x, y - mh * 0.6f, mw * 1.4f, scaled(screen, 0.25f), 2);
            fillRect(img, x - mw / 2 - 2, y - mh - 4, x + mw / 2 + 2, y - 2, rgb(0.75f, 0.72f, 0.62f), 1, BLEND_OVER);
            fillRect(img, x - mw / 2, y - mh - 2, x + mw / 2, y - 4, screen, 1, BLEND_OVER);
            if (rngFloat(rng) < 0.6f) { // someone at the machine, seen from behind
                float hx = x + rngRange(rng, -0.2f, 0.2f) * mw;
                fillEllipse(img, hx, y + 4 * depth, 11 * depth, 8 * depth, grey(0.03f), 1, BLEND_OVER, 1);
                fillEllipse(img, hx, y - mh * 0.3f, 5 * depth, 6 * depth, grey(0.03f), 1, BLEND_OVER, 1);
            }
        }
    }
}

static void paintLasers(Image& img, Rng& rng, float hue)
{
    gradientV(img, hsv(hue, 0.5f, 0.04f), grey(0.01f));
    fillHaze(img, rng, hsv(hue, 0.4f, 0.2f), 1.0f);
    float sx = rngRange(rng, 60, 196), sy = rngRange(rng, 20, 60);
    int beams = 8 + (int)rngRange(rng, 0, 10);
    // Every beam is drawn twice: wide into this separate picture, which is blurred and added
    // afterwards, and thin and half whitened straight into img, where it stays sharp as the core.
    Image glow;
    imageInit(glow, img.w, img.h, grey(0));
    for (int i = 0; i < beams; ++i) {
        // The fan covers 0.3 to 2.8 radians, which is downwards from right to left. Even with 18
        // beams the spacing is about 0.14, more than two opposite jitters of 0.05 together, so
        // neighbours do not change places.
        float a = 0.3f + 2.5f * i / beams + rngRange(rng, -0.05f, 0.05f);
        Rgb c = hsv(hue + rngRange(rng, -0.05f, 0.05f), 0.8f, 1.0f);
        // A length of 400 exceeds the diagonal of a 256 by 256 picture, about 362, so no beam ends
        // visibly inside it.
        drawLine(glow, sx, sy, sx + std::cos(a) * 400, sy + std::sin(a) * 400, 3, c, 0.8f, BLEND_ADD);
        drawLine(img, sx, sy, sx + std::cos(a) * 400, sy + std::sin(a) * 400, 1, mix(c, grey(1), 0.5f), 1, BLEND_ADD);
    }
    blur(glow, 3, 2);
    addImage(img, glow);
    addGlow(img, sx, sy, 20, grey(1), 2);
    drawCrowd(img, rng, 170, rngRange(rng, 7, 10), hsv(hue, 0.5f, 0.9f), rngFloat(rng) < 0.5f);
}

static void paintSkyline(Image& img, Rng& rng, float hue)
{
    // Reddish hues at both ends of the colour circle mean dusk with an orange horizon; the others
    // give a night sky with a moon. Of the four skyline rows, 0.05 and 0.95 are dusk, 0.62 and
    // 0.75 night.
    bool dusk = hue < 0.2f || hue > 0.9f;
    gradientV(img, dusk ? rgb(0.15f, 0.1f, 0.35f) : rgb(0.01f, 0.02f, 0.08f),
              dusk ? rgb(0.95f, 0.45f, 0.2f) : hsv(hue, 0.6f, 0.3f));
    for (int i = 0; i < 80; ++i)
        plot(img, (int)rngRange(rng, 0, 256), (int)rngRange(rng, 0, 100), grey(rngRange(rng, 0.3f, 0.9f)), 1, BLEND_ADD);
    if (!dusk)
        fillDisc(img, rngRange(rng, 30, 226), rngRange(rng, 20, 60), 12, rgb(0.95f, 0.93f, 0.8f), 1, BLEND_OVER);
    // The first layer is the distant one, taller and slightly lighter; the second stands 20 pixels
    // lower, is almost black and covers its foot.
    for (int layer = 0; layer < 2; ++layer) {
        float base = 200 + layer * 20.0f;
        for (float x = rngRange(rng, -20, 0); x < 256;) {
            float bw = rngRange(rng, 14, 36), bh = rngRange(rng, 40, 140) * (layer ? 0.7f : 1.0f);
            Rgb wall = grey(layer ? 0.02f : 0.06f);
            // The walls run down to the bottom of the picture and not just to base, so no sky
            // shows under the buildings or between the layers.
            fillRect(img, x, base - bh, x + bw, 256, wall, 1, BLEND_OVER);
            for (float wy = base - bh + 5; wy < base - 4; wy += 6)
                for (float wx = x + 3; wx < x + bw - 3; wx += 5)
                    if (rngFloat(rng) < 0.35f)
                        fillRect(img, wx, wy, wx + 2, wy + 3, rgb(1.0f, 0.85f, 0.45f), rngRange(rng, 0.5f, 1), BLEND_OVER);
            // Only the distant layer can reach this height, since the nearer one is limited to 140
            // * 0.7 = 98.
            if (bh > 120) // antenna light
                addGlow(img, x + bw / 2, base - bh - 8, 6, rgb(1, 0.1f, 0.1f), 1.5f);
            x += bw + rngRange(rng, 0, 6);
        }
    }
}

static void paintStage(Image& img, Rng& rng, float hue)
{
    gradientV(img, grey(0.02f), hsv(hue, 0.7f, 0.15f));
    fillHaze(img, rng, hsv(hue, 0.5f, 0.25f), 1.0f);
    // The lamps hang along the top edge and point down, up to half a radian to either side. The
    // opaque stage front painted below cuts the beams off at its edge, so it has to follow them.
    for (int i = 0; i < 4; ++i)
        addBeam(img, 40 + i * 58.0f, 0, 1.57f + rngRange(rng, -0.5f, 0.5f), 0.14f, 260,
                scaled(hsv(hue + i * 0.08f, 0.6f, 1), 0.35f));
    DotStyle banner{2.4f, 2.4f, 0.8f, true, rgb(1.0f, 0.9f, 0.6f), BLEND_ADD};
    drawTextCentred(img, pickCaption(rng), 128, 40, banner);
    fillRect(img, 0, 170, 256, 256, grey(0.05f), 1, BLEND_OVER);       // stage front
    fillRect(img, 0, 168, 256, 171, hsv(hue, 0.5f, 0.6f), 1, BLEND_OVER); // its lit edge
    for (int side = 0; side < 2; ++side) { // speaker stacks
        float x = side ? 206.0f : 10.0f;
        fillRect(img, x, 90, x + 40, 170, grey(0.03f), 1, BLEND_OVER);
        for (int k = 0; k < 3; ++k)
            drawRing(img, x + 20, 105 + k * 24.0f, 9, 2, grey(0.2f), 1, BLEND_OVER);
    }
    fillRect(img, 90, 135, 166, 170, grey(0.08f), 1, BLEND_OVER); // the booth
    fillRect(img, 100, 128, 124, 136, rgb(0.6f, 0.8f, 1.0f), 1, BLEND_OVER);
    // The performer comes after the booth, so the body overlaps it. The crowd comes last and
    // stands in front of the whole stage.
    fillEllipse(img, 140, 118, 9, 10, grey(0.02f), 1, BLEND_OVER, 1);   // the performer
    fillEllipse(img, 140, 142, 16, 20, grey(0.02f), 1, BLEND_OVER, 1);
    drawCrowd(img, rng, 200, 9, hsv(hue, 0.5f, 0.9f), true);
}

// The machine selects the paper, the ink and the listing. The colours would accept any other
// number as a tracker, but the listings have three rows, so it must be 0, 1 or 2.
static void paintMonitor(Image& img, Rng& rng, int machine)
{
    gradientV(img, rgb(0.12f, 0.1f, 0.08f), rgb(0.25f, 0.2f, 0.15f));
    fillRect(img, 20, 16, 236, 200, rgb(0.72f, 0.68f, 0.58f), 1, BLEND_OVER); // the case
    fillRect(img, 34, 28, 222, 178, grey(0.05f), 1, BLEND_OVER);
    Rgb paper = machine == 0 ? rgb(0.25f, 0.19f, 0.55f) : grey(0.01f);
    Rgb ink = machine == 0 ? rgb(0.55f, 0.5f, 0.85f) : machine == 1 ? grey(0.75f) : rgb(0.4f, 1.0f, 0.5f);
    fillRect(img, 40, 34, 216, 172, paper, 1, BLEND_OVER);
    static const char* listings[3][8] = {
        {"10 PRINT \"ZANTO\"", "20 POKE 53280,0", "30 GOTO 10", "RUN", "ZANTO", "ZANTO", "ZANTO", "READY."},
        {"MOV AX,13H", "INT 10H", "MOV DI,0", "LOOP1:", "STOSB", "INC AL", "JMP LOOP1", "C:\\>"},
        {"00 C-3 01 A10", "01 --- 00 000", "02 E-3 02 C20", "03 --- 00 000", "04 G-3 01 A10",
         "05 --- 00 000", "06 C-4 03 F04", "07 --- 00 000"},
    };
    DotStyle text{1.8f, 1.8f, 1, false, ink, BLEND_OVER};
    // Eight lines at a spacing of 16 start between 40 and 152, which keeps them above the lower
    // edge of the glass at 172.
    for (int l = 0; l < 8; ++l)
        drawText(img, listings[machine][l], 46, 40 + l * 16.0f, text);
    // The glow is in the ink's colour, as if the text lit the glass and the case around it. It
    // precedes the scan lines so that they darken it too.
    addGlow(img, 128, 100, 130, scaled(ink, 0.12f), 2);
    for (int y = 34; y < 172; y += 2) // scan lines
        fillRect(img, 40, (float)y, 216, y + 1.0f, grey(0), 0.2f, BLEND_OVER);
    fillRect(img, 10, 214, 246, 256, rgb(0.78f, 0.74f, 0.64f), 1, BLEND_OVER); // keyboard
    for (int r = 0; r < 3; ++r)
        for (float x = 16 + r * 4.0f; x < 236; x += 14)
            fillRect(img, x, 220 + r * 12.0f, x + 11, 230 + r * 12.0f, rgb(0.55f, 0.5f, 0.45f), 1, BLEND_OVER);
    // This is the only random value in the painter, so two pictures of the same machine would
    // differ just in this spot and in the grain added later.
    addGlow(img, rngRange(rng, 60, 200), 30, 40, grey(0.15f), 2); // a reflection on the glass
}

static void paintDisco(Image& img, Rng& rng, float hue)
{
    gradientV(img, hsv(hue, 0.6f, 0.08f), grey(0.02f));
    float bx = rngRange(rng, 90, 166), by = rngRange(rng, 60, 90), br = 34;
    drawLine(img, bx, 0, bx, by - br, 2, grey(0.3f), 1, BLEND_OVER);
    // Here too pixelAt gets no clipping, which works because the ball always lies inside the
    // picture: x stays within 56 to 200 and y within 26 to 124.
    for (int y = (int)(by - br); y <= (int)(by + br); ++y)
        for (int x = (int)(bx - br); x <= (int)(bx + br); ++x) {
            float dx = (x - bx) / br, dy = (y - by) / br;
            if (dx * dx + dy * dy > 1)
                continue;
            // Dividing by the half width of the ball at this height turns dx into the sine of a
            // longitude, so the mirror tiles narrow towards the edge as on a real sphere. The 1e-4
            // avoids a division by zero at the poles, and the clamp keeps rounding from pushing
            // asin outside -1..1, where it would return NaN.
            int fx = (int)std::floor(std::asin(std::fmax(-1.f, std::fmin(1.f, dx / std::sqrt(1 - dy * dy + 1e-4f)))) * 6);
            int fy = (int)std::floor(std::asin(dy) * 8);
            // The hash gives all pixels of one tile the same brightness, between 0.2 and 1. The
            // products are computed as int before the cast: fx lies within -10..9 and fits easily,
            // but the first factor would overflow once a tile index passed 29.
            uint32_t h = (uint32_t)(fx * 73856093) ^ (uint32_t)(fy * 19349663);
            float v = 0.2f + 0.8f * ((h >> 7) % 100) / 100.0f;
            pixelAt(img, x, y) = scaled(mix(grey(1), hsv(hue, 0.5f, 1), 0.3f), v * (1.1f - 0.5f * (dx + dy)));
        }
    for (int i = 0; i < 60; ++i) { // reflected spots all over the room
        float x = rngRange(rng, 0, 256), y = rngRange(rng, 0, 256);
        Rgb c = hsv(hue + rngRange(rng, -0.15f, 0.15f), 0.5f, 1);
        addGlow(img, x, y, rngRange(rng, 3, 7), c, 1.5f);
        // The first eight spots get a faint ray from the ball, which ties the scattered lights to
        // their source without filling the room with lines.
        if (i < 8)
            drawLine(img, bx, by, x, y, 1, scaled(c, 0.25f), 1, BLEND_ADD);
    }
    drawCrowd(img, rng, 185, 8, hsv(hue, 0.4f, 0.7f), rngFloat(rng) < 0.5f);
}

static void paintExterior(Image& img, Rng& rng, float hue, bool day)
{
    gradientV(img, day ? rgb(0.45f, 0.7f, 1.0f) : hsv(hue, 0.7f, 0.25f), day ? rgb(0.85f, 0.92f, 1.0f) : hsv(hue + 0.1f, 0.6f, 0.7f));
    uint32_t seed = rngNext(rng);
    // The clouds cover the upper 120 rows, and the building, whose roof lies at 80 to 100, is
    // painted over their lower part.
    for (int y = 0; y < 120; ++y) // clouds
        for (int x = 0; x < 256; ++x) {
            float n = tileFbm(x / 48.0f, y / 24.0f, 16, 4, seed);
            plot(img, x, y, day ? grey(1) : hsv(hue + 0.05f, 0.4f, 0.9f), smooth01(0.55f, 0.8f, n) * 0.8f, BLEND_OVER);
        }
    float roof = rngRange(rng, 80, 100);
    Rgb wall = day ? rgb(0.75f, 0.72f, 0.68f) : grey(0.12f);
    // Windows and sign are placed relative to roof and move with it, while the door and the ground
    // stay fixed at 200, so the wall is what stretches.
    fillRect(img, 20, roof, 236, 200, wall, 1, BLEND_OVER);
    fillRect(img, 14, roof - 8, 242, roof, scaled(wall, 0.7f), 1, BLEND_OVER);
    for (int i = 0; i < 8; ++i) // windows, lit from inside at dusk
        fillRect(img, 32 + i * 26.0f, roof + 20, 48 + i * 26.0f, roof + 44,
                 day ? rgb(0.3f, 0.4f, 0.55f) : hsv(hue + 0.5f, 0.5f, 0.9f), 1, BLEND_OVER);
    fillRect(img, 110, 174, 146, 200, day ? rgb(0.3f, 0.25f, 0.2f) : rgb(1.0f, 0.8f, 0.5f), 1, BLEND_OVER);
    // At night the sign is added to the dark wall and glows. By day the wall is already near 0.7,
    // and adding red to it would give a washed-out pink, so the sign is painted opaque.
    DotStyle sign{2.2f, 2.4f, 0.85f, true, day ? rgb(0.8f, 0.1f, 0.2f) : rgb(1.0f, 0.4f, 0.9f), day ? BLEND_OVER : BLEND_ADD};
    drawTextCentred(img, "ZANTOMIRKA 2005", 128, roof + 52, sign);
    fillRect(img, 0, 200, 256, 256, day ? rgb(0.35f, 0.5f, 0.25f) : grey(0.05f), 1, BLEND_OVER);
    // The first person stands at about 150, just right of the door that ends at 146, and the line
    // goes on at 7 pixel steps to about 241.
    for (int i = 0; i < 14; ++i) { // the queue at the door
        float x = 150 + i * 7.0f + rngRange(rng, -2, 2), s = rngRange(rng, 0.9f, 1.2f);
        Rgb coat = day ? hsv(rngFloat(rng), 0.5f, 0.5f) : grey(0.02f);
        fillEllipse(img, x, 203 - 14 * s, 3.2f * s, 3.6f * s, day ? rgb(0.9f, 0.7f, 0.55f) : grey(0.02f), 1, BLEND_OVER, 1);
        fillRect(img, x - 4 * s, 203 - 10 * s, x + 4 * s, 205 + 8 * s, coat, 1, BLEND_OVER);
    }
}

static void paintCrowdPhoto(Image& img, Rng& rng, float hue)
{
    gradientV(img, hsv(hue, 0.7f, 0.35f), hsv(hue + 0.1f, 0.8f, 0.1f));
    float lx = rngRange(rng, 70, 186);
    addGlow(img, lx, 70, 180, hsv(hue, 0.5f, 0.9f), 1.5f);
    addGlow(img, lx, 70, 40, grey(1), 1.5f);
    // The rays leave the light in any direction and are narrow, so they form an irregular star
    // behind the heads. The crowd drawn afterwards is the largest of the party pictures and covers
    // the lower half.
    for (int i = 0; i < 5; ++i)
        addBeam(img, lx, 70, rngRange(rng, 0, twoPi), 0.05f, 300, scaled(hsv(hue + 0.1f * i, 0.5f, 1), 0.3f));
    drawCrowd(img, rng, 120, rngRange(rng, 13, 17), hsv(hue, 0.3f, 1), true);
}

// ---- demo effects on the big screen ----------------------------------------------------

static void paintDemoEffect(Image& img, Rng& rng, PhotoKind kind, float hue)
{
    // The phase is the moment at which the effect is frozen. It feeds every kind except the star
    // field, so two entries of one kind show different frames and not just different colours.
    float phase = rngRange(rng, 0, 6);
    // The first pass gives each pixel its colour. Plasma, tunnel, checker and fire are finished by
    // it; bars, cube and star field get a dim backdrop here and their shapes afterwards.
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float u = (x + 0.5f) / img.w - 0.5f, v = (y + 0.5f) / img.h - 0.5f;
            Rgb c = grey(0);
            switch (kind) {
            case DEMO_PLASMA: {
                float p = std::sin(u * 11 + phase) + std::sin(v * 13 - phase) + std::sin(std::sqrt(u * u + v * v) * 25 + phase);
                c = hsv(hue + 0.15f * p, 0.8f, 0.6f + 0.4f * std::sin(p * 3));
                break;
            }
            case DEMO_TUNNEL: {
                // The depth in the tunnel is the inverse of the distance from the centre: 0.3 / d
                // is 1 at 0.3 and 3 at 0.1, so the rings crowd together inwards. The small
                // constant keeps the division finite, and the fade below d = 1/3 hides the centre,
                // where the rings become finer than a pixel.
                float d = std::sqrt(u * u + v * v) + 1e-3f, a = std::atan2(v, u);
                // The angle gives 16 sectors per turn, and the even number makes the checks meet
                // correctly where atan2 jumps from pi to -pi. Adding 16 makes the sector numbers
                // positive without changing which are odd.
                int check = ((int)std::floor(0.3f / d + phase) + (int)std::floor(a * 8 / twoPi * 2 + 16)) & 1;
                c = scaled(hsv(hue + (check ? 0.0f : 0.5f), 0.6f, 1), clamp01(d * 3));
                break;
            }
            case DEMO_CHECKER: {
                // One value sets both the rotation and the zoom, which lies between 2 and 10
                // squares across the picture.
                float ca = std::cos(phase), sa = std::sin(phase), z = 6 + 4 * std::sin(phase);
                float ru = (u * ca - v * sa) * z, rv = (u * sa + v * ca) * z;
                // It has to be floor and not a plain cast: truncation would put -0.5 and 0.5 both
                // into square 0 and double the width of the squares along the axes.
                int check = ((int)std::floor(ru) + (int)std::floor(rv)) & 1;
                float ring = 0.5f + 0.5f * std::sin((ru * ru + rv * rv) * 0.4f);
                c = check ? hsv(hue, 0.7f, 0.5f + 0.5f * ring) : hsv(hue + 0.5f, 0.6f, 0.15f);
                break;
            }
            case DEMO_FIRE: {
                float n = tileFbm(x / 24.0f, y / 12.0f + phase * 4, 64, 4, (uint32_t)(phase * 1000));
                // Heat rises from the top to the bottom and the noise roughens the boundary. At
                // middling noise the top gives -0.3, clamped to 0, and the bottom 1.1, clamped to
                // 1. The channels then start one after another: heat 0.4 is (0.88, 0.18, 0), a
                // deep red, and 0.8 is (1, 1, 0.2), yellow.
                float heat = clamp01((v + 0.5f) * 1.4f - 0.3f + (n - 0.5f) * 1.2f);
                c = Rgb{clamp01(heat * 2.2f), clamp01(heat * 2.2f - 0.7f), clamp01(heat * 3 - 2.2f)};
                // For fire the hue is a mere switch: above 0.3 red and blue change places,
                // otherwise the colours stay as they are.
                if (hue > 0.3f)
                    c = Rgb{c.b, c.g, c.r}; // a blue flame
                break;
            }
            case DEMO_BARS:
            case DEMO_CUBE:
            case DEMO_STARFIELD:
                c = hsv(hue, 0.7f, 0.08f + 0.1f * (v + 0.5f));
                break;
            default:
                break;
            }
            pixelAt(img, x, y) = c;
        }
    if (kind == DEMO_BARS) {
        for (int b = 0; b < 7; ++b) {
            float yc = 128 + 90 * std::sin(phase + b * 0.45f);
            Rgb tone = hsv(hue + b / 7.0f, 0.8f, 1);
            for (int y = (int)yc - 9; y <= (int)yc + 9; ++y) {
                // The distance from yc stays below 10 even after the cast drops its fraction, for
                // example 9.9 for yc = 100.9 and y = 91, so k never turns negative. Squaring it
                // gives the bar a bright core and soft edges.
                float k = 1 - std::fabs(y - yc) / 10;
                fillRect(img, 0, (float)y, 256, y + 1.0f, scaled(tone, k * k), 1, BLEND_MAX);
            }
        }
        DotStyle scroll{2.4f, 3.0f, 0.9f, true, grey(1), BLEND_OVER};
        const char* text = "GREETINGS TO ALL";
        for (int i = 0; text[i]; ++i) { // a sine scroller: each letter on its own height
            // drawText takes a whole string, so each letter is wrapped in a terminated one of its
            // own. Sixteen letters at 15 pixels, just over the six cells of 2.4 that each needs,
            // fill the width from 10 to 250.
            char one[2] = {text[i], 0};
            drawText(img, one, 10 + i * 15.0f, 196 + 12 * std::sin(i * 0.45f + phase), scroll);
        }
    } else if (kind == DEMO_CUBE) {
        // Turned and tilted enough that three faces always show.
        float turn = 0.45f + 0.06f * phase, tilt = 0.4f + 0.04f * phase;
        float ca = std::cos(turn), sa = std::sin(turn), cb = std::cos(tilt), sb = std::sin(tilt);
        float px[8], py[8], pz[8];
        for (int i = 0; i < 8; ++i) {
            float x = i & 1 ? 1.f : -1.f, y = i & 2 ? 1.f : -1.f, z = i & 4 ? 1.f : -1.f;
            float x1 = x * ca - z * sa, z1 = x * sa + z * ca;
            float y1 = y * cb - z1 * sb, z2 = y * sb + z1 * cb;
            // Corners lie at most 1.73 from the cube's centre, so moving it 4 away keeps the depth
            // between about 2.3 and 5.7 and the divisions below well clear of zero. A point 1 off
            // the axis at depth 4 lands 55 pixels from the middle.
            pz[i] = z2 + 4;
            px[i] = 128 + x1 * 220 / pz[i];
            py[i] = 128 + y1 * 220 / pz[i];
        }
        // Faces far to near (the painter's order suffices for one convex body), lit by facing.
        static const int faces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
        int order[6] = {0, 1, 2, 3, 4, 5};
        float depth[6];
        for (int f = 0; f < 6; ++f)
            depth[f] = pz[faces[f][0]] + pz[faces[f][1]] + pz[faces[f][2]] + pz[faces[f][3]];
        // Sorting indices and not the faces themselves keeps f tied to its face, so its hue does
        // not depend on the drawing order. The hidden faces are painted too and then covered.
        std::sort(order, order + 6, [&](int a, int b) { return depth[a] > depth[b]; });
        for (int f : order) {
            const int* q = faces[f];
            float ax = px[q[1]] - px[q[0]], ay = py[q[1]] - py[q[0]];
            float bx = px[q[3]] - px[q[0]], by = py[q[3]] - py[q[0]];
            // The cross product of two edges is the face's area on the screen, larger the more it
            // turns towards the viewer. fabs removes the sign, which depends on the corner order.
            // Edges of 100 by 60 pixels at a right angle give 0.5 and a brightness of 0.625.
            float facing = std::fabs(ax * by - ay * bx) / 12000;
            float xy[8];
            for (int k = 0; k < 4; ++k) {
                xy[2 * k] = px[q[k]];
                xy[2 * k + 1] = py[q[k]];
            }
            fillPolygon(img, xy, 4, hsv(hue + 0.05f * f, 0.6f, 0.25f + 0.75f * clamp01(facing)), 1, BLEND_OVER);
            for (int k = 0; k < 4; ++k)
                drawLine(img, xy[2 * k], xy[2 * k + 1], xy[(2 * k + 2) % 8], xy[(2 * k + 3) % 8], 1.5f,
                         hsv(hue, 0.3f, 1), 1, BLEND_OVER);
        }
    } else if (kind == DEMO_STARFIELD) {
        for (int i = 0; i < 160; ++i) {
            // The streaks point away from the centre, and length, width and brightness all grow
            // with the distance, which gives the impression of flying forwards. A star at 60 is 6
            // to 24 pixels long, 1.6 wide and half bright; from 120 outwards it is white.
            float a = rngRange(rng, 0, twoPi), d0 = rngRange(rng, 5, 150), len = d0 * rngRange(rng, 0.1f, 0.4f);
            drawLine(img, 128 + std::cos(a) * d0, 128 + std::sin(a) * d0, 128 + std::cos(a) * (d0 + len),
                     128 + std::sin(a) * (d0 + len), 1 + d0 / 100, grey(clamp01(d0 / 120)), 1, BLEND_ADD);
        }
        DotStyle logo{4, 4, 0.9f, true, hsv(hue, 0.5f, 1), BLEND_OVER};
        drawTextCentred(img, "GROBULANT", 128, 114, logo);
    }
    // These lines come last so that they cross the letters, the cube and the stars as well as the
    // background.
    for (int y = 0; y < img.h; y += 3) // the projector's lines, seen up close
        fillRect(img, 0, (float)y, (float)img.w, y + 1.0f, grey(0), 0.25f, BLEND_OVER);
}

// The variant indexes photoRows unchecked and must lie within 0..45. Many of the layouts use
// literal coordinates up to 256, so the picture is expected to be 256 by 256. The second image,
// the alpha, is left untouched.
void paintPhoto(Image& img, Image&, int variant, Rng& rng)
{
    const PhotoRow& row = photoRows[variant];
    switch (row.kind) {
    case PHOTO_HALL: paintHall(img, rng, row.hue); break;
    case PHOTO_TABLES: paintTables(img, rng, row.hue); break;
    case PHOTO_LASERS: paintLasers(img, rng, row.hue); break;
    case PHOTO_SKYLINE: paintSkyline(img, rng, row.hue); break;
    case PHOTO_STAGE: paintStage(img, rng, row.hue); break;
    case PHOTO_MONITOR: paintMonitor(img, rng, row.option); break;
    case PHOTO_DISCO: paintDisco(img, rng, row.hue); break;
    case PHOTO_EXTERIOR: paintExterior(img, rng, row.hue, row.option == 1); break;
    case PHOTO_CROWD: paintCrowdPhoto(img, rng, row.hue); break;
    // All DEMO_ kinds arrive here, and paintDemoEffect tells them apart itself.
    default: paintDemoEffect(img, rng, row.kind, row.hue); break;
    }
    // The finishing is the same for every kind, and its order matters: the border comes last
    // because grain added after it would put noise back into the black rim.
    addGrain(img, rng, 0.025f);
    vignette(img, 0.45f, 0.6f);
    blackBorder(img, 4);
}
