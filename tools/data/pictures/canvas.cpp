// Canvas primitives: shapes by per-pixel coverage over their bounding box, whole-image
// passes, the fixed-seed generator and tileable value noise.
#include "canvas.h"

#include <algorithm>
#include <cmath>

// ---- colours ---------------------------------------------------------------------------

Rgb rgb(float r, float g, float b) { return Rgb{r, g, b}; }
Rgb grey(float v) { return Rgb{v, v, v}; }
Rgb mix(Rgb a, Rgb b, float t) { return Rgb{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
Rgb scaled(Rgb c, float k) { return Rgb{c.r * k, c.g * k, c.b * k}; }

// The hue circle is cut into six sectors: i picks the sector and f is the position inside it. Hue
// -0.25 wraps to 0.75, so h is 4.5, i is 4 and f is 0.5, which at full saturation and value gives
// {0.5, 0, 1}.
Rgb hsv(float hue, float sat, float val)
{
    float h = (hue - std::floor(hue)) * 6.0f;
    // The remainder matters when a tiny negative hue rounds up to a whole turn: h is then 6 and
    // must land in sector 0.
    int i = (int)h % 6;
    float f = h - std::floor(h);
    float p = val * (1 - sat), q = val * (1 - sat * f), t = val * (1 - sat * (1 - f));
    switch (i) {
    case 0: return Rgb{val, t, p};
    case 1: return Rgb{q, val, p};
    case 2: return Rgb{p, val, t};
    case 3: return Rgb{p, q, val};
    case 4: return Rgb{t, p, val};
    default: return Rgb{val, p, q};
    }
}

float clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

float smooth01(float e0, float e1, float v)
{
    // e0 and e1 must differ. With e0 above e1 the ramp falls instead of rising.
    float t = clamp01((v - e0) / (e1 - e0));
    return t * t * (3 - 2 * t);
}

// ---- images ----------------------------------------------------------------------------

void imageInit(Image& img, int w, int h, Rgb fill)
{
    img.w = w;
    img.h = h;
    // Pixels are stored row by row from the top. Widening w first keeps the product from
    // overflowing int.
    img.px.assign((size_t)w * h, fill);
}

Rgb& pixelAt(Image& img, int x, int y) { return img.px[(size_t)y * img.w + x]; }

Rgb sampleClamped(const Image& img, float x, float y)
{
    // Pixel centres sit at +0.5, so the shift turns a position into an index: x = 2.0 becomes 1.5,
    // an even blend of pixels 1 and 2. The upper bound stops just short of the last index, so its
    // left neighbour is x0 and the weight fx is almost 1.
    x = std::clamp(x - 0.5f, 0.0f, (float)img.w - 1.001f);
    y = std::clamp(y - 0.5f, 0.0f, (float)img.h - 1.001f);
    int x0 = (int)x, y0 = (int)y;
    int x1 = std::min(x0 + 1, img.w - 1), y1 = std::min(y0 + 1, img.h - 1);
    float fx = x - x0, fy = y - y0;
    const Rgb* p = img.px.data();
    Rgb top = mix(p[(size_t)y0 * img.w + x0], p[(size_t)y0 * img.w + x1], fx);
    Rgb bottom = mix(p[(size_t)y1 * img.w + x0], p[(size_t)y1 * img.w + x1], fx);
    return mix(top, bottom, fy);
}

void plot(Image& img, int x, int y, Rgb c, float cover, Blend mode)
{
    // Shapes may hang over the edge, so clipping is repeated here for direct callers of plot.
    if (x < 0 || y < 0 || x >= img.w || y >= img.h || cover <= 0)
        return;
    Rgb& d = pixelAt(img, x, y);
    // OVER and MUL interpolate, so cover is capped at 1 to avoid overshooting the target. ADD and
    // MAX use it unbounded as a brightness factor, and ADD may push a channel above 1.
    switch (mode) {
    case BLEND_OVER: d = mix(d, c, std::min(cover, 1.0f)); break;
    case BLEND_ADD: d = Rgb{d.r + c.r * cover, d.g + c.g * cover, d.b + c.b * cover}; break;
    case BLEND_MUL: d = mix(d, Rgb{d.r * c.r, d.g * c.g, d.b * c.b}, std::min(cover, 1.0f)); break;
    case BLEND_MAX:
        d = Rgb{std::max(d.r, c.r * cover), std::max(d.g, c.g * cover), std::max(d.b, c.b * cover)};
        break;
    }
}

// ---- shapes ----------------------------------------------------------------------------

// Calls cover(px, py) for every pixel centre of the clipped box and plots the result.
template <typename Cover>
static void shade(Image& img, float x0, float y0, float x1, float y1, Rgb c, float alpha, Blend mode,
                  Cover cover)
{
    // Rounding outwards keeps partly covered border pixels: 2.3 to 4.6 visits columns 2 to 5. A
    // box wholly off the image leaves an empty range, so nothing is drawn.
    int ix0 = std::max(0, (int)std::floor(x0)), iy0 = std::max(0, (int)std::floor(y0));
    int ix1 = std::min(img.w - 1, (int)std::ceil(x1)), iy1 = std::min(img.h - 1, (int)std::ceil(y1));
    for (int y = iy0; y <= iy1; ++y)
        for (int x = ix0; x <= ix1; ++x) {
            float k = cover(x + 0.5f, y + 0.5f);
            if (k > 0)
                plot(img, x, y, c, k * alpha, mode);
        }
}

void fillRect(Image& img, float x0, float y0, float x1, float y1, Rgb c, float alpha, Blend mode)
{
    shade(img, x0, y0, x1, y1, c, alpha, mode, [&](float px, float py) {
        // Coverage along x is the part of the pixel inside the edge: with x0 = 2.3, the pixel
        // centred at 2.5 gets 0.7. Multiplying by the y coverage handles the corners.
        float cx = clamp01(std::min(px - x0 + 0.5f, x1 - px + 0.5f));
        float cy = clamp01(std::min(py - y0 + 0.5f, y1 - py + 0.5f));
        return cx * cy;
    });
}

void fillEllipse(Image& img, float cx, float cy, float rx, float ry, Rgb c, float alpha, Blend mode,
                 float soft)
{
    // The lower limit keeps the division by soft below valid when a caller asks for a hard rim.
    soft = std::max(soft, 0.5f);
    float rmin = std::min(rx, ry);
    shade(img, cx - rx - soft, cy - ry - soft, cx + rx + soft, cy + ry + soft, c, alpha, mode,
          [&](float px, float py) {
              float dx = (px - cx) / rx, dy = (py - cy) / ry;
              // Exact for a circle, an approximation for other ellipses, as the smaller radius
              // scales every direction. With r = 10 and soft = 2, a point 10.5 from the centre has
              // d = 0.5 and coverage 0.25.
              float d = (std::sqrt(dx * dx + dy * dy) - 1.0f) * rmin; // rim distance in pixels
              return clamp01(0.5f - d / soft);
          });
}

void fillDisc(Image& img, float cx, float cy, float r, Rgb c, float alpha, Blend mode)
{
    fillEllipse(img, cx, cy, r, r, c, alpha, mode, 1.0f);
}

void addGlow(Image& img, float cx, float cy, float r, Rgb c, float power)
{
    shade(img, cx - r, cy - r, cx + r, cy + r, c, 1.0f, BLEND_ADD, [&](float px, float py) {
        float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy)) / r;
        // The box corners lie outside the circle; returning early keeps a negative base out of
        // pow. With power 2, a pixel halfway out gets 0.25 of the colour.
        return d >= 1 ? 0.0f : std::pow(1 - d, power);
    });
}

