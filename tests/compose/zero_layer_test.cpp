// Layers of strength 0: under adding, screening, inverse-multiplying or alpha blending they
// leave every pixel as it was (and are not rasterized at all); without blending or under a
// multiply they still blacken. Either way the GL state they leave is the drawn layer's.
#include "compose/layers.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <vector>

class ZeroLayer : public GLTest {};

// Grey over the whole window, the state reset.
static void greyWindow()
{
    zintResetState(nullptr);
    glClearColor(0.4f, 0.5f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

static void blendFunction(GLint* source, GLint* destination)
{
    glGetIntegerv(GL_BLEND_SRC, source);
    glGetIntegerv(GL_BLEND_DST, destination);
}

TEST_F(ZeroLayer, AddsNothingUnderTheAddingBlendsAndBlackensUnderTheOthers)
{
    const std::vector<Pixel> white(16 * 16, Pixel{255, 255, 255, 255});
    Texture tex = makeTexture(16, 16, white, TEX_NOMIPMAP);
    const uint32_t plain = RENDER_NODEPTH | RENDER_NOCULL | TEX_CLAMP;
    const struct {
        const char* name;
        uint32_t flags;
        bool unchanged;
    } cases[] = {
        {"add", plain | RENDER_ADD, true},       {"screen", plain | RENDER_SCREEN, true},
        {"inverse multiply", plain | RENDER_INVMUL, true},
        {"alpha", plain | RENDER_ALPHA, true},   {"multiply", plain | RENDER_MUL, false},
        {"no blending", plain, false},
    };
    for (const auto& c : cases) {
        for (bool screenQuad : {false, true}) {
            // The state a drawn layer leaves, from a strength just above 0.
            greyWindow();
            if (screenQuad)
                zintScreenQuad(&tex, 1e-6f, c.flags);
            else
                zintImageLayer(&tex, 0, 0, 1, 1, 1, 0, 1e-6f, c.flags);
            GLint drawnSource = 0, drawnDestination = 0;
            blendFunction(&drawnSource, &drawnDestination);

            greyWindow();
            const std::vector<Pixel> before = readRegion(0, 0, 640, 480);
            if (screenQuad)
                zintScreenQuad(&tex, 0.0f, c.flags);
            else
                zintImageLayer(&tex, 0, 0, 1, 1, 1, 0, 0.0f, c.flags);
            EXPECT_EQ(readRegion(0, 0, 640, 480) == before, c.unchanged)
                << c.name << (screenQuad ? " screen quad" : " image layer");
            GLint source = 0, destination = 0;
            blendFunction(&source, &destination);
            EXPECT_EQ(source, drawnSource) << c.name;
            EXPECT_EQ(destination, drawnDestination) << c.name;
        }
    }
    glDeleteTextures(1, &tex.id);
}

