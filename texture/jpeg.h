// JPEG pictures from data/: decoding into RGB bytes (libjpeg, or stb_image where libjpeg has
// no build), and the RGBA pixel buffers the JPEG texture builders upload. Every bad file ends
// the run through zintFatal with a message naming the file; no decoder ends the process.
#pragma once
#include <cstddef>

// Largest width or height accepted; anything larger is refused before decoding starts.
constexpr int maxJpegSide = 8192;

// Decodes path into width x height x 3 bytes (top row first, malloc'd: the caller frees).
// Greyscale files come out as RGB; "<path> not found" when the file does not open.
unsigned char* zintLoadJpeg(const char* path, int* width, int* height);
// RGBA image of path (malloc'd): alpha is the red byte of alphaPath's image, or 0 without one.
// alphaPath is decoded first and must have the colour image's size.
unsigned char* zintLoadJpegRgba(const char* path, const char* alphaPath, int* width, int* height);
// The pixels of a JPEG texture (malloc'd): the RGBA image in the corner of a storedWidth x
// storedHeight power-of-two buffer that is opaque white elsewhere; with invert every byte of
// the image's pixels becomes 255 - value. width and height report the image's own size.
unsigned char* zintLoadTexturePixels(const char* path, const char* alphaPath, bool invert,
                                     int* width, int* height, int* storedWidth,
                                     int* storedHeight);
// Heap bytes (malloc) for a picture of path; running out of memory is fatal and names path.
unsigned char* zintPictureAlloc(size_t bytes, const char* path);