void drawLine(Image& img, float x0, float y0, float x1, float y1, float width, Rgb c, float alpha,
              Blend mode)
{
    float dx = x1 - x0, dy = y1 - y0;
    // A zero-length line would divide by zero; with this floor t is 0 and the line becomes a round
    // dot.
    float len2 = std::max(dx * dx + dy * dy, 1e-6f);
    float hw = width * 0.5f;
    shade(img, std::min(x0, x1) - hw - 1, std::min(y0, y1) - hw - 1, std::max(x0, x1) + hw + 1,
          std::max(y0, y1) + hw + 1, c, alpha, mode, [&](float px, float py) {
              // t is the pixel's projection onto the line, limited to the segment, so beyond an
              // end the distance is measured to the end point and the caps come out round.
              float t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0f, 1.0f);
              float ex = x0 + t * dx - px, ey = y0 + t * dy - py;
              return clamp01(hw + 0.5f - std::sqrt(ex * ex + ey * ey));
          });
}

void drawRing(Image& img, float cx, float cy, float r, float width, Rgb c, float alpha, Blend mode)
{
    float hw = width * 0.5f;
    shade(img, cx - r - hw - 1, cy - r - hw - 1, cx + r + hw + 1, cy + r + hw + 1, c, alpha, mode,
          [&](float px, float py) {
              // Same one-pixel ramp as in drawLine, but measured from the circle: full inside the
              // band, half at its edge, zero half a pixel further out.
              float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
              return clamp01(hw + 0.5f - std::fabs(d - r));
          });
}

