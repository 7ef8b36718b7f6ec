// The GL half of the picture builders: the pixels come from the CPU builders (jpeg, blur
// atlas, grain); here they become a texture object, with its mip chain unless TEX_NOMIPMAP
// asks for level 0 only, and each finished texture advances the loading screen.
#include "texture/builders.h"

#include "app/arena.h"
#include "app/fatal.h"
#include "direction/loading.h"
#include "texture/blur_atlas.h"
#include "texture/grain.h"
#include "texture/jpeg.h"

#include "platform/gl.h"

#include <cstdio>
#include <cstdlib>

// The scratch zintTextureUploadMipmaps takes for a width x height chain: one float plane and
// one padded by 16 on each side, each aligned to 16 bytes.
static size_t mipScratchBytes(int width, int height)
{
    return sizeof(float) * ((size_t)width * height + (size_t)(width + 16) * (height + 16)) + 32;
}

// A picture too large for the scratch arena would otherwise end the run with the arena's
// "out of tempmalloc", which does not say which file was to blame. pixels are freed first, so
// the fatal end leaks nothing.
static void refuseUnlessChainFits(const char* path, int width, int height, uint32_t flags,
                                  unsigned char* pixels)
{
    if (flags & TEX_NOMIPMAP)
        return;
    const size_t needed = mipScratchBytes(width, height);
    const size_t available = tempmallocAvailable();
    if (needed <= available)
        return;
    free(pixels);
    char message[1536];
    snprintf(message, sizeof message,
             "%s makes a %dx%d texture whose mip chain needs %zu MiB of scratch space; "
             "only %zu MiB are free",
             path, width, height, (needed + 1048575) >> 20, available >> 20);
    zintFatal(message);
}

// Creates the texture of record (its id filled in here) from width x height RGBA pixels,
// frees the pixels and takes the loading step that every finished texture counts as.
static Texture* finishTexture(Texture record, unsigned char* pixels)
{
    Texture* tex = new Texture(record);
    glGenTextures(1, &tex->id);
    glBindTexture(GL_TEXTURE_2D, tex->id);
    // Filters and wrap are not set here: every binding applies them from the flags.
    if (tex->flags & TEX_NOMIPMAP)
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, pixels);
    else
        zintTextureUploadMipmaps(tex->width, tex->height, pixels);
    free(pixels);
    zintLoadingStep();
    return tex;
}

Texture* zintTextureFromJpeg(const char* path, const char* alphaPath, Vec3 scale, uint32_t flags)
{
    flags &= TEX_CREATE_MASK;
    int w, h, storedWidth, storedHeight;
    unsigned char* pixels = zintLoadTexturePixels(path, alphaPath, (flags & TEX_INVERT) != 0, &w,
                                                  &h, &storedWidth, &storedHeight);
    refuseUnlessChainFits(path, storedWidth, storedHeight, flags, pixels);
    const Texture record = {0,
                            (float)w / (float)storedWidth * scale.x,
                            (float)h / (float)storedHeight * scale.y,
                            scale.z,
                            storedWidth,
                            storedHeight,
                            flags};
    return finishTexture(record, pixels);
}

Texture* zintBlurAtlasFromJpeg(const char* path, const char* alphaPath, uint32_t flags)
{
    flags &= TEX_CREATE_MASK;
    int width, height;
    unsigned char* atlas = zintLoadBlurAtlasPixels(path, alphaPath, &width, &height);
    refuseUnlessChainFits(path, width, height, flags, atlas);
    // Through the texture matrix, 0..1 then shows the sharp level-0 tile.
    const Texture record = {0, 0.5f, 0.5f, 0.5f, width, height, flags};
    return finishTexture(record, atlas);
}

Texture* zintGrainTexture(int width, int height, uint32_t flags)
{
    unsigned char* pixels = zintPictureAlloc((size_t)width * height * 4, "The grain texture");
    zintGrainPixels(pixels, width, height);
    const Texture record = {0, 1.0f, 1.0f, 1.0f, width, height, flags & TEX_CREATE_MASK};
    return finishTexture(record, pixels);
}
