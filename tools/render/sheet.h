// --sheet: one PNG contact sheet of the whole production.
#pragma once

struct RenderOptions;

// Sheet thumbnails are this many times smaller than the window each way.
constexpr int RENDER_THUMB_SHRINK = 4;
// Height of the label strip under each thumbnail, in pixels.
constexpr int RENDER_LABEL_HEIGHT = 20;

// A thumbnail every options.step patterns (0.5 by default) from 0 up to the soundtrack's end,
// options.cols a row, each over a strip with its demo time, written to options.sheetFile.
void renderSheet(const RenderOptions& options);
