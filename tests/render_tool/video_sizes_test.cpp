// The 16:9 sizes that captures are uploaded at: their pictures are the letterbox alone, drawn
// at full size, so they must show what the dialog's sizes show between their black bars.
#include "tool_run.h"

#include <cmath>
#include <cstdio>
#include <string>

// The rows `top` to `top + height` of picture scaled to width x height by bilinear filtering,
// sampling at pixel centres as a GPU does.
static Picture scaledBand(const Picture& picture, int top, int bandHeight, int width, int height)
{
    Picture out;
    out.width = width;
    out.height = height;
    out.rgb.resize(size_t(width) * height * 3);
    auto at = [&](int x, int y, int c) {
        x = std::min(std::max(x, 0), picture.width - 1);
        y = std::min(std::max(y, 0), bandHeight - 1);
        return double(picture.rgb[(size_t(top + y) * picture.width + x) * 3 + c]);
    };
    for (int y = 0; y < height; y++) {
        double sy = (y + 0.5) * bandHeight / height - 0.5;
        int y0 = int(std::floor(sy));
        double fy = sy - y0;
        for (int x = 0; x < width; x++) {
            double sx = (x + 0.5) * picture.width / width - 0.5;
            int x0 = int(std::floor(sx));
            double fx = sx - x0;
            for (int c = 0; c < 3; c++) {
                double v = (at(x0, y0, c) * (1 - fx) + at(x0 + 1, y0, c) * fx) * (1 - fy) +
                           (at(x0, y0 + 1, c) * (1 - fx) + at(x0 + 1, y0 + 1, c) * fx) * fy;
                out.rgb[(size_t(y) * width + x) * 3 + c] = (unsigned char)std::lround(v);
            }
        }
    }
    return out;
}

static double psnr(const Picture& a, const Picture& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        double d = double(a.rgb[i]) - double(b.rgb[i]);
        sum += d * d;
    }
    double mse = sum / double(a.rgb.size());
    return mse == 0.0 ? INFINITY : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// A 1920x1080 frame is the 1024x768 frame's letterbox (1024x576 from row 96) drawn at the
// larger size: scaled up, the smaller one comes within 25 dB of it. A picture with bars of its
// own, one off-centre or squeezed, or a glow chain left at the old size falls far below; 37.37,
// the finale's strongest glow, falls below too when the capture is so wide that the glow
// thins (23 dB with a capture as wide as the window).
TEST_F(RenderTool, FullHdPictureIsTheLetterboxOfTheDialogSize)
{
    const char* times = "0.5,12,30.25,37.37";
    ToolRun large = runTool(work, std::string("--size 1920x1080 --frames ") + times + " --out hd",
                            false, "", 180);
    ASSERT_EQ(large.status, 0) << large.err;
    ToolRun small = runTool(work, std::string("--size 1024x768 --frames ") + times + " --out xga",
                            false);
    ASSERT_EQ(small.status, 0) << small.err;
    for (const char* name : {"t0.500.png", "t12.000.png", "t30.250.png", "t37.370.png"}) {
        Picture hd = readPng(work + "/hd/" + name);
        Picture xga = readPng(work + "/xga/" + name);
        ASSERT_EQ(hd.width, 1920) << name;
        ASSERT_EQ(hd.height, 1080) << name;
        ASSERT_EQ(xga.height, 768) << name;
        Picture scaled = scaledBand(xga, 96, 576, 1920, 1080);
        double decibels = psnr(hd, scaled);
        printf("%s: PSNR %.1f dB\n", name, decibels);
        EXPECT_GE(decibels, 25.0) << name;
        // Against the same picture with its band 24 rows off, the match must be worse: the
        // comparison sees the picture's detail, not just its average colour.
        EXPECT_GT(psnr(hd, scaled), psnr(hd, scaledBand(xga, 96 + 24, 576, 1920, 1080))) << name;
    }
}
