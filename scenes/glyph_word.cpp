// The glyph words. Each lit cell of a 4 x 8 glyph becomes a cube one unit apart from its
// neighbours; the cubes grow to touch at mid-beat and vanish on the beat, so each word appears
// and disappears with its own beat and never overlaps the next.
#include "scenes/glyph_word.h"

#include "content/glyph_masks.h"
#include "direction/assets.h"
#include "geometry/mesh.h"
#include "render/state.h"

#include "platform/gl.h"

#include <cmath>
#include <cstring>

GlyphBeat zintGlyphBeat(float t)
{
    const float b = 16.0f * t;
    GlyphBeat beat;
    beat.phase = fmodf(b, 1.0f);
    beat.pulse = 2.0f * beat.phase;
    if (beat.pulse > 1.0f)
        beat.pulse = 2.0f - beat.pulse;
    // fmod keeps the sign: a time before the start is folded into the table, not read
    // before it.
    beat.row = int(floorf(fmodf(b, float(WORD_COUNT))));
    if (beat.row < 0)
        beat.row += WORD_COUNT;
    beat.length = int(strnlen(wordTable[beat.row], WORD_BYTES - 1));
    beat.depth = 18.0f + 12.0f * (1.0f - beat.phase);
    return beat;
}

int zintGlyphWordCells(const char* word, int length, int cells[][2])
{
    int count = 0;
    for (int i = 0; i < length; i++) {
        const uint32_t mask = glyphMasks[uint8_t(word[i])];
        for (int m = 0; m < 8; m++)
            for (int k = 0; k < 4; k++)
                if (mask & (1u << (31 - (4 * m + k)))) {
                    cells[count][0] = k + 4 * i;
                    cells[count][1] = m - 4;
                    count++;
                }
    }
    return count;
}

// The word's cubes, sphere-mapped with two textures added, at the word's place of this beat.
static void drawCubes(const GlyphBeat& beat)
{
    static int cells[GLYPH_WORD_MAX_CELLS][2];
    const int count = zintGlyphWordCells(wordTable[beat.row], beat.length, cells);
    // Sphere-mapped on both units (0x4), the second added to the first (0x400).
    zintTextureBindPair(raveon64, TEX_SPHEREMAP, ttest[0], TEX_SPHEREMAP, RENDER_ADD);
    glPushMatrix();
    glScalef(0.08f, 0.08f + 0.04f * beat.phase, 0.08f);
    glTranslatef(-2.0f * float(beat.length), 0.0f, -beat.depth);
    // Glyph rows count downwards.
    glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
    const float half = beat.pulse / 2.0f;
    // One preset for the run of cubes, set once: set and given back for each cube, it had the
    // driver check its whole state again at every one.
    zintPushState();
    zintRenderMode(0);
    for (int c = 0; c < count; c++) {
        glPushMatrix();
        glTranslatef(float(cells[c][0]), float(cells[c][1]), 0.0f);
        glScalef(half, half, half);
        zintMeshDrawUnderCurrentState(unitBox);
        glPopMatrix();
    }
    zintPopState();
    glPopMatrix();
}

// The panel behind the word, as wide as the word plus a character on either side and lit by
// the pulse; added, so on the beat it adds nothing.
static void drawBackdrop(const GlyphBeat& beat)
{
    glPushMatrix();
    glScalef(0.08f, 0.08f + 0.04f * beat.phase, 0.08f);
    glTranslatef(0.0f, 1.5f, -beat.depth);
    glScalef(4.0f * float(beat.length) + 4.0f, 9.0f, 0.02f);
    glColor4f(beat.pulse, beat.pulse, beat.pulse, 1.0f);
    zintTextureBind(palloteksture[1], 0);
    // The tile faces +y: turned to face the viewer, then doubled to span -1..1.
    glRotatef(90.0f, -1.0f, 0.0f, 0.0f);
    glScalef(2.0f, 2.0f, 2.0f);
    zintMeshDraw(unitTile, RENDER_ADD | RENDER_NOCULL);  // 0x440
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glPopMatrix();
}

void sceneGlyphWord(float t)
{
    const GlyphBeat beat = zintGlyphBeat(t);
    glPushMatrix();
    glScalef(1.75f, 1.75f, 1.75f);
    drawCubes(beat);
    drawBackdrop(beat);
    glPopMatrix();
}
