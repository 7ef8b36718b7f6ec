// The contact sheet: thumbnails shrunk from the window by averaging blocks of pixels, labels
// drawn with the production's own dot-matrix font at twice its size.
#include "sheet.h"

#include "frame.h"
#include "options.h"
#include "progress.h"
#include "snapshot.h"
#include "soundtrack.h"

#include "content/glyph_masks.h"
#include "sound/music.h"

#include <algorithm>
#include <cstdio>
#include <vector>

static const float defaultSheetStep = 0.5f;
// Pixels per font cell, and where the text starts in its strip.
static const int labelScale = 2;
static const int labelMargin = 2;
static const unsigned char labelGrey = 48;

struct Sheet {
    int width, height;
    std::vector<unsigned char> rgb; // top row first
};

// Characters of a label the font has no glyph for, in its layout.
static uint32_t labelGlyph(char c)
{
    return c == '.' ? 0x00000400u : glyphMasks[(unsigned char)c];
}

static void drawLabel(Sheet* sheet, int x, int y, const char* text)
{
    for (int i = 0; text[i]; i++) {
        uint32_t mask = labelGlyph(text[i]);
        for (int cell = 0; cell < 32; cell++) {
            if (!(mask & (1u << (31 - cell))))
                continue;
            int left = x + (4 * i + cell % 4) * labelScale;
            int top = y + (cell / 4) * labelScale;
            for (int dy = 0; dy < labelScale; dy++)
                for (int dx = 0; dx < labelScale; dx++) {
                    if (left + dx >= sheet->width || top + dy >= sheet->height)
                        continue;
                    unsigned char* p = &sheet->rgb[(size_t(top + dy) * sheet->width + left + dx) * 3];
                    p[0] = p[1] = p[2] = 255;
                }
        }
    }
}

// The picture's pixels (bottom row first, area.width by area.height) shrunk into the sheet
// with their top-left at (x, y).
static void placeThumbnail(Sheet* sheet, int x, int y, const std::vector<unsigned char>& picture,
                           Viewport area)
{
    const int n = RENDER_THUMB_SHRINK;
    int width = area.width / n;
    int height = area.height / n;
    for (int row = 0; row < height; row++)
        for (int col = 0; col < width; col++)
            for (int c = 0; c < 3; c++) {
                int sum = 0;
                for (int dy = 0; dy < n; dy++) {
                    int pictureRow = area.height - 1 - (row * n + dy);
                    for (int dx = 0; dx < n; dx++)
                        sum += picture[(size_t(pictureRow) * area.width + col * n + dx) * 3 + c];
                }
                sheet->rgb[(size_t(y + row) * sheet->width + x + col) * 3 + c] =
                    (unsigned char)((sum + n * n / 2) / (n * n));
            }
}

void renderSheet(const RenderOptions& options)
{
    float step = options.step > 0.0f ? options.step : defaultSheetStep;
    double endPatterns = renderSoundtrackSeconds() * beatsPerMinute / (16.0 * 60.0);
    int count = 0;
    while (double(count) * step < endPatterns)
        count++;
    Viewport area = renderPictureArea(options);
    int thumbWidth = area.width / RENDER_THUMB_SHRINK;
    int cellHeight = area.height / RENDER_THUMB_SHRINK + RENDER_LABEL_HEIGHT;
    int cols = count < options.cols ? count : options.cols;
    int rows = (count + cols - 1) / cols;
    Sheet sheet{cols * thumbWidth, rows * cellHeight, {}};
    sheet.rgb.assign(size_t(sheet.width) * sheet.height * 3, 0);

    std::vector<unsigned char> picture;
    RenderProgress progress;
    renderProgressStart(&progress, "sheet", count);
    for (int i = 0; i < count; i++) {
        float t = float(i * double(step));
        renderDrawAt(t);
        renderReadArea(area, &picture);
        renderFinishFrame();
        int x = (i % cols) * thumbWidth;
        int y = (i / cols) * cellHeight;
        placeThumbnail(&sheet, x, y, picture, area);
        // A grey strip parts the thumbnails where the pictures themselves are dark.
        for (int row = y + cellHeight - RENDER_LABEL_HEIGHT; row < y + cellHeight; row++)
            std::fill_n(&sheet.rgb[(size_t(row) * sheet.width + x) * 3], thumbWidth * 3, labelGrey);
        char label[32];
        snprintf(label, sizeof label, "%.3f", t);
        drawLabel(&sheet, x + labelMargin, y + cellHeight - RENDER_LABEL_HEIGHT + labelMargin, label);
        renderProgressStep(&progress);
    }
    renderProgressEnd(&progress);
    renderWritePng(options.sheetFile, sheet.width, sheet.height, sheet.rgb.data(), sheet.width * 3);
}
