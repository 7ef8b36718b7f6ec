// Fuzz target: the JPEG pictures of data/ as the texture and blur-atlas builders load them,
// with and without an alpha file. A bad file must end in zintFatal with a message naming one
// of the two files; a good one must give a buffer of the size it reports.
#include "tests/fuzz/harness.h"

#include "texture/blur_atlas.h"
#include "texture/jpeg.h"

#include <cstdlib>
#include <cstring>

// The loader calls under the escape: the pixels, or null with fatalEscape.message set.
static unsigned char* decodeGuarded(const char* path, int* size)
{
    if (setjmp(fatalEscape.back))
        return nullptr;
    fatalEscape.armed = true;
    unsigned char* pixels = zintLoadJpeg(path, &size[0], &size[1]);
    fatalEscape.armed = false;
    return pixels;
}

static unsigned char* textureGuarded(const char* path, const char* alphaPath, bool invert,
                                     int* size)
{
    if (setjmp(fatalEscape.back))
        return nullptr;
    fatalEscape.armed = true;
    unsigned char* pixels =
        zintLoadTexturePixels(path, alphaPath, invert, &size[0], &size[1], &size[2], &size[3]);
    fatalEscape.armed = false;
    return pixels;
}

static unsigned char* atlasGuarded(const char* path, const char* alphaPath, int* size)
{
    if (setjmp(fatalEscape.back))
        return nullptr;
    fatalEscape.armed = true;
    unsigned char* pixels = zintLoadBlurAtlasPixels(path, alphaPath, &size[0], &size[1]);
    fatalEscape.armed = false;
    return pixels;
}

static bool isPow2(int n)
{
    return n > 0 && (n & (n - 1)) == 0;
}

// A refusal is good when it names the file it is about.
static const char* judgeRefusal(const char* path, const char* alphaPath)
{
    const char* m = fatalEscape.message;
    if (!*m)
        return "refused with an empty message";
    if (!strstr(m, path) && !(alphaPath && strstr(m, alphaPath)))
        return "refused with a message that names neither file";
    return nullptr;
}

static const char* judgeTexture(const unsigned char* pixels, const int* size, bool invert,
                                bool withAlpha)
{
    const int w = size[0], h = size[1], sw = size[2], sh = size[3];
    if (w < 1 || h < 1 || w > maxJpegSide || h > maxJpegSide)
        return "texture of an impossible size";
    if (!isPow2(sw) || !isPow2(sh) || sw < w || sh < h || sw >= 2 * w + 2 || sh >= 2 * h + 2)
        return "texture stored in a buffer that is not the next power of two";
    // The last byte: ASan catches a buffer smaller than reported; outside the picture it is
    // opaque white.
    const unsigned char last = pixels[(size_t)sw * sh * 4 - 1];
    if ((sw > w || sh > h) && last != 255)
        return "texture padding is not opaque white";
    if (!withAlpha && pixels[3] != (invert ? 255 : 0))
        return "texture without an alpha file has alpha other than 0 (255 inverted)";
    return nullptr;
}

static const char* judgeAtlas(const unsigned char* pixels, const int* size)
{
    if (size[0] != size[1] || !isPow2(size[0]) || size[0] < 2 || size[0] > 2 * maxJpegSide)
        return "blur atlas of an impossible size";
    volatile unsigned char last = pixels[(size_t)size[0] * size[1] * 4 - 1];
    (void)last;
    return nullptr;
}

const char* fuzzJpeg(const uint8_t* data, size_t size, bool* loaded)
{
    if (loaded)
        *loaded = false;
    if (size < 3)
        return nullptr;
    armFatalEscape();
    const int mode = data[0] & 3;
    const bool invert = data[0] & 4, withAlpha = mode & 1, atlas = mode & 2;
    size_t alphaLength = data[1] | (size_t)data[2] << 8;
    if (alphaLength > size - 3)
        alphaLength = size - 3;
    const std::string path = fuzzFile("colour.jpg", data + 3 + alphaLength, size - 3 - alphaLength);
    const std::string alpha = fuzzFile("alpha.jpg", data + 3, alphaLength);
    const char* alphaPath = withAlpha ? alpha.c_str() : nullptr;

    int dims[4] = {};
    if (withAlpha) {
        // The pair is only tried with a colour file that decodes: after a good alpha file a
        // bad colour file ends the run with the alpha pixels still held, which the product
        // leaves to the process's exit but a harness that returns would see as a leak.
        unsigned char* colour = decodeGuarded(path.c_str(), dims);
        if (!colour)
            return judgeRefusal(path.c_str(), nullptr);
        free(colour);
    }
    unsigned char* pixels = atlas ? atlasGuarded(path.c_str(), alphaPath, dims)
                                  : textureGuarded(path.c_str(), alphaPath, invert, dims);
    if (!pixels)
        return judgeRefusal(path.c_str(), alphaPath);
    const char* problem = atlas ? judgeAtlas(pixels, dims)
                                : judgeTexture(pixels, dims, invert, withAlpha);
    free(pixels);
    if (loaded)
        *loaded = !problem;
    return problem;
}

#ifdef GROBULANT_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return fuzzVerdict("fuzz-jpeg", fuzzJpeg(data, size, nullptr));
}
#endif
