// The engine's own programs and framebuffer objects beside the fixed-function drawing, on
// both paths: a bound program draws instead of the fixed function and gives it back when
// unbound, it samples any of the units a program may use, and a texture read back leaves the
// engine's framebuffer bound. On the layer also: the programs the production's states need
// are built with the context, and drawing one of those states builds nothing.
#include "tests/support/gl_fixture.h"

#include "render/camera.h"
#include "render/program.h"
#include "render/state.h"

class GlPrograms : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        ASSERT_TRUE(zintShaders()) << "Mesa runs shaders on both paths";
        zintOrthoCamera(0);
        glViewport(0, 0, 64, 64);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
    }
};

static const char* const cornerVertex = R"(
in vec2 corner;
out vec2 place;
void main()
{
    place = corner * 0.5 + 0.5;
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";
// The uniform colour, or the texel of `picture` when SAMPLED is 1.
static const char* const colourFragment = R"(
in vec2 place;
out vec4 colour;
uniform vec4 tint;
uniform sampler2D picture;
void main()
{
#if SAMPLED
    colour = texture(picture, place);
#else
    colour = tint;
#endif
}
)";

static GLuint tintProgram(const float tint[4])
{
    const GLuint program = zintProgram("#define SAMPLED 0\n", cornerVertex, colourFragment);
    glUseProgram(program);
    glUniform4fv(glGetUniformLocation(program, "tint"), 1, tint);
    return program;
}

TEST_F(GlPrograms, ABoundProgramDrawsAndUnboundGivesTheFixedFunctionBack)
{
    const float tint[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    const GLuint program = tintProgram(tint);
    ASSERT_NE(program, 0u);
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(GLuint(current), program);
    // The fixed function's colour is red: only the program makes the quad green, whether it
    // comes from the generic array or from glBegin.
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    zintProgramQuad();
    EXPECT_EQ(readPixel(10, 10), (Pixel{0, 255, 0, 255}));
    glClear(GL_COLOR_BUFFER_BIT);
    fillViewport();
    EXPECT_EQ(readPixel(10, 10), (Pixel{0, 255, 0, 255}));
    glUseProgram(0);
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    EXPECT_EQ(current, 0);
    fillViewport();
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 0, 0, 255}));
    // The same state again after a program came in between: the fixed function's own.
    glUseProgram(program);
    glUseProgram(0);
    glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
    fillViewport();
    EXPECT_EQ(readPixel(10, 10), (Pixel{0, 0, 255, 255}));
    glDeleteProgram(program);
}

TEST_F(GlPrograms, AProgramSamplesTheUnitsPastTheFixedFunctionsOwn)
{
    const GLuint program = zintProgram("#define SAMPLED 1\n", cornerVertex, colourFragment);
    ASSERT_NE(program, 0u);
    // Unit 6 is past the layer's four fixed-function units; the composite samples that far.
    const int unit = 6;
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    Texture tex = makeTexture(1, 1, {Pixel{255, 128, 0, 255}}, TEX_NOMIPMAP);
    zintTextureParams(TEX_NOMIPMAP | TEX_NEAREST);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glUseProgram(program);
    zintProgramSampler(program, "picture", unit);
    zintProgramQuad();
    glUseProgram(0);
    EXPECT_EQ(readPixel(10, 10), (Pixel{255, 128, 0, 255}));
    glActiveTextureARB(GL_TEXTURE0_ARB + unit);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), tex.id);
    glDeleteTextures(1, &tex.id);
    glActiveTextureARB(GL_TEXTURE0_ARB);
    glDeleteProgram(program);
}

TEST_F(GlPrograms, ReadingATextureBackLeavesTheEnginesFramebufferBound)
{
    ASSERT_TRUE(zintFramebuffers());
    Texture target = makeTexture(8, 8, std::vector<Pixel>(64, Pixel{0, 0, 0, 255}), TEX_NOMIPMAP);
    Texture other = makeTexture(2, 2, std::vector<Pixel>(4, Pixel{9, 9, 9, 255}), TEX_NOMIPMAP);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.id, 0);
    ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    glBindTexture(GL_TEXTURE_2D, other.id);
    int width = 0, height = 0;
    EXPECT_EQ(readTextureLevel(0, &width, &height)[0], (Pixel{9, 9, 9, 255}));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), framebuffer);
    // A draw after the read-back lands in the target, not in the window.
    glBindTexture(GL_TEXTURE_2D, 0);
    glViewport(0, 0, 8, 8);
    const float tint[4] = {1.0f, 1.0f, 0.0f, 1.0f};
    const GLuint program = tintProgram(tint);
    zintProgramQuad();
    glUseProgram(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    EXPECT_EQ(readPixel(4, 4), (Pixel{0, 0, 0, 255})) << "the window stays cleared";
    glBindTexture(GL_TEXTURE_2D, target.id);
    EXPECT_EQ(readTextureLevel(0, &width, &height)[9], (Pixel{255, 255, 0, 255}));
    glDeleteProgram(program);
    glDeleteFramebuffers(1, &framebuffer);
    for (GLuint id : {target.id, other.id})
        glDeleteTextures(1, &id);
}

#ifdef GROBULANT_GL_LAYER
TEST_F(GlPrograms, TheProductionsStatesFindTheirProgramsBuiltWithTheContext)
{
    if (!glesLayer)
        GTEST_SKIP() << "the layer's own programs";
    const GlesProgramCounts before = glesProgramCounts();
    EXPECT_GT(before.warmed, 10);
    EXPECT_EQ(before.failed, 0) << "a known key's program does not compile or link";
    // The background quad and a textured one, as every frame draws them: known states.
    glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
    fillViewport();
    Texture tex = makeTexture(1, 1, {Pixel{255, 255, 255, 255}}, TEX_NOMIPMAP);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    fillViewport();
    EXPECT_EQ(glesProgramCounts().built, before.built) << "a known state built a program anew";
    // A state the production never draws is built by its draw.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_DECAL);
    fillViewport();
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    const GlesProgramCounts after = glesProgramCounts();
    EXPECT_LE(after.built, before.built + 1);
    EXPECT_EQ(after.warmed, before.warmed);
    EXPECT_EQ(after.failed, 0);
    glDeleteTextures(1, &tex.id);
}
#endif
