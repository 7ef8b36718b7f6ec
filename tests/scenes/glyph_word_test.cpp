// The glyph words: which word and pulse each moment of the beat gives, which cells a word
// lights, and on read-back pixels the cubes and the backdrop at the moments that matter.
#include "scenes/glyph_word.h"

#include "content/glyph_masks.h"
#include "direction/assets.h"
#include "direction/loading.h"
#include "geometry/shapes.h"
#include "render/state.h"
#include "tests/support/gl_fixture.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

TEST(GlyphWordBeat, PhasePulseRowAndDepthFollowTheBeat)
{
    const struct {
        float t;  // patterns; every case is exact in binary
        float phase, pulse;
        int row;
        float depth;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0, 30.0f},              // on the beat: nothing, far away
        {0.5f / 16, 0.5f, 1.0f, 0, 24.0f},         // mid-beat: full pulse
        {0.25f / 16, 0.25f, 0.5f, 0, 27.0f},       // rising
        {0.75f / 16, 0.75f, 0.5f, 0, 21.0f},       // falling
        {1.0f / 16, 0.0f, 0.0f, 1, 30.0f},         // the next word starts back at 30
        {(127.0f + 0.875f) / 16, 0.875f, 0.25f, 127, 19.5f},
        {8.0f, 0.0f, 0.0f, 0, 30.0f},              // 128 beats on: the table starts over
        {8.0f + 3.5f / 16, 0.5f, 1.0f, 3, 24.0f},
        {24.0f + 5.0f / 16, 0.0f, 0.0f, 5, 30.0f}, // the third cycle
    };
    for (const auto& c : cases) {
        const GlyphBeat beat = zintGlyphBeat(c.t);
        EXPECT_FLOAT_EQ(beat.phase, c.phase) << c.t;
        EXPECT_FLOAT_EQ(beat.pulse, c.pulse) << c.t;
        EXPECT_EQ(beat.row, c.row) << c.t;
        EXPECT_FLOAT_EQ(beat.depth, c.depth) << c.t;
        EXPECT_EQ(beat.length, int(strlen(wordTable[c.row]))) << c.t;
    }
}

TEST(GlyphWordBeat, TimeBeforeTheStartStaysInsideTheTable)
{
    const float times[] = {-0.5f / 16, -1.0f / 16, -8.0f - 0.25f / 16, -1000.0f};
    for (float t : times) {
        const int row = zintGlyphBeat(t).row;
        EXPECT_GE(row, 0) << t;
        EXPECT_LT(row, WORD_COUNT) << t;
    }
    EXPECT_EQ(zintGlyphBeat(-0.5f / 16).row, 127);
}

// The x offsets of the lit cells of word, in order, and their rows.
static std::vector<int> cellColumns(const char* word, std::vector<int>* rows = nullptr)
{
    static int cells[GLYPH_WORD_MAX_CELLS][2];
    const int count = zintGlyphWordCells(word, int(strlen(word)), cells);
    std::vector<int> columns;
    for (int c = 0; c < count; c++) {
        columns.push_back(cells[c][0]);
        if (rows)
            rows->push_back(cells[c][1]);
    }
    return columns;
}