void fillPolygon(Image& img, const float* xy, int count, Rgb c, float alpha, Blend mode)
{
    // The bounding box starts from the first vertex, so count must be at least 1. xy holds x, y
    // pairs.
    float x0 = xy[0], x1 = xy[0], y0 = xy[1], y1 = xy[1];
    for (int i = 1; i < count; ++i) {
        x0 = std::min(x0, xy[2 * i]);
        x1 = std::max(x1, xy[2 * i]);
        y0 = std::min(y0, xy[2 * i + 1]);
        y1 = std::max(y1, xy[2 * i + 1]);
    }
    // Four samples per pixel (even-odd rule) give the rim its antialiasing.
    static const float sub[4][2] = {{-0.25f, -0.25f}, {0.25f, -0.25f}, {-0.25f, 0.25f}, {0.25f, 0.25f}};
    shade(img, x0, y0, x1, y1, c, alpha, mode, [&](float px, float py) {
        int inside = 0;
        for (const auto& s : sub) {
            float sx = px + s[0], sy = py + s[1];
            bool in = false;
            // j trails i and starts at the last vertex, which closes the outline without repeating
            // the first point.
            for (int i = 0, j = count - 1; i < count; j = i++) {
                float xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // Each edge crossed to the right of the sample flips the state. The first test
                // rejects horizontal edges, so yj - yi is not zero in the division, and its one
                // strict comparison counts a vertex shared by a rising pair of edges once.
                if ((yi > sy) != (yj > sy) && sx < (xj - xi) * (sy - yi) / (yj - yi) + xi)
                    in = !in;
            }
            inside += in;
        }
        return inside * 0.25f;
    });
}

void gradientV(Image& img, Rgb top, Rgb bottom)
{
    for (int y = 0; y < img.h; ++y) {
        // Rows are sampled at their centres, so the end colours are approached, not reached: two
        // rows get t = 0.25 and 0.75.
        Rgb c = mix(top, bottom, (y + 0.5f) / img.h);
        for (int x = 0; x < img.w; ++x)
            pixelAt(img, x, y) = c;
    }
}

// ---- whole-image passes ----------------------------------------------------------------

void vignette(Image& img, float keep, float strength)
{
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            float dx = (x + 0.5f) / img.w * 2 - 1, dy = (y + 0.5f) / img.h * 2 - 1;
            // Dividing by the square root of 2 puts the corners at about 1 and the middle of each
            // side at about 0.71, so a keep of 0.8 darkens only the corners.
            float d = std::sqrt(dx * dx + dy * dy) / std::sqrt(2.0f);
            float k = 1 - strength * smooth01(keep, 1.0f, d);
            pixelAt(img, x, y) = scaled(pixelAt(img, x, y), k);
        }
}

void blackBorder(Image& img, int width)
{
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // e counts pixels to the nearest edge. With width 4 the factors run 0, 0.25, 0.5, 0.75
            // from the edge inwards; width 0 changes nothing and does not reach the division.
            int e = std::min(std::min(x, y), std::min(img.w - 1 - x, img.h - 1 - y));
            if (e < width)
                pixelAt(img, x, y) = scaled(pixelAt(img, x, y), (float)e / width);
        }
}

// Reversing row-major storage sends (x, y) to (w - 1 - x, h - 1 - y), which is a half turn.
void rotate180(Image& img) { std::reverse(img.px.begin(), img.px.end()); }

void addImage(Image& dst, const Image& src)
{
    for (size_t i = 0; i < dst.px.size(); ++i) {
        Rgb& d = dst.px[i];
        const Rgb& a = src.px[i];
        d = Rgb{d.r + a.r, d.g + a.g, d.b + a.b};
    }
}

void addGrain(Image& img, Rng& rng, float amount)
{
    for (Rgb& p : img.px) {
        // One draw per pixel shifts all three channels alike, so the grain is colourless. It uses
        // w * h numbers, so moving this call changes whatever is later drawn from the same rng.
        float n = (rngFloat(rng) - 0.5f) * 2 * amount;
        p = Rgb{p.r + n, p.g + n, p.b + n};
    }
}

