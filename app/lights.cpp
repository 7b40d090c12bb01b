/*
 * Builds the scene's light list, from the level's layout or from an editor's map, and animates it
 * frame by frame. A light's index decides what happens to it: one table maps index to animation,
 * and both the animation and the description of the lights' motion read it, so the two agree.
 * Wander, pulse and wave follow from scene time alone, while flicker steps the counters and the
 * random generator kept in LightAnimation at each call. A map's list needs steady set, or its
 * lights would be animated by the layout's indices.
 */
#include "app/lights.h"

#include <algorithm>
#include <cmath>

#include "content/light_layout.h"

namespace {

// Rates per 10 µs of scene time, and the ring's angle step, as the 32-bit floats they are.
constexpr float WanderRateX = 0.0000523f;
constexpr float WanderRateZ = 0.0000267f;
// A full turn takes 2π / 0.0001, about 62,800 units or 0.63 s; at the wave's rate it takes about
// 2.1 s.
constexpr float PulseRate = 0.0001f;
constexpr float WaveRate = 0.00003f;
constexpr float QuarterPi = 0.7853982f;

// (cos + 1.5) × 125: the pulse range the layout keeps the level clear for.
constexpr double PulseOffset = 1.5;
constexpr double PulseScale = 125;
// Stops the build if the range here, 62.5 to 312.5, parts from the one the layout is designed
// around.
static_assert((PulseOffset - 1) * PulseScale == PulseMinRadius && (PulseOffset + 1) * PulseScale == PulseMaxRadius);

constexpr float FlickerOnRadius = 250;
// A map's corona at its largest, as the layout's are: 125 to 375 units.
constexpr float MapCoronaSize = 200;
constexpr int FirstPulsingLight = 1, LastPulsingLight = 8;
constexpr int FirstWaveLight = 22, LastWaveLight = 25;

// What the animation does to the light of an index: the one table both the animation and
// the description of the lights' motion read.
enum class Animated { Not, Wander, Pulse, Wave, Flicker };

// Indices in no range, such as 9 to 21, 26 and those from 31 on, stay still, so a longer list is
// harmless here.
Animated animatedAs(int index) {
    if (index == 0) return Animated::Wander;
    if (index >= FirstPulsingLight && index <= LastPulsingLight) return Animated::Pulse;
    if (index >= FirstWaveLight && index <= LastWaveLight) return Animated::Wave;
    if (index >= FirstFlickeringLight && index < FirstFlickeringLight + FlickeringLightCount) return Animated::Flicker;
    return Animated::Not;
}

// Phase 0 gives 2.5 × 125 = 312.5, phase π gives 0.5 × 125 = 62.5.
float pulse(double phase) { return float((std::cos(phase) + PulseOffset) * PulseScale); }

// One frame of a flickering light: its radius, the counter moved on.
float flicker(int32_t& counter, FlickerRandom& random) {
    // One draw a call in either state, 0 to 127, so the sequence depends on the number of frames
    // and the order of the lights.
    const int32_t chance = int32_t(random.next() & 127);
    if (counter > 0) {
        ++counter;
        // A switch shows from the next frame. At a count of 128 every chance is below it, so the
        // switch is certain and the counter stays within -127 to 127 between frames.
        if (chance < counter) counter = -1;
        return 0;
    }
    --counter;
    if (chance < -counter) counter = 1;
    return FlickerOnRadius;
}

}  // namespace

// The state wraps modulo 2^64. The top 31 bits are returned because the low bits of such a
// generator repeat after short periods.
uint32_t FlickerRandom::next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(state_ >> 33);
}

std::vector<Light> createLights() {
    std::vector<Light> lights;
    lights.reserve(LightCount);
    for (const PlacedLight& start : lightLayout()) {
        Light light;
        light.position = start.position;
        light.radius = start.radius;
        light.colour = start.colour;
        light.hasCorona = start.hasCorona;
        light.coronaDirection = start.coronaDirection;
        light.coronaScale = start.coronaScale;
        lights.push_back(light);
    }
    return lights;
}

