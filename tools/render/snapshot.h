// Pictures as PNG files: the back buffer of the frame just drawn, or any RGB block; and which
// part of the window a picture shows.
#pragma once
#include "render/camera.h"

#include <vector>

struct RenderOptions;

// The part of the window every picture of the run shows: the whole window for the dialog's
// sizes, the letterbox alone for the 16:9 ones (options.letterboxPicture).
Viewport renderPictureArea(const RenderOptions& options);
// The capture area, where the scenes draw.
Viewport renderCaptureArea();
// The pixels of `area` (which starts at the window's left edge) of the frame just drawn
// (before the swap) as RGB bytes, bottom row first, as GL gives them.
void renderReadArea(Viewport area, std::vector<unsigned char>* rgb);
// Writes `area` of the back buffer to path as an RGB PNG, top row first; fatal with the path
// when the file cannot be written.
void renderSnapshot(const char* path, Viewport area);
// Writes width x height RGB bytes to path as a PNG; rows are `stride` bytes apart, a negative
// stride for bottom-up rows. Fatal with the path when the file cannot be written.
void renderWritePng(const char* path, int width, int height, const unsigned char* rgb,
                    int stride);