// One horizontal box pass of radius r, edges extended.
static void boxRows(std::vector<Rgb>& px, int w, int h, int r)
{
    // Results go to a separate row because the sliding window still needs the unblurred pixels to
    // its left.
    std::vector<Rgb> row(w);
    float k = 1.0f / (2 * r + 1);
    for (int y = 0; y < h; ++y) {
        Rgb* line = &px[(size_t)y * w];
        Rgb sum{0, 0, 0};
        for (int i = -r; i <= r; ++i) {
            Rgb c = line[std::clamp(i, 0, w - 1)];
            sum = Rgb{sum.r + c.r, sum.g + c.g, sum.b + c.b};
        }
        for (int x = 0; x < w; ++x) {
            row[x] = scaled(sum, k);
            // Moving the window adds one pixel and drops one, so the cost per pixel does not grow
            // with r. At x = 0 and r = 1 it adds pixel 2 and drops pixel 0, which stood in for
            // index -1.
            Rgb in = line[std::min(x + r + 1, w - 1)], out = line[std::max(x - r, 0)];
            sum = Rgb{sum.r + in.r - out.r, sum.g + in.g - out.g, sum.b + in.b - out.b};
        }
        std::copy(row.begin(), row.end(), line);
    }
}

// w and h describe the layout before the call; afterwards rows are h long.
static void transpose(std::vector<Rgb>& px, int w, int h)
{
    std::vector<Rgb> t(px.size());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[(size_t)x * h + y] = px[(size_t)y * w + x];
    px.swap(t);
}

void blur(Image& img, int r, int passes)
{
    for (int p = 0; p < passes; ++p)
        boxRows(img.px, img.w, img.h, r);
    // Columns are blurred as rows of the transposed image, hence the swapped sizes until the
    // second transpose restores the layout. img.w and img.h stay unchanged throughout.
    transpose(img.px, img.w, img.h);
    for (int p = 0; p < passes; ++p)
        boxRows(img.px, img.h, img.w, r);
    transpose(img.px, img.h, img.w);
}

// ---- randomness and noise --------------------------------------------------------------

Rng rngFromName(const char* name, int variant)
{
    uint32_t h = 2166136261u; // FNV-1a of the file name: each picture has its own stream
    for (const char* c = name; *c; ++c)
        h = (h ^ (uint8_t)*c) * 16777619u;
    h ^= (uint32_t)variant * 0x9E3779B9u;
    // Zero must not be a seed: xorshift would return 0 forever. From a nonzero state it does not
    // reach zero.
    return Rng{h ? h : 1u};
}

uint32_t rngNext(Rng& rng)
{
    uint32_t x = rng.s;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    rng.s = x;
    return x;
}

// Keeping 24 bits lets float hold the number exactly, so the largest result is 16777215/16777216
// and rounding cannot produce 1.
float rngFloat(Rng& rng) { return (rngNext(rng) >> 8) * (1.0f / 16777216.0f); }
float rngRange(Rng& rng, float a, float b) { return a + (b - a) * rngFloat(rng); }

static float lattice(int x, int y, int period, uint32_t seed)
{
    // The second remainder brings negative coordinates into range: -1 with period 4 gives 3. This
    // wrap is what makes the noise tile.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    uint32_t h = seed ^ ((uint32_t)x * 374761393u) ^ ((uint32_t)y * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
}

float tileNoise(float x, float y, int period, uint32_t seed)
{
    // floor, unlike a plain cast, rounds negative coordinates down, which keeps fx and fy in 0..1.
    int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
    float fx = x - x0, fy = y - y0;
    // Easing the weights flattens the slope at lattice points, hiding the grid creases that linear
    // blending would show.
    fx = fx * fx * (3 - 2 * fx);
    fy = fy * fy * (3 - 2 * fy);
    float a = lattice(x0, y0, period, seed), b = lattice(x0 + 1, y0, period, seed);
    float c = lattice(x0, y0 + 1, period, seed), d = lattice(x0 + 1, y0 + 1, period, seed);
    return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

float tileFbm(float x, float y, int period, int octaves, uint32_t seed)
{
    float sum = 0, weight = 0.5f, total = 0;
    for (int o = 0; o < octaves; ++o) {
        // A different seed per octave keeps the layers from repeating one lattice at several
        // scales.
        sum += weight * tileNoise(x, y, period, seed + 101u * o);
        total += weight;
        x *= 2;
        y *= 2;
        // The period must double with the coordinates: with period 4, a step of 4 in x is 8 in the
        // second octave, exactly its period.
        period *= 2;
        weight *= 0.5f;
    }
    // Dividing by the weights used restores the 0..1 range; three octaves sum to 0.875. octaves
    // must be at least 1.
    return sum / total;
}
