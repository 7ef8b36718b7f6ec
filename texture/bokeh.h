// The bokeh blur of the blur atlases: a five-sided aperture whose rim is brighter than its
// centre, applied in linear light with highlights boosted, as a camera lens out of focus.
#pragma once

// Blurs the RGBA image src into dst (both width x height x 4 bytes); radius is a fraction of
// width. Samples outside the image count as black and transparent.
void zintBokehBlur(const unsigned char* src, unsigned char* dst, float radius, int width,
                   int height);
// The same with dst rows dstStride bytes apart, so a blur can land in a tile of a larger image.
void zintBokehBlurInto(const unsigned char* src, unsigned char* dst, int dstStride, float radius,
                       int width, int height);
// Side of the aperture kernel for a blur of b pixels: 2 * trunc(b) + 4.
int zintBokehKernelSide(float b);
// Fills kernel (side x side floats, row-major) with the aperture for a blur of b pixels,
// normalised to sum 1.
void zintBokehKernel(float b, float* kernel);