TEST(GlyphWordCells, LettersTakeFourColumnsAndSpacesLeaveAGap)
{
    const struct {
        const char* word;
        std::vector<int> columns;
    } cases[] = {
        // 'I' lights column 1 on rows 1..5.
        {"I", {1, 1, 1, 1, 1}},
        {"II", {1, 1, 1, 1, 1, 5, 5, 5, 5, 5}},
        {"I I", {1, 1, 1, 1, 1, 9, 9, 9, 9, 9}},   // the space: columns 4..7 stay dark
        {"  I", {9, 9, 9, 9, 9}},
        {"I  ", {1, 1, 1, 1, 1}},
        // 't' is the only glyph lighting its fourth column: it touches the next letter.
        {"t", {1, 1, 2, 1, 1, 2, 3}},
        {" ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cellColumns(c.word), c.columns) << '"' << c.word << '"';
}

TEST(GlyphWordCells, RowsRunFromTheTopOfTheMaskAroundTheMiddle)
{
    std::vector<int> rows;
    // 'A': .#.. / #.#. / ###. / #.#. / #.#. on rows 1..5.
    const std::vector<int> columns = cellColumns("A", &rows);
    EXPECT_EQ(columns, (std::vector<int>{1, 0, 2, 0, 1, 2, 0, 2, 0, 2}));
    EXPECT_EQ(rows, (std::vector<int>{-3, -2, -2, -1, -1, -1, 0, 0, 1, 1}));
    // 'g' reaches row 6, two below the middle.
    rows.clear();
    cellColumns("g", &rows);
    EXPECT_EQ(rows.back(), 2);
}

TEST(GlyphWordCells, EveryWordOfTheTableFits)
{
    static int cells[GLYPH_WORD_MAX_CELLS][2];
    for (int r = 0; r < WORD_COUNT; r++) {
        const int length = int(strlen(wordTable[r]));
        int lit = 0;
        for (int i = 0; i < length; i++)
            lit += __builtin_popcount(glyphMasks[uint8_t(wordTable[r][i])]);
        EXPECT_EQ(zintGlyphWordCells(wordTable[r], length, cells), lit) << wordTable[r];
    }
}

// Solid-coloured stand-ins for the word's pictures, so every cube and the panel read back as
// one known colour: red cubes (the second cube picture adds nothing), a blue panel.
class GlyphWordPicture : public GLTest {
protected:
    static Texture solid(Pixel colour)
    {
        return makeTexture(4, 4, std::vector<Pixel>(16, colour), TEX_NOMIPMAP);
    }
    void SetUp() override
    {
        GLTest::SetUp();
        // The meshes of the loading sequence, made once the window is there.
        if (!box) {
            loadingDone = 1;
            box = zintMeshBox(1.0f, RENDER_FLAT);
            tile = zintMeshPlane(1, 1, Vec3{1.0f, -1.0f, 1.0f}, RENDER_FLAT);
        }
        saved = {raveon64, ttest[0], palloteksture[1], unitBox, unitTile};
        cubeColour = solid({200, 0, 0, 255});
        cubeAdded = solid({0, 0, 0, 255});
        panelColour = solid({0, 0, 200, 255});
        raveon64 = &cubeColour;
        ttest[0] = &cubeAdded;
        palloteksture[1] = &panelColour;
        unitBox = box;
        unitTile = tile;
    }
    void TearDown() override
    {
        raveon64 = saved.raveon;
        ttest[0] = saved.ttest;
        palloteksture[1] = saved.panel;
        unitBox = saved.box;
        unitTile = saved.tile;
        for (uint32_t id : {cubeColour.id, cubeAdded.id, panelColour.id})
            glDeleteTextures(1, &id);
        GLTest::TearDown();
    }
    // An orthographic camera over the whole 640 x 480 window, 40 pixels per unit, so widths
    // read back directly; the word's own depth glide does not show in it.
    static void orthoCamera()
    {
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-8.0, 8.0, -6.0, 6.0, -10.0, 10.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }
    static int pixelX(float x) { return int(lroundf((x + 8.0f) * 40.0f - 0.5f)); }
    static int pixelY(float y) { return int(lroundf((y + 6.0f) * 40.0f - 0.5f)); }

    struct {
        Texture *raveon, *ttest, *panel;
        Mesh *box, *tile;
    } saved;
    Texture cubeColour, cubeAdded, panelColour;
    static Mesh* box;
    static Mesh* tile;
};
Mesh* GlyphWordPicture::box = nullptr;
Mesh* GlyphWordPicture::tile = nullptr;

// World units per word unit: the uniform 1.75 times the word's 0.08.
static const float unit = 1.75f * 0.08f;

TEST_F(GlyphWordPicture, OnTheBeatNothingIsDrawn)
{
    // A grey ground shows that the panel adds black and the cubes have no size at all.
    const float grey[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glClearColor(grey[0], grey[1], grey[2], grey[3]);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    orthoCamera();
    const std::vector<Pixel> before = readRegion(0, 0, 640, 480);
    for (float t : {0.0f, 1.0f / 16, 8.0f + 7.0f / 16}) {
        sceneGlyphWord(t);
        EXPECT_EQ(readRegion(0, 0, 640, 480), before) << t;
    }
    glClearColor(0, 0, 0, 0);
}

TEST_F(GlyphWordPicture, PanelBrightnessWidthAndHeightFollowTheWordAndThePulse)
{
    const struct {
        float t;
        int blue;  // of the panel's 200
        float heightScale;
    } cases[] = {
        {0.25f / 16, 100, 0.09f},  // row 0, a quarter into the beat
        {0.5f / 16, 200, 0.10f},
        {0.75f / 16, 100, 0.11f},
        {1.5f / 16, 200, 0.10f},   // row 1, a longer word with spaces
    };
    for (const auto& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        orthoCamera();
        sceneGlyphWord(c.t);
        const GlyphBeat beat = zintGlyphBeat(c.t);
        const float halfWidth = unit * (4.0f * beat.length + 4.0f);
        // A row above the letters, a column beside them.
        const float rowY = 1.75f * c.heightScale * 9.0f;
        const float columnX = unit * (2.0f * beat.length + 6.0f);
        const std::vector<Pixel> row = readRegion(0, pixelY(rowY), 640, 1);
        const std::vector<Pixel> column = readRegion(pixelX(columnX), 0, 1, 480);
        int width = 0, height = 0;
        for (const Pixel& p : row)
            width += p.b > 0;
        for (const Pixel& p : column)
            height += p.b > 0;
        EXPECT_NEAR(row[320].b, c.blue, 2) << c.t;
        EXPECT_EQ(row[320].r, 0) << c.t;
        EXPECT_NEAR(width, 2.0f * halfWidth * 40.0f, 2.0f) << c.t;
        EXPECT_NEAR(height, 1.75f * c.heightScale * 18.0f * 40.0f, 2.0f) << c.t;
        // Centred on 1.5 word units above the middle.
        const int top = int(std::find_if(column.rbegin(), column.rend(),
                                         [](const Pixel& p) { return p.b > 0; }) -
                            column.rbegin());
        EXPECT_NEAR(480 - top - height / 2.0f,
                    pixelY(1.75f * c.heightScale * 1.5f) + 0.5f, 2.0f) << c.t;
    }
}

TEST_F(GlyphWordPicture, AtMidBeatTheCubesTouchAndSpacesStayOpen)
{
    // Beat 1: "TO THE PARTY", twelve characters with two spaces.
    const float t = 1.5f / 16;
    const GlyphBeat beat = zintGlyphBeat(t);
    ASSERT_STREQ(wordTable[beat.row], "TO THE PARTY");
    orthoCamera();
    sceneGlyphWord(t);

    static int cells[GLYPH_WORD_MAX_CELLS][2];
    const int count = zintGlyphWordCells(wordTable[beat.row], beat.length, cells);
    // Each mask row: glyph row m sits at word height 4 - m after the half turn about x.
    for (int m = 1; m <= 5; m++) {
        const float y = 1.75f * 0.1f * float(4 - m);
        const std::vector<Pixel> line = readRegion(0, pixelY(y), 640, 1);
        for (int px = 0; px < 640; px++) {
            const float x = (px + 0.5f) / 40.0f - 8.0f;
            // The nearest cube edge in pixels: negative inside a lit cell.
            float inside = 1e9f;
            for (int c = 0; c < count; c++) {
                if (cells[c][1] != m - 4)
                    continue;
                const float centre = unit * (cells[c][0] - 2.0f * beat.length);
                inside = std::min(inside, (fabsf(x - centre) - 0.5f * unit) * 40.0f);
            }
            if (fabsf(inside) < 1.5f)
                continue;  // an edge pixel: either colour
            if (inside < 0) {
                EXPECT_EQ(line[px], (Pixel{200, 0, 0, 255})) << "row " << m << " x " << px;
            } else if (fabsf(x) < unit * (4.0f * beat.length + 4.0f) - 0.05f) {
                EXPECT_EQ(line[px], (Pixel{0, 0, 200, 255})) << "row " << m << " x " << px;
            }
        }
    }
    // The spaces: characters 2 and 6 light nothing, so their whole cells show the panel.
    for (int character : {2, 6}) {
        const float left = unit * (4.0f * character - 2.0f * beat.length);
        const std::vector<Pixel> cell =
            readRegion(pixelX(left) + 3, pixelY(-0.5f), int(unit * 3.0f * 40.0f) - 3, 60);
        for (const Pixel& p : cell)
            ASSERT_EQ(p, (Pixel{0, 0, 200, 255})) << "space at " << character;
    }
}

TEST_F(GlyphWordPicture, LeavesTheMatrixAsFoundAndTheColourWhite)
{
    orthoCamera();
    glTranslatef(0.5f, -0.25f, 1.0f);
    glRotatef(30.0f, 0.0f, 1.0f, 0.0f);
    GLfloat before[16], after[16], colour[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    glColor4f(0.3f, 0.6f, 0.9f, 0.5f);
    sceneGlyphWord(0.3f);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(after[i], before[i]) << i;
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(colour[i], 1.0f) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}
