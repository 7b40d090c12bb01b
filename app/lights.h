#pragma once
// The scene's 37 point lights: created from the light layout the level is designed around
// (content/light_layout.h, which the level generator reads too), then moved, pulsed and
// flickered every frame. Indices are positions in the list, in the layout's order:
// 0 wanders, 1 to 8 pulse, 22 to 25 run a slower wave, 27 to 30 flicker.

#include <array>
#include <cstdint>
#include <vector>

#include "world/light.h"
#include "world/light_motion.h"

inline constexpr int FirstFlickeringLight = 27;
inline constexpr int FlickeringLightCount = 4;

// The lights as the scene starts: the layout's positions, radii, colours and coronas,
// both visibility times 0.
std::vector<Light> createLights();

// A small uniform generator (64-bit linear congruential, high bits out) with a fixed
// seed, so that every run and every capture flickers the same way.
class FlickerRandom {
public:
    static constexpr uint64_t DefaultSeed = 0x853c49e6748fea9bull;
    explicit FlickerRandom(uint64_t seed = DefaultSeed) : state_(seed) {}
    // 31 random bits.
    uint32_t next();

private:
    uint64_t state_;
};

// What the animation keeps from frame to frame, owned beside the lights. A flicker
// counter above 0 means off for that many frames, at or below 0 on for minus that many;
// every frame in a state makes a switch 1/128 more likely. All start on.
struct LightAnimation {
    std::array<int32_t, FlickeringLightCount> flickerCounters{};
    FlickerRandom random;
    // The lights are not the layout's (an editor's map's own): nothing animates them, since
    // the animation goes by the layout's indices.
    bool steady = false;
};

// The frame's animation at sceneTime (units of 10 µs). A list shorter than the layout
// has its missing lights skipped; steady lights are left as they are.
void animateLights(std::vector<Light>& lights, double sceneTime, LightAnimation& animation);

// What animateLights does to each light of the list, by its index: the lights that move,
// and the radii each can have from the first animated frame on (the flickering lights start
// at the layout's 300 but are never drawn so: every frame animates before it draws). A list
// longer than the layout has its extra lights still.
std::vector<LightMotion> describeLightMotion(const std::vector<Light>& lights);
// The same for lights that animation drives: the layout's by index, steady ones all still.
std::vector<LightMotion> describeLightMotion(const std::vector<Light>& lights, const LightAnimation& animation);

// The most lights a scene takes from a map: the lit world tests every light against every
// polygon it draws, and every light's corona asks for a line of sight, each frame.
inline constexpr size_t MaxMapLights = 256;

// An editor's map's lights as the scene's: steady, each with a corona seen from every side,
// as large at its peak as the layout's are whatever the light's reach. At most MaxMapLights:
// of more, those that reach farthest and shine brightest, in the map's order.
std::vector<Light> sceneLightsOfMap(const std::vector<Light>& mapLights);
