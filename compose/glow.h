// Screen targets that receive copies of the frame buffer, the halving chain of ever blurrier
// copies a glow is built in, and the three passes over it: the ring glow, the zoom glow and
// the composite that adds every level onto the letterbox.
#pragma once
#include "texture/texture.h"

#include <cstdint>

// Level 0 holds the sharp capture; level i the capture shrunk by 2^i in its lower-left corner.
struct BlurChain {
    int count;             // levels made
    Texture levels[16];    // the first count are in use
};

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
// against); 0, the production's: a level's taps in one pass where the driver runs GLSL 1.30,
// the levels summed through the texture units first.
extern int glowReference;
// 1 when the chains' taps are drawn in one pass (decided with the last chain made), else 0.
int zintGlowTapsAtOnce();
// Clears the window and adds every level of chain over the viewport of flags.
void zintGlowComposite(const BlurChain* chain, uint32_t flags);
