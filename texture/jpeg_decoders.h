// The JPEG decoders under texture/jpeg: libjpeg where the system has a build of it (Linux),
// stb_image where it has none (Windows). Both fill the same record and refuse the same files;
// jpeg.cpp turns a refusal into the fatal message naming the file. Only texture/jpeg* and the
// tests that compare the two use this header.
#pragma once
#include <cstdio>

// One decode: what is asked (stored) and what comes back.
struct JpegImage {
    bool stored;           // RGBX rows into the corner of a power-of-two buffer, else tight RGB
    unsigned char* pixels; // the result (malloc); freed by the caller when the decode fails
    int width, height;
    int storedWidth, storedHeight;
    char reason[512]; // why the file is refused, after "<path> "
};

// Decodes the open file into *image (zeroed but for stored). false with image->reason set.
typedef bool (*JpegDecoder)(FILE* file, JpegImage* image);

bool jpegDecodeLibjpeg(FILE* file, JpegImage* image); // not in a portable build
bool jpegDecodeStb(FILE* file, JpegImage* image);
// The decoder zintLoadJpeg and the texture builders use; the tests set it to compare the two.
extern JpegDecoder jpegDecoder;

// ---- shared by the decoders ------------------------------------------------------------------

// false with the reason for a header we refuse ourselves: CMYK, or a side over maxJpegSide.
// Checked before anything large is allocated.
bool jpegAcceptHeader(JpegImage* image, int width, int height, bool cmyk);
// Allocates image->pixels for a width x height picture (RGBX stored in the corner of the
// power-of-two buffer, opaque white elsewhere; or tight RGB), and sets the sizes.
bool jpegAllocate(JpegImage* image, int width, int height);
// Bytes between rows of image->pixels, and bytes per pixel.
size_t jpegRowBytes(const JpegImage* image);
int jpegPixelBytes(const JpegImage* image);
