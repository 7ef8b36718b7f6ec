// Test pictures written on the fly: JPEGs through libjpeg's compression API, and the spoiled
// files (cut short, garbage, empty, a PNG under a .jpg name) made from them, all in one
// temporary folder that is removed when the test program ends.
#pragma once
#include <string>
#include <vector>

// Path of name inside the test program's temporary folder.
std::string fixturePath(const std::string& name);
// Writes a baseline JPEG at quality 100 with full-resolution chroma; components 1, 3 or 4
// make a greyscale, RGB or CMYK file; halfChroma halves the chroma both ways (4:2:0), as
// most JPEG files out there have it. Returns its path.
std::string writeJpeg(const std::string& name, int width, int height, int components,
                      const std::vector<unsigned char>& samples, bool halfChroma = false);
// Writes bytes as they are. Returns the path.
std::string writeBytes(const std::string& name, const std::vector<unsigned char>& bytes);
// Writes an RGBA PNG. Returns the path.
std::string writePng(const std::string& name, int width, int height,
                     const std::vector<unsigned char>& rgba);
std::vector<unsigned char> readBytes(const std::string& path);
// width x height x components samples in flat 8 x 8 blocks (so JPEG keeps them nearly
// exact), different in every block and channel, seeded by seed.
std::vector<unsigned char> blockPicture(int width, int height, int components, int seed);
