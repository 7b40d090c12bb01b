/*
 * Fills caller-owned byte buffers with tables for per-pixel lighting, walking the texels in
 * storage order and writing through an advancing pointer. Each table measures texel positions from
 * lookupCentre, and the two that hold vectors pack signed components into bytes. Nothing is kept
 * between calls.
 */
#include "gfx/lookup_textures.h"

#include <cmath>

#include "base/vector_math.h"

namespace {

// Maps -1 to 0, 0 to 127 and 1 to 255, cutting off the fraction. The input must lie within -1 to
// 1.
uint8_t packUnitComponent(double v) { return uint8_t((v + 1.0) * 127.5); }

// The direction a texel of a face stands for: the cube-map face orientation, so that a
// texel decodes to the direction whose lookup lands on it.
void faceDirection(int face, double c, double s, double t, double direction[3]) {
    // One row for each face, with c as the fixed major axis. For size 64, c is 31.5, so on face 0
    // texel (0, 0) gives (31.5, 31.5, 31.5) and s = 63 turns z into -31.5.
    const double rows[6][3] = {
        {c, c - t, c - s},  {-c, c - t, s - c}, {s - c, c, t - c},
        {s - c, -c, c - t}, {s - c, c - t, c},  {c - s, c - t, -c},
    };
    for (int i = 0; i < 3; ++i) direction[i] = rows[face][i];
}

}  // namespace

void fillNormalizationFace(uint8_t* out, int size, int face) {
    const double c = lookupCentre(size);
    for (int t = 0; t < size; ++t) {
        for (int s = 0; s < size; ++s) {
            double v[3];
            faceDirection(face, c, s, t, v);
            const double length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            for (int i = 0; i < 3; ++i) *out++ = packUnitComponent(v[i] / length);
        }
    }
}

void fillAttenuationVolume(uint8_t* out, int size) {
    const double c = lookupCentre(size);
    for (int z = 0; z < size; ++z) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x - c, dy = y - c, dz = z - c;
                // Reaches zero at about 0.48 of the edge length, so the border is black. For size
                // 64 the texels next to the centre, 0.87 away, get 247.
                const double v = 255.0 - 530.0 * std::sqrt(dx * dx + dy * dy + dz * dz) / size;
                *out++ = v >= 0 ? uint8_t(v) : 0;
            }
        }
    }
}

void fillLightVectorVolume(uint8_t* out, int size) {
    const double c = lookupCentre(size);
    for (int z = 0; z < size; ++z) {
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                // Coordinates are half-integers away from the centre, so v is never zero.
                Vec3 v(float(x - c), float(y - c), float(z - c));
                // Taken before normalize, which discards the length. It reaches zero at size /
                // 2.08, about 30.8 texels for size 64, inside the outermost layer.
                double falloff = 1.0 - 2.08 * std::sqrt(dotWide(v, v)) / size;
                // The cap holds within about 3 texels of the centre for size 64.
                if (falloff > 0.9) falloff = 0.9;
                if (falloff < 0) falloff = 0;
                v.normalize();
                v = v * float(falloff);
                // The three low bytes are stored lowest first.
                const uint32_t texel = packNormal(v.x, v.y, v.z);
                *out++ = uint8_t(texel);
                *out++ = uint8_t(texel >> 8);
                *out++ = uint8_t(texel >> 16);
            }
        }
    }
}
