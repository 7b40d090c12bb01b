#include "world/light.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr double FullFade = 20000;  // 0.2 s in units of 10 µs

// An inner-ring light at its initial radius, its corona facing +x, seen long after it appeared.
Light ringLight() {
    Light light;
    light.position = Vec3(100, 50, -20);
    light.radius = 250;
    light.colour = Vec4(1, 0, 0, 1);
    light.hasCorona = true;
    light.coronaDirection = Vec3(1, 0, 0);
    light.coronaScale = 0.5f;
    return light;
}

Vec3 eyeAt(const Light& light, const Vec3& direction, float distance) { return light.position + direction * distance; }

TEST(CoronaSize, SeenHeadOnFromSevenHundredUnitsIsScaleTimesRadius) {
    const Light light = ringLight();
    EXPECT_NEAR(light.coronaSize(eyeAt(light, {1, 0, 0}, 700), FullFade), 125.0, 1e-3);
}

TEST(CoronaSize, IsLargestAtSevenHundredUnits) {
    const Light light = ringLight();
    const float peak = light.coronaSize(eyeAt(light, {1, 0, 0}, 700), FullFade);
    for (const float d : {10.0f, 300.0f, 699.0f, 701.0f, 2000.0f, 30000.0f}) {
        const float size = light.coronaSize(eyeAt(light, {1, 0, 0}, d), FullFade);
        EXPECT_LT(size, peak) << d;
        EXPECT_GT(size, 0.0f) << d;
        // sin(pi - pi d / (d + 700)) = sin(pi * 700 / (d + 700))
        EXPECT_NEAR(size, 125.0 * std::sin(M_PI * 700 / (d + 700.0)), 1e-2) << d;
    }
}

TEST(CoronaSize, FollowsTheAngleAndIsNoneFromBehind) {
    Light light = ringLight();
    const Vec3 at60(0.5f, 0.8660254f, 0);
    EXPECT_NEAR(light.coronaSize(eyeAt(light, at60, 700), FullFade), 62.5, 1e-3);
    EXPECT_LT(light.coronaSize(eyeAt(light, {-1, 0, 0}, 700), FullFade), 0.0f);
    EXPECT_NEAR(light.coronaSize(eyeAt(light, {0, 0, 1}, 700), FullFade), 0.0, 1e-4);
    light.twoSidedCorona = true;
    EXPECT_NEAR(light.coronaSize(eyeAt(light, {-1, 0, 0}, 700), FullFade), 125.0, 1e-3);
}

TEST(CoronaSize, AnOffLightOrAnEyeInsideTheLightHasNone) {
    Light light = ringLight();
    EXPECT_EQ(light.coronaSize(light.position, FullFade), 0.0f);
    light.radius = 0;
    EXPECT_EQ(light.coronaSize(eyeAt(light, {1, 0, 0}, 700), FullFade), 0.0f);
}

struct FadeCase {
    double lastVisible, lastHidden, now;
    double fade;  // share of the full size
};

class CoronaFades : public testing::TestWithParam<FadeCase> {};

TEST_P(CoronaFades, TakeAFifthOfASecondEachWay) {
    Light light = ringLight();
    light.lastVisibleTime = GetParam().lastVisible;
    light.lastHiddenTime = GetParam().lastHidden;
    EXPECT_NEAR(light.coronaSize(eyeAt(light, {1, 0, 0}, 700), GetParam().now), 125.0 * GetParam().fade, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CoronaFades,
    testing::Values(
        // The first frames of the run: both times 0, fading in.
        FadeCase{0, 0, 0, 0}, FadeCase{0, 0, 5000, 0.25}, FadeCase{0, 0, 20000, 1}, FadeCase{0, 0, 90000, 1},
        // Visible again at 100000 after being hidden until 100000 - 1: grows from nothing.
        FadeCase{100000, 99999, 100000, 0.00005}, FadeCase{110000, 99999, 110000, 0.50005},
        // Hidden since 200000 after being seen until then: shrinks from full size.
        FadeCase{200000, 200001, 200001, 0.99995}, FadeCase{200000, 210000, 210000, 0.5},
        FadeCase{200000, 260000, 260000, 0},
        // Days into the run the fade still works: times are kept in double.
        FadeCase{3e10, 3e10 - 1, 3e10 + 10000, 0.50005}));

}  // namespace
