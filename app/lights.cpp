/*
 * Builds the light list once from the layout, then overwrites fields of it in place as scene time
 * advances. The wandering, pulsing and wave lights are pure functions of the time passed in, so
 * the same time gives the same values. The flickering ones step the counters and the generator in
 * LightAnimation on every call, so they go by frames.
 */
#include "app/lights.h"

#include <cmath>

#include "content/light_layout.h"

namespace {

// Rates per 10 µs of scene time, and the ring's angle step, as the 32-bit floats they are.
constexpr float WanderRateX = 0.0000523f;
constexpr float WanderRateZ = 0.0000267f;
constexpr float PulseRate = 0.0001f;
constexpr float WaveRate = 0.00003f;
constexpr float QuarterPi = 0.7853982f;

// (cos + 1.5) × 125: the pulse range the layout keeps the level clear for.
constexpr double PulseOffset = 1.5;
constexpr double PulseScale = 125;
static_assert((PulseOffset - 1) * PulseScale == PulseMinRadius && (PulseOffset + 1) * PulseScale == PulseMaxRadius);

constexpr float FlickerOnRadius = 250;
constexpr int FirstPulsingLight = 1, LastPulsingLight = 8;
constexpr int FirstWaveLight = 22, LastWaveLight = 25;

float pulse(double phase) { return float((std::cos(phase) + PulseOffset) * PulseScale); }

// One frame of a flickering light: its radius, the counter moved on.
float flicker(int32_t& counter, FlickerRandom& random) {
    const int32_t chance = int32_t(random.next() & 127);
    if (counter > 0) {
        ++counter;
        // A counter of 9 has just become 10, so chances 0 to 9 of 128 switch the light on, while
        // this frame still gets the old state's radius. At 128 the switch is certain, which bounds
        // both states.
        if (chance < counter) counter = -1;
        return 0;
    }
    --counter;
    if (chance < -counter) counter = 1;
    return FlickerOnRadius;
}

}  // namespace

uint32_t FlickerRandom::next() {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // The low bits of a generator modulo 2^64 repeat soonest, so the top 31 go out.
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
    const int count = int(lights.size());
    const double t = sceneTime;
    if (count > 0)
        lights[0].position = Vec3(float(LightZeroWander * std::cos(t * double(WanderRateX))), 0,
                                  float(LightZeroWander * std::sin(t * double(WanderRateZ))));
    // Steps of an eighth of a turn spread lights 1 to 8 evenly round one cycle: at time 0 light 4
    // is at about 62.5 and light 8 at about 312.5.
    for (int i = FirstPulsingLight; i <= LastPulsingLight && i < count; ++i)
        lights[size_t(i)].radius = pulse(t * double(PulseRate) + i * double(QuarterPi));
    for (int i = FirstWaveLight; i <= LastWaveLight && i < count; ++i)
        lights[size_t(i)].radius = pulse(t * double(WaveRate) + i * 0.5 - 3);
    for (int k = 0; k < FlickeringLightCount && FirstFlickeringLight + k < count; ++k)
        lights[size_t(FirstFlickeringLight + k)].radius = flicker(animation.flickerCounters[size_t(k)], animation.random);
}
