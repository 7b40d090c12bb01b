#pragma once
// The three lookup tables of the per-pixel lighting, computed texel by texel:
// - the normalization cube map turns a direction used as texture coordinate into its unit
//   vector, packed as RGB;
// - the attenuation volume holds brightness falling off with the distance from its centre;
// - the light-vector volume holds the unit direction from the centre towards each texel,
//   already scaled by a falloff, packed as RGB, so one dot3 with a normal map gives
//   attenuated diffuse light.
// Volumes are slices (z) of rows (y) of texels (x), x fastest; faces are rows (t) of
// texels (s).

#include <cstdint>

// Largest edges the generators accept: a 256³ RGB volume is 48 MiB already.
inline constexpr int MaxLookupCubeSide = 1024;
inline constexpr int MaxLookupVolumeSide = 256;

// Centre coordinate for edge size: floor(size / 2) - 0.5, between the two middle texels
// when the size is even.
inline double lookupCentre(int size) { return double(size / 2) - 0.5; }

// Face 0 to 5 (+X, -X, +Y, -Y, +Z, -Z, the cube-map target order) of edge size into
// out (size × size × 3 bytes).
void fillNormalizationFace(uint8_t* out, int size, int face);
// size³ luminance bytes.
void fillAttenuationVolume(uint8_t* out, int size);
// size³ × 3 bytes.
void fillLightVectorVolume(uint8_t* out, int size);
