// Screen targets that receive copies of the frame buffer, the halving chain of ever blurrier
// copies a glow is built in, and the three passes over it: the ring glow, the zoom glow and
// the composite that adds every level onto the letterbox.
#pragma once
#include "compose/layers.h"
#include "texture/texture.h"

#include <cstdint>

// Level 0 holds the sharp capture; level i the capture shrunk by 2^i in its lower-left corner.
struct BlurChain {
    int count;             // levels made
    Texture levels[16];    // the first count are in use
    // Where the driver runs shaders (and glowShaders was set when the chain was made): the
    // sum of levels 1 .. summed at level 1's size (summed = count - 1 as made), the program
    // that draws it and the programs that lay level 0, the sum and 0 to GLOW_LATE_LAYERS late
    // layers over the letterbox in one pass. All 0 elsewhere.
    int summed;
    Texture sum;
    // Where the driver runs shaders (and glowShaders was set): the program that draws a level's
    // eight taps in one pass; else 0.
    uint32_t tapProgram;
    // Where the driver also has framebuffer objects: level i's (i >= 1) and the sum's, which
    // the taps and the sum are drawn into instead of copied from the frame buffer; else 0.
    uint32_t levelTargets[16];
    uint32_t sumTarget;
    // With those: a run of screen layers laid as one at level 1's size (the texture, its
    // framebuffer, and the programs for runs of 2 .. GLOW_LATE_LAYERS layers); else 0.
    Texture screens;
    uint32_t screensTarget;
    uint32_t screensPrograms[6];
    uint32_t sumProgram;
    uint32_t compositePrograms[6];
};

// The most late layers zintGlowCompositeWithLayers lays over the composite in its pass.
constexpr int GLOW_LATE_LAYERS = 5;

// GL_RGBA8 when the frame buffer's red, green and blue bits add up to 32 or more, else GL_RGB8.
int zintScreenTextureFormat();
// A new captureTexWidth x captureTexHeight target, all zero; one loading step.
Texture* zintScreenTexture();
// A new chain: levels halve from the target size while width + height >= 6.
BlurChain* zintBlurChain();
// Deletes a target of zintScreenTexture and frees its record (the production keeps its own
// for good; tests make and drop many).
void zintScreenTextureFree(Texture* tex);
// Deletes every level of a chain of zintBlurChain and frees the record.
void zintBlurChainFree(BlurChain* chain);
// Copies the frame buffer's lower-left tex->width x tex->height pixels into tex.
void zintCapture(const Texture* tex);
// Copies the frame buffer's lower-left width x height pixels into tex.
void zintCaptureRegion(const Texture* tex, int width, int height);
// Captures the capture area into level 0 and blurs it down the chain with an eight-tap ring
// of radius texels; level 1 is tinted by colour (four floats) and, with square, squared.
void zintRingGlow(BlurChain* chain, int square, float radius, const float* colour);
// The same with taps magnified about the centre by 1 + j * spread / 8 instead of a ring.
void zintZoomGlow(BlurChain* chain, int square, float spread, const float* colour);
// Nonzero: every level of a chain is drawn as eight blended taps and zintGlowComposite adds
// the levels one pass each (the reference the tests and grobulant-render --reference compare
// against); 0, the production's: where the driver runs shaders a level's taps in one pass and
// the composite in two (the deeper levels summed at level 1's size), else the levels summed
// through the texture units first.
extern int glowReference;
// 1 when chain's taps are drawn in one pass, else 0.
int zintGlowTapsAtOnce(const BlurChain* chain);
// 1 (the default): chains made where the driver runs shaders get the shader passes; 0 makes
// them as a driver without shaders would (the production's path on GL 1).
extern int glowShaders;
// Clears the window and adds every level of chain over the viewport of flags. The reference
// adds the levels one pass each; a chain with a sum adds level 0 and the sum; else the levels
// are summed through the texture units first.
void zintGlowComposite(const BlurChain* chain, uint32_t flags);
// 1 when zintGlowCompositeWithLayers draws for chain: it has a sum of all but level 0 and
// glowReference is 0.
int zintGlowLaysLayers(const BlurChain* chain);
// zintGlowComposite followed by the late layers (at most GLOW_LATE_LAYERS), drawn in one pass
// where zintGlowLaysLayers says so and no texture comes twice with different bind flags (it
// has one filter and wrap): then 1. With the screens target, the longest run of two or more
// screen layers is drawn first at level 1's size and laid as one. Else 0, drawing nothing: the caller draws the composite
// and the layers one by one.
int zintGlowCompositeWithLayers(const BlurChain* chain, uint32_t flags, const LateLayer* layers,
                                int count);
