// GL_CLAMP on the layer: ES has no border texels, so the layer clamps to the edge texel. On
// the desktop, GL_CLAMP's linear filter reaches half a texel into the (black) border colour;
// this measures how far the edge pixels of a magnified texture then differ.
#include "tests/support/gl_fixture.h"

#include "render/camera.h"
#include "render/state.h"

#include <cstdio>
#include <cstdlib>

class GlLayerClamp : public GLTest {};

// Row y of a white 2x2 texture magnified over a 64x64 viewport, with `wrap`.
static std::vector<Pixel> magnifiedRow(GLint wrap, int y)
{
    Texture tex = makeTexture(2, 2, std::vector<Pixel>(4, Pixel{255, 255, 255, 255}),
                              TEX_NOMIPMAP);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    zintOrthoCamera(0);
    glViewport(0, 0, 64, 64);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    fillViewport();
    std::vector<Pixel> row = readRegion(0, y, 64, 1);
    glDeleteTextures(1, &tex.id);
    return row;
}

TEST_F(GlLayerClamp, ClampDiffersFromClampToEdgeOnlyWithinHalfATexelOfTheBorder)
{
    // Half a texel from the border is 16 pixels in: inside that, both read the texels alone.
    const std::vector<Pixel> clampMiddle = magnifiedRow(GL_CLAMP, 32);
    const std::vector<Pixel> edgeMiddle = magnifiedRow(GL_CLAMP_TO_EDGE, 32);
    for (int x = 17; x < 47; x++)
        EXPECT_EQ(clampMiddle[x], edgeMiddle[x]) << x;
    const std::vector<Pixel> clamp = magnifiedRow(GL_CLAMP, 0);
    const std::vector<Pixel> edge = magnifiedRow(GL_CLAMP_TO_EDGE, 0);
    int differing = 0, largest = 0;
    for (int x = 0; x < 64; x++) {
        const int difference = std::abs(int(edge[x].r) - int(clamp[x].r));
        differing += difference > 0;
        largest = difference > largest ? difference : largest;
        // Clamp to the edge reads the white texels alone.
        EXPECT_EQ(edge[x], (Pixel{255, 255, 255, 255})) << x;
    }
    printf("GL_CLAMP against GL_CLAMP_TO_EDGE, bottom row of a 2x2 texture over 64x64 pixels "
           "(%s): %d of 64 pixels differ, by up to %d\n",
           glesLayer ? "layer" : "desktop", differing, largest);
    if (glesLayer) {
        EXPECT_EQ(differing, 0) << "the layer clamps GL_CLAMP to the edge";
    } else {
        // The row runs along the border: every pixel is a quarter of a texel from it or less.
        EXPECT_EQ(differing, 64);
        EXPECT_GT(largest, 64);
    }
}
