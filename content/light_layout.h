#pragma once
// The demo's 37 point lights as they stand at start-up, and the space each one can take
// while it is animated. The level is designed around this table (its walls, lamps and
// fixtures keep clear of every light), and the shell creates its lights from it, so both
// read the same numbers. Header only: it needs nothing beyond the math types.

#include <array>
#include <cmath>

#include "base/vector_math.h"

struct PlacedLight {
    Vec3 position;
    float radius = 0;
    Vec4 colour;
    bool hasCorona = false;
    Vec3 coronaDirection;  // unit; (0, 0, 0) without a corona
    float coronaScale = 0;
    // Every position the animation can give the light lies in this box; every radius it
    // can give lies in [minRadius, maxRadius].
    Vec3 reachMin;
    Vec3 reachMax;
    float minRadius = 0;
    float maxRadius = 0;
};

inline constexpr int LightCount = 37;

// Lights 1 to 8 pulse, 22 to 25 run a slower wave, 27 to 30 flicker, light 0 wanders.
inline constexpr float LightZeroWander = 250.0f;  // half side of the square light 0 moves over
inline constexpr float PulseMinRadius = 62.5f;    // (cos + 1.5) * 125 at cos = -1
inline constexpr float PulseMaxRadius = 312.5f;   // ... at cos = +1

inline std::array<PlacedLight, LightCount> lightLayout() {
    constexpr float quarterPi = 0.7853982f;  // the float the ring angles are built from
    const Vec4 white(1, 1, 1, 1);
    std::array<PlacedLight, LightCount> lights{};

    auto still = [](PlacedLight light) {
        light.reachMin = light.reachMax = light.position;
        light.minRadius = light.maxRadius = light.radius;
        return light;
    };
    auto ringPoint = [](double radius, double angle, float height) {
        return Vec3(float(radius * std::cos(angle)), height, float(radius * std::sin(angle)));
    };
    auto withCorona = [](PlacedLight light, Vec3 direction, float scale) {
        direction.normalize();
        light.hasCorona = true;
        light.coronaDirection = direction;
        light.coronaScale = scale;
        return light;
    };
    const Vec3 down(0, -1, 0);

    PlacedLight wanderer;
    wanderer.radius = 700;
    wanderer.colour = white;
    wanderer.reachMin = Vec3(-LightZeroWander, 0, -LightZeroWander);
    wanderer.reachMax = Vec3(LightZeroWander, 0, LightZeroWander);
    wanderer.minRadius = wanderer.maxRadius = wanderer.radius;
    lights[0] = wanderer;

    for (int k = 0; k < 8; ++k) {
        const double angle = (k + 0.5) * double(quarterPi);
        PlacedLight inner;
        inner.position = ringPoint(420, angle, 465);
        inner.radius = 250;
        const bool red = ((k >> 1) & k) == 0;
        inner.colour = Vec4(red ? 1.0f : 0.0f, float((k >> 1) & 1), float(k & 1), 1);
        inner = withCorona(still(inner), Vec3(float(-std::cos(angle)), 0, float(-std::sin(angle))), 0.5f);
        inner.minRadius = PulseMinRadius;
        inner.maxRadius = PulseMaxRadius;
        lights[size_t(1 + k)] = inner;

        PlacedLight outer;
        outer.position = ringPoint(675, angle, 280);
        outer.radius = 250;
        outer.colour = white;
        lights[size_t(9 + k)] =
            withCorona(still(outer), Vec3(float(std::cos(angle)), 0, float(std::sin(angle))), 1.0f);
    }
    for (int k = 0; k < 4; ++k) {
        // 17 to 19 at 0, 90 and 180 degrees; 20 closes the square at 270.
        const double angle = (k < 3 ? 2 * k : 6) * double(quarterPi);
        PlacedLight low;
        low.position = ringPoint(630, angle, 120);
        low.radius = 250;
        low.colour = white;
        lights[size_t(17 + k)] = withCorona(still(low), down, k < 3 ? 1.5f : 1.0f);
    }
    // The two wings mirror each other: index 21 + 5w is the low lamp, the four after it
    // hang in a row under the ceiling.
    for (int wing = 0; wing < 2; ++wing) {
        const float side = wing == 0 ? -1.0f : 1.0f;
        const int first = 21 + 5 * wing;
        PlacedLight low;
        low.position = Vec3(0, 130, side * 1440);
        low.radius = 150;
        low.colour = white;
        lights[size_t(first)] = withCorona(still(low), down, 1.0f);
        for (int i = 0; i < 4; ++i) {
            PlacedLight row;
            row.position = Vec3(0, 370, side * float(1250 + 190 * i));
            row.radius = 300;
            row.colour = white;
            row = withCorona(still(row), down, 1.0f);
            if (wing == 0) {
                row.minRadius = PulseMinRadius;
                row.maxRadius = PulseMaxRadius;
            } else {
                row.minRadius = 0;  // flickering off
                row.maxRadius = 250;
            }
            lights[size_t(first + 1 + i)] = row;
        }
    }
    const Vec3 floorLamps[6] = {{-150, -50, 1440},  {150, -50, 1440}, {-150, -50, -1440},
                                {150, -50, -1440}, {0, -50, 1200},   {0, -50, -1200}};
    for (int i = 0; i < 6; ++i) {
        PlacedLight lamp;
        lamp.position = floorLamps[i];
        lamp.radius = 300;
        lamp.colour = white;
        lights[size_t(31 + i)] = still(lamp);
    }
    return lights;
}
