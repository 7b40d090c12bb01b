#pragma once
// Filters over uncompressed images: grey conversion, a neighbourhood filter with a
// kernel function, and the height-map to normal-map conversion built from them.

#include <cstdint>

#include "image/image.h"

// Writes the texels for one window and returns how many it wrote. The window holds
// (left + right + 1) × (up + down + 1) texels, top row first, each row left to right,
// the filtered texel at column `left` of row `up`.
using NeighbourhoodKernel = int (*)(uint8_t* out, const uint8_t* window, int userValue);

constexpr int EdgeClamp = 0;  // coordinates outside the image go to the nearest edge

// Runs kernel over every texel of an uncompressed image, top row first; the output
// (outWidth × outHeight × outComponents) replaces pixels. Each kernel call may write one
// texel, so the output must hold width × height of them. Returns the output components,
// or 0 with the image unchanged when the image or the sizes do not fit.
int applyNeighbourhoodFilter(Image& image, NeighbourhoodKernel kernel, int left, int up, int right, int down,
                             int edgeMode, uint32_t outWidth, uint32_t outHeight, int outComponents,
                             int userValue);

// RGB(A) to one luminance byte per texel: ImageOk, or ImageNotApplicable (unchanged) for
// fewer than 3 components or a compressed image.
int convertToGrey(Image& image);

// Kernel: a 3 × 3 window of one-byte heights to one R, G, B normal (Sobel gradients).
int heightToNormalKernel(uint8_t* out, const uint8_t* window, int userValue);

// Height map to normal map: grey first when the image has 3 components, then the
// normal kernel over every texel; 3 components after. ImageNotApplicable, unchanged,
// for any other component count (an RGBA height map included).
int convertHeightToNormalMap(Image& image);
