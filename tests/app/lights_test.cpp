// The initial lights, the animation at scene time 0 and later, and the flicker's statistics.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "app/lights.h"
#include "content/light_layout.h"

namespace {

// Exercises the light list from its starting values through its animation. createLights gives a
// fresh list, animateLights then rewrites it in place for a scene time in units of 10 µs, and a
// LightAnimation carries the flicker's state from one call to the next. The run-length tests
// therefore pair a new list with a new LightAnimation, reduce one light's radius per frame to run
// lengths, and compare those with a computed mean or a fixed sequence.
constexpr double QuarterPi = double(0.7853982f);

TEST(InitialLights, TheLayoutsValues) {
    const std::vector<Light> lights = createLights();
    ASSERT_EQ(lights.size(), size_t(LightCount));
    struct Case {
        int index;
        Vec3 position;
        float radius;
        Vec4 colour;
        bool hasCorona;
        Vec3 coronaDirection;
        float coronaScale;
    };
    // Lights 1, 4 and 8 stand at (index - 0.5) × QuarterPi. For light 1 that is 22.5 degrees, so x
    // = 420 × 0.9239 ≈ 388.0 and z ≈ 160.7. QuarterPi is a float widened to double, and its
    // rounding matters: light 18's x comes out near -0.0000275 rather than almost 0, a difference
    // EXPECT_FLOAT_EQ does not forgive.
    const double a1 = 0.5 * QuarterPi, a8 = 7.5 * QuarterPi;
    const Vec4 white(1, 1, 1, 1);
    const Vec3 down(0, -1, 0), none(0, 0, 0);
    const Case cases[] = {
        {0, {0, 0, 0}, 700, white, false, none, 0},
        {1, {float(420 * std::cos(a1)), 465, float(420 * std::sin(a1))}, 250, {1, 0, 0, 1}, true,
         {float(-std::cos(a1)), 0, float(-std::sin(a1))}, 0.5f},
        {4, {float(420 * std::cos(3.5 * QuarterPi)), 465, float(420 * std::sin(3.5 * QuarterPi))}, 250, {0, 1, 1, 1},
         true, {float(-std::cos(3.5 * QuarterPi)), 0, float(-std::sin(3.5 * QuarterPi))}, 0.5f},
        {8, {float(420 * std::cos(a8)), 465, float(420 * std::sin(a8))}, 250, {0, 1, 1, 1}, true,
         {float(-std::cos(a8)), 0, float(-std::sin(a8))}, 0.5f},
        {9, {float(675 * std::cos(a1)), 280, float(675 * std::sin(a1))}, 250, white, true,
         {float(std::cos(a1)), 0, float(std::sin(a1))}, 1.0f},
        {17, {630, 120, 0}, 250, white, true, down, 1.5f},
        {18, {float(630 * std::cos(2 * QuarterPi)), 120, float(630 * std::sin(2 * QuarterPi))}, 250, white, true, down,
         1.5f},
        {20, {float(630 * std::cos(6 * QuarterPi)), 120, float(630 * std::sin(6 * QuarterPi))}, 250, white, true, down,
         1.0f},
        {21, {0, 130, -1440}, 150, white, true, down, 1.0f},
        {25, {0, 370, -1820}, 300, white, true, down, 1.0f},
        {26, {0, 130, 1440}, 150, white, true, down, 1.0f},
        {27, {0, 370, 1250}, 300, white, true, down, 1.0f},
        {31, {-150, -50, 1440}, 300, white, false, none, 0},
        {36, {0, -50, -1200}, 300, white, false, none, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const Light& light = lights[size_t(c.index)];
        EXPECT_FLOAT_EQ(light.position.x, c.position.x);
        EXPECT_FLOAT_EQ(light.position.y, c.position.y);
        EXPECT_FLOAT_EQ(light.position.z, c.position.z);
        EXPECT_EQ(light.radius, c.radius);
        EXPECT_EQ(light.colour, c.colour);
        EXPECT_EQ(light.hasCorona, c.hasCorona);
        // An absolute tolerance, because near 0 the few units in the last place that
        // EXPECT_FLOAT_EQ allows leave almost no room.
        EXPECT_NEAR(light.coronaDirection.x, c.coronaDirection.x, 1e-6);
        EXPECT_NEAR(light.coronaDirection.y, c.coronaDirection.y, 1e-6);
        EXPECT_NEAR(light.coronaDirection.z, c.coronaDirection.z, 1e-6);
        EXPECT_EQ(light.coronaScale, c.coronaScale);
    }
    // The ring's colours by k, and what every light shares.
    const Vec4 ring[8] = {{1, 0, 0, 1}, {1, 0, 1, 1}, {1, 1, 0, 1}, {0, 1, 1, 1},
                          {1, 0, 0, 1}, {1, 0, 1, 1}, {0, 1, 0, 1}, {0, 1, 1, 1}};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(lights[size_t(1 + k)].colour, ring[k]) << k;
    for (const Light& light : lights) {
        EXPECT_FALSE(light.twoSidedCorona);
        EXPECT_EQ(light.lastVisibleTime, 0);
        EXPECT_EQ(light.lastHiddenTime, 0);
        EXPECT_EQ(light.colour.w, 1);
        if (light.hasCorona) {
            // Lights without a corona, such as light 0, hold a zero direction, so the unit length
            // is asked of corona lights alone.
            EXPECT_NEAR(length(light.coronaDirection), 1, 1e-6);
        }
    }
}

TEST(LightAnimationAtTimeZero, DocumentedValues) {
    std::vector<Light> lights = createLights();
    LightAnimation animation;
    // Time 0 already changes the list: light 0 goes from the origin to x = 250 and light 27 from
    // radius 300 to 250.
    animateLights(lights, 0, animation);
    EXPECT_EQ(lights[0].position, Vec3(250, 0, 0));
    // With q = QuarterPi, light 1 gives (0.7071 + 1.5) × 125 = 275.888. Light 4 gives (-1 + 1.5) ×
    // 125 = 62.5, the smallest radius this formula can reach.
    EXPECT_NEAR(lights[1].radius, 275.888, 0.001);  // (cos q + 1.5) × 125
    EXPECT_FLOAT_EQ(lights[4].radius, 62.5f);       // (cos 4q + 1.5) × 125
    for (int i = 22; i <= 25; ++i)
        EXPECT_FLOAT_EQ(lights[size_t(i)].radius, float((std::cos(i * 0.5 - 3) + 1.5) * 125)) << i;
    for (int i = 27; i <= 30; ++i) EXPECT_EQ(lights[size_t(i)].radius, 250) << "flickering lights start lit";
    // The rest keep their values.
    const std::vector<Light> initial = createLights();
    for (const int i : {9, 17, 21, 26, 31, 36}) EXPECT_EQ(lights[size_t(i)].radius, initial[size_t(i)].radius) << i;
}

TEST(LightAnimationOverTime, StaysWithinTheLayoutsReach) {
    std::vector<Light> lights = createLights();
    const auto layout = lightLayout();
    LightAnimation animation;
    // A day and more of scene time in uneven steps: the double clock keeps it moving.
    double time = 0;
    // Steps run from 1234.5 to 2210.5 units, and after frame 10000 the time leaps by 1e10 units,
    // about 27.8 hours. Floats that large are 1024 units apart, too coarse for such steps.
    for (int frame = 0; frame < 20000; ++frame, time += 1234.5 + frame % 977 + (frame == 10000 ? 1e10 : 0)) {
        animateLights(lights, time, animation);
        for (int i = 0; i < LightCount; ++i) {
            const Light& light = lights[size_t(i)];
            const PlacedLight& reach = layout[size_t(i)];
            ASSERT_GE(light.radius, reach.minRadius) << i;
            ASSERT_LE(light.radius, reach.maxRadius) << i;
            // The radius bounds above are exact, while positions get 0.001 of slack for rounding
            // at the edge of the reach.
            ASSERT_GE(light.position.x, reach.reachMin.x - 1e-3f) << i;
            ASSERT_LE(light.position.x, reach.reachMax.x + 1e-3f) << i;
            ASSERT_GE(light.position.z, reach.reachMin.z - 1e-3f) << i;
            ASSERT_LE(light.position.z, reach.reachMax.z + 1e-3f) << i;
        }
    }
    // The bounds alone would also accept a light stuck at its time 0 position.
    EXPECT_NE(lights[0].position, Vec3(250, 0, 0));
}

TEST(LightAnimation, ShortListsAreSkippedNotOverrun) {
    // The sizes end inside the animated groups: 5 leaves lights 1 to 4 of the ring, and 28 leaves
    // only the first of the flickering lights 27 to 30.
    for (const size_t size : {size_t(0), size_t(1), size_t(5), size_t(28)}) {
        std::vector<Light> lights(size);
        LightAnimation animation;
        animateLights(lights, 1000, animation);
        EXPECT_EQ(lights.size(), size);
    }
}

// Flicker runs: lengths of the stretches a light stays lit or dark.
struct Runs {
    // Holds finished runs only. The run still going at the last frame is missing here, though its
    // frames count in litFrames and frames.
    std::vector<int> lengths;
    int litFrames = 0, frames = 0;
};

// Samples one light every 1500 units, which is 15 ms. The caller owns the animation, so a fresh
// one starts the flicker sequence from its beginning and a used one would continue it.
Runs flickerRuns(int light, int frames, LightAnimation& animation) {
    std::vector<Light> lights = createLights();
    Runs runs;
    float last = -1;
    int length = 0;
    for (int frame = 0; frame < frames; ++frame) {
        animateLights(lights, frame * 1500.0, animation);
        const float radius = lights[size_t(light)].radius;
        runs.litFrames += radius > 0;
        ++runs.frames;
        // A change of radius closes the run before it: radii 250, 250, 0 record a 2 at the third
        // frame. The length test keeps the first frame, which differs from the starting -1, from
        // recording an empty run.
        if (radius != last && length > 0) {
            runs.lengths.push_back(length);
            length = 0;
        }
        last = radius;
        ++length;
    }
    return runs;
}

// Mean length of a run after a switch: at its k-th frame the light switches with chance
// (k + 1) / 128, the counter having started at 1.
double expectedRunLength() {
    // stay is the chance that the run reaches frame k. Frame 1 switches with 2/128, so 126/128 go
    // on to frame 2, which switches with 3/128. At k = 127 the chance is 1, so nothing is left
    // over when the loop ends.
    double stay = 1, mean = 0;
    for (int k = 1; k <= 127; ++k) {
        const double p = std::min(1.0, (k + 1) / 128.0);
        mean += k * stay * p;
        stay *= 1 - p;
    }
    return mean;
}

TEST(LightFlicker, StatisticsOverManyFrames) {
    const double expected = expectedRunLength();  // about 13 frames
    for (int light = 27; light <= 30; ++light) {
        SCOPED_TRACE(light);
        LightAnimation own;  // each light's statistics from the same start
        const Runs runs = flickerRuns(light, 200000, own);
        // At about 13 frames a run, 200000 frames give some 15000 runs, enough for the narrow
        // tolerance on the mean.
        ASSERT_GT(runs.lengths.size(), 10000u);
        double sum = 0;
        int longest = 0;
        // The first run started at counter 0, one frame longer on average: left out.
        for (size_t i = 1; i < runs.lengths.size(); ++i) {
            sum += runs.lengths[i];
            longest = std::max(longest, runs.lengths[i]);
        }
        // Divides by one less than the count, to match the first run left out of the sum.
        EXPECT_NEAR(sum / double(runs.lengths.size() - 1), expected, 0.25);
        EXPECT_LE(longest, 127);  // a switch is certain once the counter reaches 128
        EXPECT_NEAR(double(runs.litFrames) / runs.frames, 0.5, 0.01);
    }
}

TEST(LightFlicker, TheSameSequenceEveryRunAndDifferentForEachLight) {
    LightAnimation first, second;
    const Runs a = flickerRuns(27, 5000, first);
    const Runs b = flickerRuns(27, 5000, second);
    EXPECT_EQ(a.lengths, b.lengths);
    // A new animation again, so the difference comes from the choice of light and not from a
    // sequence already partly used.
    LightAnimation third;
    EXPECT_NE(flickerRuns(28, 5000, third).lengths, a.lengths);
    // The sequence itself: captures made on another build must flicker alike.
    const std::vector<int> start(a.lengths.begin(), a.lengths.begin() + 6);
    // Changing the generator, its start or the number of draws per frame breaks these lengths. Six
    // runs surely exist, since 5000 frames hold far more than six of the longest possible.
    EXPECT_EQ(start, (std::vector<int>{22, 6, 2, 15, 12, 7}));
}

TEST(FlickerRandom, UniformLowBits) {
    FlickerRandom random;
    // One bucket for each value of the low seven bits, matching the 128ths in which the switching
    // chance is counted.
    int counts[128] = {};
    const int draws = 128 * 2000;
    for (int i = 0; i < draws; ++i) {
        const uint32_t value = random.next();
        ASSERT_LT(value, 1u << 31);
        ++counts[value & 127];
    }
    // Random counts around 2000 would spread by about 45, so 250 leaves more than five standard
    // deviations.
    for (const int count : counts) EXPECT_NEAR(count, 2000, 250);
}

}  // namespace
