// Pictures of the window: the back buffer of the frame just drawn, as a PNG file.
#pragma once

// Writes the whole width x height back buffer (before the swap) to path as an RGB PNG, top row
// first; fatal with the path when the file cannot be written.
void renderSnapshot(const char* path, int width, int height);
