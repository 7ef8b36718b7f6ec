// Pictures as PNG files: the back buffer of the frame just drawn, or any RGB block.
#pragma once

// Writes the whole width x height back buffer (before the swap) to path as an RGB PNG, top row
// first; fatal with the path when the file cannot be written.
void renderSnapshot(const char* path, int width, int height);
// Writes width x height RGB bytes to path as a PNG; rows are `stride` bytes apart, a negative
// stride for bottom-up rows. Fatal with the path when the file cannot be written.
void renderWritePng(const char* path, int width, int height, const unsigned char* rgb,
                    int stride);
