// The PNG writers of grobulant-render, libpng's (Linux) and stb_image_write's (Windows): the
// pixels read back exactly, rows top-down or GL's bottom-up, and a file that cannot be
// written says why.
#include "tools/render/png_writer.h"

#include "tool_run.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct WriterCase {
    const char* name;
    PngWriter write;
};
const WriterCase writers[] = {{"libpng", renderWritePngLibpng}, {"stb", renderWritePngStb}};

class PngWriters : public testing::TestWithParam<WriterCase> {};
INSTANTIATE_TEST_SUITE_P(Writers, PngWriters, testing::ValuesIn(writers),
                         [](const testing::TestParamInfo<WriterCase>& p) { return p.param.name; });

} // namespace

TEST_P(PngWriters, PixelsComeBackExactlyTopRowFirst)
{
    // Odd sizes and a row stride with padding, as a sheet's rows and GL's rows have.
    const int width = 37, height = 23, stride = 37 * 3 + 5;
    std::vector<unsigned char> rows((size_t)stride * height, 0xEE);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width * 3; x++)
            rows[(size_t)y * stride + x] = (unsigned char)(x * 7 + y * 31 + (x * y) % 13);
    char folder[] = "/tmp/grobulant-png-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    for (bool bottomUp : {false, true}) {
        SCOPED_TRACE(bottomUp ? "bottom-up" : "top-down");
        const std::string path = std::string(folder) + (bottomUp ? "/up.png" : "/down.png");
        char why[200] = "";
        // Bottom-up: memory starts with the picture's last row.
        ASSERT_TRUE(GetParam().write(path.c_str(), width, height, rows.data(),
                                     bottomUp ? -stride : stride, why, sizeof why))
            << why;
        const Picture back = readPng(path);
        ASSERT_EQ(back.width, width);
        ASSERT_EQ(back.height, height);
        int wrong = 0;
        for (int y = 0; y < height; y++) {
            const int memoryRow = bottomUp ? height - 1 - y : y;
            for (int x = 0; x < width * 3; x++)
                wrong += back.rgb[(size_t)y * width * 3 + x] !=
                         rows[(size_t)memoryRow * stride + x];
        }
        EXPECT_EQ(wrong, 0);
        remove(path.c_str());
    }
    rmdir(folder);
}

TEST_P(PngWriters, AFileThatCannotBeWrittenSaysWhy)
{
    const unsigned char pixel[3] = {1, 2, 3};
    char why[200] = "";
    EXPECT_FALSE(GetParam().write("/nonexistent-folder/x.png", 1, 1, pixel, 3, why, sizeof why));
    EXPECT_STRNE(why, "");
}
