// JPEG output of the pictures through libjpeg: colour images as three-component
// baseline JPEGs, alpha images as colour JPEGs whose three channels are equal.
#pragma once

#include "canvas.h"

// Writes dir/name; on failure prints a message naming the file and returns false.
bool writeColourJpeg(const char* dir, const char* name, const Image& img);
// Writes the red channel of `img` into all three channels of dir/name.
bool writeAlphaJpeg(const char* dir, const char* name, const Image& img);
