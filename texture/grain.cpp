// Film grain: grey noise from the shared generator, so the texture is the same on every run.
#include "texture/grain.h"

#include "render/numeric.h"

// About 4.7 % opacity: felt as grain over every frame, never seen as a grey veil.
constexpr unsigned char grainAlpha = 12;

void zintGrainPixels(unsigned char* pixels, int width, int height)
{
    const long count = (long)width * height;
    for (long i = 0; i < count; i++, pixels += 4) {
        const unsigned char g = (unsigned char)(zintRand15() & 0xFF);
        pixels[0] = g;
        pixels[1] = g;
        pixels[2] = g;
        pixels[3] = grainAlpha;
    }
}
