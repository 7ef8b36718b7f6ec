// Blur atlases: ten copies of a picture, from sharp to strongly out of focus, at three
// resolutions in one texture twice the picture's size, from which the sprite renderer blends
// depth-of-field sprites.
#pragma once

// Blur levels in an atlas.
constexpr int blurAtlasLevels = 10;

// Texture-coordinate corners of each level's tile: (s0, t0), (s1, t0), (s1, t1), (s0, t1).
extern const float zintBlurAtlasTiles[blurAtlasLevels][8];

// Bokeh radius of a level as a fraction of the level's width (0 for the sharp level 0).
float zintBlurAtlasRadius(int level);
// Whether a width x height picture can make an atlas: square, with power-of-two sides.
bool zintBlurAtlasSourceFits(int width, int height);
// Fills atlas (2 width x 2 height RGBA) from the width x height RGBA source, which is halved
// in place on the way (it ends as its quarter-size copy).
void zintBlurAtlasPixels(unsigned char* source, int width, int height, unsigned char* atlas);
// Everything of a blur atlas but its upload: decodes path (alpha from alphaPath's red bytes, or
// 0), refuses it unless it fits (fatal, naming path) and returns the atlas (malloc'd) of
// atlasWidth x atlasHeight, twice the picture's size.
unsigned char* zintLoadBlurAtlasPixels(const char* path, const char* alphaPath, int* atlasWidth,
                                       int* atlasHeight);
// Replaces a (2 newWidth) x (2 newHeight) RGBA image, in place, by its 2 x 2 box average.
void zintHalveImage(unsigned char* pixels, int newWidth, int newHeight);