void animateLights(std::vector<Light>& lights, double sceneTime, LightAnimation& animation) {
    if (animation.steady) return;
    const double t = sceneTime;
    for (size_t i = 0; i < lights.size(); ++i) {
        Light& light = lights[i];
        const int index = int(i);
        switch (animatedAs(index)) {
            case Animated::Not:
                break;
            case Animated::Wander:
                // The two rates differ, so the path is no fixed ellipse; at time 0 the light is at
                // x = LightZeroWander, z = 0.
                light.position = Vec3(float(LightZeroWander * std::cos(t * double(WanderRateX))), 0,
                                      float(LightZeroWander * std::sin(t * double(WanderRateZ))));
                break;
            case Animated::Pulse:
                // Lights 1 to 8 are an eighth of a turn apart: at time 0 light 8 is largest and
                // light 4 smallest.
                light.radius = pulse(t * double(PulseRate) + index * double(QuarterPi));
                break;
            case Animated::Wave:
                light.radius = pulse(t * double(WaveRate) + index * 0.5 - 3);
                break;
            case Animated::Flicker:
                // The table gives Flicker to indices 27 to 30 alone, which keeps the subscript
                // within the four counters.
                light.radius = flicker(animation.flickerCounters[i - FirstFlickeringLight], animation.random);
                break;
        }
    }
}

std::vector<LightMotion> describeLightMotion(const std::vector<Light>& lights) {
    std::vector<LightMotion> motions;
    motions.reserve(lights.size());
    for (size_t i = 0; i < lights.size(); ++i) {
        switch (animatedAs(int(i))) {
            case Animated::Not:
                motions.push_back(steadyLightMotion(lights[i]));
                break;
            case Animated::Wander:
                motions.push_back({LightChange::Moving, lights[i].radius, lights[i].radius});
                break;
            case Animated::Pulse:
            case Animated::Wave:
                motions.push_back({LightChange::Pulsing, float((PulseOffset - 1) * PulseScale),
                                   float((PulseOffset + 1) * PulseScale)});
                break;
            case Animated::Flicker:
                motions.push_back({LightChange::Flickering, 0, FlickerOnRadius});
                break;
        }
    }
    return motions;
}

std::vector<LightMotion> describeLightMotion(const std::vector<Light>& lights, const LightAnimation& animation) {
    if (!animation.steady) return describeLightMotion(lights);
    std::vector<LightMotion> motions;
    motions.reserve(lights.size());
    for (const Light& light : lights) motions.push_back(steadyLightMotion(light));
    return motions;
}

// Works on indices, not lights, so that the choice can be made by weight and the map's order
// restored after it.
std::vector<Light> sceneLightsOfMap(const std::vector<Light>& mapLights) {
    std::vector<size_t> kept(mapLights.size());
    for (size_t i = 0; i < kept.size(); ++i) kept[i] = i;
    if (kept.size() > MaxMapLights) {
        const auto weight = [&](size_t i) {
            const Light& l = mapLights[i];
            return double(l.radius) * std::max({l.colour.x, l.colour.y, l.colour.z});
        };
        std::stable_sort(kept.begin(), kept.end(), [&](size_t a, size_t b) { return weight(a) > weight(b); });
        kept.resize(MaxMapLights);
        // Back to ascending indices, the map's order, once the weakest are cut.
        std::sort(kept.begin(), kept.end());
    }
    std::vector<Light> lights;
    lights.reserve(kept.size());
    for (size_t i : kept) {
        Light light = mapLights[i];
        light.hasCorona = true;
        light.allRoundCorona = true;
        light.coronaDirection = Vec3();
        light.twoSidedCorona = false;
        // Seen from 700 units, where coronas are largest, half a size of MapCoronaSize.
        light.coronaScale = light.radius > 0 ? MapCoronaSize / light.radius : 0;
        light.lastVisibleTime = light.lastHiddenTime = 0;
        lights.push_back(light);
    }
    return lights;
}
