// The deterministic building blocks of the recipes: generator, noise that tiles, and the
// polynomial sine and angle that stand in for libm.

#include <gtest/gtest.h>

#include <cmath>

#include "content/noise.h"

namespace {

// Checks the noise functions against values obtained another way: known generator output, the
// sine, cosine and arctangent of libm, and the functions' own results one whole period away.
// Angles here are counted in turns, so this constant converts them to and from the radians libm
// works in. The tiling tests walk the unit square in uneven steps and need a small tolerance,
// because adding 1.0 to a coordinate rounds off its lowest bits. No state passes between the
// tests.
constexpr double kTwoPi = 6.283185307179586;

TEST(Prng, IsSplitMix64) {
    // The reference sequence for seed 0 starts 0xE220A8397B1DCDAF, 0x6E789E6AA1B965F4.
    noise::Prng random(0);
    // next() yields the upper 32 bits of each 64-bit output: 0xE220A8397B1DCDAF gives 0xE220A839.
    EXPECT_EQ(random.next(), 0xE220A839u);
    EXPECT_EQ(random.next(), 0x6E789E6Au);
}

TEST(Prng, UnitStaysInRange) {
    noise::Prng random(42);
    for (int i = 0; i < 10000; ++i) {
        const double u = random.unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(StableMath, SineMatchesLibm) {
    for (int i = -2000; i <= 2000; ++i) {
        // Covers about -2.006 to 2.006 turns, so negative angles and angles past a full turn are
        // reduced too.
        const double t = i / 997.0;
        ASSERT_NEAR(noise::sineTurns(t), std::sin(kTwoPi * t), 1e-9) << t;
        ASSERT_NEAR(noise::cosineTurns(t), std::cos(kTwoPi * t), 1e-9) << t;
    }
    EXPECT_EQ(noise::sineTurns(0.0), 0.0);
    EXPECT_NEAR(noise::sineTurns(0.25), 1.0, 1e-12);
}

TEST(StableMath, AngleMatchesLibmInEveryQuadrant) {
    for (int i = 0; i < 720; ++i) {
        // Half-degree steps, shifted by 0.001 radians to stay off the axes, which are checked
        // separately below. The radius of 3 shows that the length of the vector does not matter.
        const double x = std::cos(i * kTwoPi / 720 + 0.001) * 3.0, y = std::sin(i * kTwoPi / 720 + 0.001) * 3.0;
        double expected = std::atan2(y, x) / kTwoPi;
        // atan2 runs from minus half a turn to half a turn, angleTurns from 0 up to 1, so -0.25
        // becomes 0.75.
        if (expected < 0) expected += 1.0;
        ASSERT_NEAR(noise::angleTurns(y, x), expected, 1e-9) << i;
    }
    // The origin has no direction; zero is the agreed answer.
    EXPECT_EQ(noise::angleTurns(0.0, 0.0), 0.0);
    EXPECT_NEAR(noise::angleTurns(1.0, 0.0), 0.25, 1e-12);
    EXPECT_NEAR(noise::angleTurns(0.0, -1.0), 0.5, 1e-12);
    EXPECT_NEAR(noise::angleTurns(-1.0, 0.0), 0.75, 1e-12);
}

TEST(TilingNoise, RepeatsAcrossTheTexture) {
    for (double u = 0.0; u < 1.0; u += 0.0371)
        for (double v = 0.0; v < 1.0; v += 0.0433) {
            const double value = noise::tilingFractal(u, v, 3, 5, 4, 9);
            ASSERT_GE(value, -1.0);
            ASSERT_LE(value, 1.0);
            ASSERT_NEAR(noise::tilingFractal(u + 1.0, v, 3, 5, 4, 9), value, 1e-9);
            ASSERT_NEAR(noise::tilingFractal(u, v - 1.0, 3, 5, 4, 9), value, 1e-9);
            ASSERT_NEAR(noise::tilingSpots(u + 1.0, v + 1.0, 16, 0.5, 0.4, 3), noise::tilingSpots(u, v, 16, 0.5, 0.4, 3),
                        1e-9);
        }
}

TEST(TilingNoise, DependsOnTheSeed) {
    int differences = 0;
    for (int i = 0; i < 100; ++i)
        if (noise::tilingNoise(i / 100.0, 0.3, 8, 8, 1) != noise::tilingNoise(i / 100.0, 0.3, 8, 8, 2)) ++differences;
    // Two seeds may agree at a few points by chance, so not all 100 samples have to differ.
    EXPECT_GT(differences, 90);
}

TEST(TilingCells, RepeatAndMeasureTheDistanceToTheBorder) {
    for (double u = 0.01; u < 1.0; u += 0.047)
        for (double v = 0.02; v < 1.0; v += 0.053) {
            const noise::CellSample here = noise::tilingCells(u, v, 6, 0.85, 21);
            const noise::CellSample wrapped = noise::tilingCells(u + 1.0, v - 1.0, 6, 0.85, 21);
            // The id must be that of the wrapped cell, or a cell cut by the texture's edge would
            // change its look there.
            ASSERT_EQ(here.cellId, wrapped.cellId);
            ASSERT_NEAR(here.edgeDistance, wrapped.edgeDistance, 1e-9);
            ASSERT_GE(here.edgeDistance, 0.0);
            ASSERT_LT(here.edgeDistance, 1.0 / 6);
            // A step towards the cell's own centre never leaves the cell.
            const double toward = 0.5 * here.edgeDistance;
            const double du = here.centreU - u, dv = here.centreV - v, length = std::sqrt(du * du + dv * dv);
            // A step longer than the way to the centre would overshoot it. This also rules out
            // dividing by a zero length, since toward is never negative.
            if (length > toward) {
                const noise::CellSample inside =
                    noise::tilingCells(u + du / length * toward, v + dv / length * toward, 6, 0.85, 21);
                ASSERT_EQ(inside.cellId, here.cellId);
            }
        }
}

TEST(TilingSpots, StayBetweenZeroAndOne) {
    double highest = 0;
    for (double u = 0.0; u < 1.0; u += 0.003) {
        const double spot = noise::tilingSpots(u, 0.37, 16, 0.6, 0.45, 5);
        ASSERT_GE(spot, 0.0);
        ASSERT_LE(spot, 1.0);
        highest = std::max(highest, spot);
    }
    // Keeps a function that returns zero everywhere from passing the range checks.
    EXPECT_GT(highest, 0.5);
}

}  // namespace
