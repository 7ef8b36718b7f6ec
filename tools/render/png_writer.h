// The PNG writer under renderWritePng: libpng where the system has a build of it (Linux),
// stb_image_write where it has none (Windows).
#pragma once
#include <cstddef>

// Writes width x height RGB bytes to path as a PNG; rows are `stride` bytes apart, a negative
// stride for bottom-up rows (rgb then points at the bottom row). false with the reason in why.
typedef bool (*PngWriter)(const char* path, int width, int height, const unsigned char* rgb,
                          int stride, char* why, size_t whySize);

bool renderWritePngLibpng(const char* path, int width, int height, const unsigned char* rgb,
                          int stride, char* why, size_t whySize); // not in a portable build
bool renderWritePngStb(const char* path, int width, int height, const unsigned char* rgb,
                       int stride, char* why, size_t whySize);
// The writer renderWritePng uses; the tests set it to compare the two.
extern PngWriter renderPngWriter;
