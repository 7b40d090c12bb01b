// The three lookup tables on the CPU: the documented texels, and properties that follow
// from what each table is for (a cube texel decodes to a direction whose cube-map lookup
// lands on it; volumes are symmetric about their centre and fall off with distance).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "gfx/lookup_textures.h"

namespace {

double expand(uint8_t byte) { return byte / 127.5 - 1.0; }

std::vector<uint8_t> face(int size, int index) {
    std::vector<uint8_t> texels(size_t(size) * size * 3);
    fillNormalizationFace(texels.data(), size, index);
    return texels;
}

std::vector<uint8_t> volume(void (*fill)(uint8_t*, int), int size, int components) {
    std::vector<uint8_t> texels(size_t(size) * size * size * components);
    fill(texels.data(), size);
    return texels;
}

TEST(LookupCentre, BetweenTheMiddleTexelsForEvenSizes) {
    EXPECT_EQ(lookupCentre(32), 15.5);
    EXPECT_EQ(lookupCentre(64), 31.5);
    EXPECT_EQ(lookupCentre(5), 1.5);  // integer halving first
    EXPECT_EQ(lookupCentre(1), -0.5);
}

TEST(NormalizationCubeMap, DocumentedTexel) {
    const std::vector<uint8_t> positiveX = face(32, 0);
    const size_t at = (size_t(15) * 32 + 15) * 3;  // (s, t) = (15, 15)
    EXPECT_EQ(positiveX[at], 254);
    EXPECT_EQ(positiveX[at + 1], 131);
    EXPECT_EQ(positiveX[at + 2], 131);
}

// Which face and texel a direction selects, by the cube-map rule: the major axis picks
// the face, the other two components divided by it give (s, t).
struct CubeTexel {
    int face, s, t;
};
CubeTexel cubeLookup(double x, double y, double z, int size) {
    const double ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    int index;
    double sc, tc, ma;
    if (ax >= ay && ax >= az) {
        index = x > 0 ? 0 : 1;
        sc = x > 0 ? -z : z;
        tc = -y;
        ma = ax;
    } else if (ay >= az) {
        index = y > 0 ? 2 : 3;
        sc = x;
        tc = y > 0 ? z : -z;
        ma = ay;
    } else {
        index = z > 0 ? 4 : 5;
        sc = z > 0 ? x : -x;
        tc = -y;
        ma = az;
    }
    auto texel = [size](double coordinate) {
        return std::clamp(int(std::floor((coordinate + 1) / 2 * size)), 0, size - 1);
    };
    return {index, texel(sc / ma), texel(tc / ma)};
}

TEST(NormalizationCubeMap, EveryTexelDecodesToAUnitVectorThatLooksItselfUp) {
    for (const int size : {8, 32}) {
        for (int f = 0; f < 6; ++f) {
            const std::vector<uint8_t> texels = face(size, f);
            int misses = 0;
            for (int t = 0; t < size; ++t) {
                for (int s = 0; s < size; ++s) {
                    const uint8_t* texel = &texels[(size_t(t) * size + s) * 3];
                    const double x = expand(texel[0]), y = expand(texel[1]), z = expand(texel[2]);
                    EXPECT_NEAR(std::sqrt(x * x + y * y + z * z), 1.0, 0.02);
                    // A border texel's direction lies on the cube's edge, where two faces
                    // tie; byte rounding then picks either.
                    if (s == 0 || t == 0 || s == size - 1 || t == size - 1) continue;
                    const CubeTexel found = cubeLookup(x, y, z, size);
                    // Byte rounding may move a decoded direction onto a neighbour, never further.
                    EXPECT_EQ(found.face, f) << s << "," << t;
                    EXPECT_LE(std::abs(found.s - s), 1) << "face " << f << " " << s << "," << t;
                    EXPECT_LE(std::abs(found.t - t), 1) << "face " << f << " " << s << "," << t;
                    misses += found.s != s || found.t != t;
                }
            }
            EXPECT_LE(misses, size * size / 4) << "size " << size << " face " << f;
        }
    }
}

TEST(AttenuationVolume, DocumentedTexelsAndFalloff) {
    const int size = 32;
    const std::vector<uint8_t> texels = volume(fillAttenuationVolume, size, 1);
    auto at = [&](int x, int y, int z) { return texels[(size_t(z) * size + y) * size + x]; };
    EXPECT_EQ(at(16, 16, 16), 240);
    EXPECT_EQ(at(15, 15, 15), 240);
    EXPECT_EQ(*std::max_element(texels.begin(), texels.end()), 240);
    for (const int x : {0, 31})
        for (const int y : {0, 31})
            for (const int z : {0, 31}) EXPECT_EQ(at(x, y, z), 0);
    // Zero from about 0.48 × size = 15.4 texels: 14.5 along an axis is inside, 15.5 not.
    EXPECT_EQ(at(1, 15, 15), 14);
    EXPECT_EQ(at(0, 15, 15), 0);
    // Mirror symmetry about the centre, and no brighter further out along a row.
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                ASSERT_EQ(at(x, y, z), at(size - 1 - x, y, z));
                ASSERT_EQ(at(x, y, z), at(y, x, z));
                if (x >= 16) {
                    ASSERT_LE(at(x, y, z), at(x - 1, y, z));
                }
            }
}

TEST(LightVectorVolume, DirectionFromTheCentreScaledByTheFalloff) {
    const int size = 64;
    const double c = lookupCentre(size);
    const std::vector<uint8_t> texels = volume(fillLightVectorVolume, size, 3);
    for (int z = 0; z < size; ++z)
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const uint8_t* texel = &texels[((size_t(z) * size + y) * size + x) * 3];
                const double v[3] = {x - c, y - c, z - c};
                const double d = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                const double falloff = std::clamp(1.0 - 2.08 * d / size, 0.0, 0.9);
                for (int i = 0; i < 3; ++i) {
                    // One byte of packing: (u + 1) × 127.5 truncated.
                    const double packed = (v[i] / d * falloff + 1) * 127.5;
                    ASSERT_GE(texel[i], std::floor(packed) - 1) << x << "," << y << "," << z;
                    ASSERT_LE(texel[i], std::floor(packed) + 1) << x << "," << y << "," << z;
                }
                if (d >= 30.77) {
                    ASSERT_EQ(texel[0], 127);
                    ASSERT_EQ(texel[1], 127);
                    ASSERT_EQ(texel[2], 127);
                }
            }
    // The eight texels around the centre: m clamped to 0.9.
    const double component = 0.5 / std::sqrt(0.75);
    const uint8_t low = uint8_t(127.5 - 114.75 * component), high = uint8_t(127.5 + 114.75 * component);
    for (const int x : {31, 32}) {
        const uint8_t* texel = &texels[((size_t(32) * size + 31) * size + x) * 3];
        EXPECT_EQ(texel[0], x == 32 ? high : low);
        EXPECT_EQ(texel[1], low);
        EXPECT_EQ(texel[2], high);
    }
}

}  // namespace
