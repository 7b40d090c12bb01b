// The description of the lights' motion against what the animation does over a long run:
// which lights move, and the radii each one takes.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <vector>

#include "app/lights.h"
#include "content/light_layout.h"

namespace {

TEST(LightMotion, TheDemosLightsByIndex) {
    const std::vector<LightMotion> motions = describeLightMotion(createLights());
    ASSERT_EQ(motions.size(), size_t(LightCount));
    for (int i = 0; i < LightCount; ++i) {
        SCOPED_TRACE(i);
        const LightMotion& m = motions[size_t(i)];
        if (i == 0) {
            EXPECT_EQ(m.change, LightChange::Moving);
            EXPECT_EQ(m.largestRadius, 700);
            EXPECT_EQ(m.smallestRadius, 700);
        } else if ((i >= 1 && i <= 8) || (i >= 22 && i <= 25)) {
            EXPECT_EQ(m.change, LightChange::Pulsing);
            EXPECT_EQ(m.smallestRadius, 62.5f);
            EXPECT_EQ(m.largestRadius, 312.5f);
        } else if (i >= 27 && i <= 30) {
            EXPECT_EQ(m.change, LightChange::Flickering);
            EXPECT_EQ(m.smallestRadius, 0);
            EXPECT_EQ(m.largestRadius, 250);
        } else {
            EXPECT_EQ(m.change, LightChange::Still);
            EXPECT_EQ(m.largestRadius, createLights()[size_t(i)].radius);
        }
        EXPECT_EQ(m.positionChanges(), i == 0);
    }
}

// What the animation did to each light over a run, from its first animated frame on.
struct Observed {
    bool moved = false;
    float smallest = std::numeric_limits<float>::max();
    float largest = std::numeric_limits<float>::lowest();
    bool onlyEnds = true;  // every radius was the smallest or the largest
};

TEST(LightMotion, MatchesWhatTheAnimationDoesOverALongRun) {
    std::vector<Light> lights = createLights();
    const std::vector<LightMotion> motions = describeLightMotion(lights);
    LightAnimation animation;
    animateLights(lights, 0, animation);
    const std::vector<Light> first = lights;
    std::vector<Observed> seen(lights.size());
    // Hours of scene time in uneven steps, so that every phase of every wave comes round.
    double time = 0;
    for (int frame = 0; frame < 200000; ++frame) {
        animateLights(lights, time, animation);
        for (size_t i = 0; i < lights.size(); ++i) {
            Observed& o = seen[i];
            o.moved = o.moved || !(lights[i].position == first[i].position);
            o.smallest = std::min(o.smallest, lights[i].radius);
            o.largest = std::max(o.largest, lights[i].radius);
        }
        time += 8000 + (frame * 7919) % 3001;
    }
    lights = createLights();
    animation = LightAnimation();
    for (int frame = 0; frame < 20000; ++frame) {
        animateLights(lights, frame * 8000.0, animation);
        for (size_t i = 0; i < lights.size(); ++i) {
            const float r = lights[i].radius;
            if (r != motions[i].smallestRadius && r != motions[i].largestRadius) seen[i].onlyEnds = false;
        }
    }
    for (size_t i = 0; i < lights.size(); ++i) {
        SCOPED_TRACE(i);
        const LightMotion& m = motions[i];
        EXPECT_EQ(seen[i].moved, m.positionChanges());
        // Within the stated radii, and reaching them: a description that merely bounds the
        // radius loosely would make maps larger than they need be.
        EXPECT_GE(seen[i].smallest, m.smallestRadius);
        EXPECT_LE(seen[i].largest, m.largestRadius);
        EXPECT_NEAR(seen[i].smallest, m.smallestRadius, 0.01);
        EXPECT_NEAR(seen[i].largest, m.largestRadius, 0.01);
        EXPECT_EQ(seen[i].onlyEnds, m.change != LightChange::Pulsing)
            << "only a pulsing radius passes between its ends";
    }
}

TEST(LightMotion, ExtraLightsAreStillAndShortListsShort) {
    std::vector<Light> lights = createLights();
    Light extra;
    extra.position = Vec3(1, 2, 3);
    extra.radius = 123;
    lights.push_back(extra);
    const std::vector<LightMotion> motions = describeLightMotion(lights);
    ASSERT_EQ(motions.size(), lights.size());
    EXPECT_EQ(motions.back().change, LightChange::Still);
    EXPECT_EQ(motions.back().largestRadius, 123);
    EXPECT_TRUE(describeLightMotion({}).empty());
    EXPECT_EQ(describeLightMotion(std::vector<Light>(3)).size(), 3u);
}

TEST(LightMotion, ASteadyLightKeepsItsRadius) {
    Light light;
    light.radius = 480;
    const LightMotion m = steadyLightMotion(light);
    EXPECT_EQ(m.change, LightChange::Still);
    EXPECT_FALSE(m.positionChanges());
    EXPECT_EQ(m.smallestRadius, 480);
    EXPECT_EQ(m.largestRadius, 480);
}

}  // namespace
