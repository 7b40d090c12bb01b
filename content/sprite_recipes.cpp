/*
 * Paints two round grey sprites from formulas of the distance to the centre, and for the second
 * also of the angle. paintRound walks the texels and passes each one's offset and distance, scaled
 * so that 1 is the middle of an edge, to a shade function that returns the brightness.
 */
#include "content/sprite_recipes.h"

#include <cmath>

#include "content/noise.h"
#include "content/texture_paint.h"

namespace recipes {

using paint::clamp01;
using paint::smoothstep;

namespace {

// A bright peak that falls off like 1 / (1 + (r / width)^2), shifted and scaled to be 1 at the
// centre and exactly 0 at r = 1.
double peak(double r, double width) {
    // With width 0.1, r = 0.1 gives f = 0.5, which becomes about 0.495 after the shift.
    auto f = [width](double x) { return 1.0 / (1.0 + (x / width) * (x / width)); };
    return r >= 1.0 ? 0.0 : (f(r) - f(1.0)) / (1.0 - f(1.0));
}

// (1 - r^2)^2: a soft disc, 0 at r = 1.
double softDisc(double r) {
    const double t = 1.0 - r * r;
    return r >= 1.0 ? 0.0 : t * t;
}

template <class Shade>
GreyImage paintRound(int size, Shade shade) {
    GreyImage out(size, size);
    const double centre = size * 0.5;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - centre) / centre, dy = (y + 0.5 - centre) / centre;
            out.at(x, y) = paint::toByte(shade(dx, dy, std::sqrt(dx * dx + dy * dy)));
        }
    return out;
}

}  // namespace

GreyImage pearlGlow() {
    return paintRound(128, [](double, double, double r) {
        return clamp01(0.62 * peak(r, 0.10) + 0.38 * softDisc(r / 0.95));
    });
}

GreyImage coronaRays() {
    struct Ray {
        double angle, width, length, strength;
    };
    constexpr int kRays = 56;
    Ray rays[kRays];
    noise::Prng random(0xC0209A);
    // Braced initialisers run left to right, so the draws have a fixed order; reordering the
    // fields would change the picture.
    for (Ray& ray : rays)
        ray = {random.unit(), 0.0012 + 0.0035 * random.unit(), 0.45 + 0.5 * random.unit(),
               0.25 + 0.75 * random.unit()};

    return paintRound(256, [&rays](double dx, double dy, double r) {
        if (r >= 1.0) return 0.0;
        const double angle = noise::angleTurns(dy, dx);
        double rayLight = 0;
        for (const Ray& ray : rays) {
            double apart = std::fabs(angle - ray.angle);
            // Angles wrap at a full turn: 0.98 and 0.01 are 0.03 apart, not 0.97.
            if (apart > 0.5) apart = 1.0 - apart;
            if (apart >= ray.width || r >= ray.length) continue;
            const double across = 1.0 - apart / ray.width;
            const double along = 1.0 - r / ray.length;
            rayLight += ray.strength * across * across * along * along;
        }
        // Fine streaks: noise around the circle, stretched along the radius.
        const double streaks = 0.5 + 0.5 * noise::tilingNoise(angle, r * 0.35, 240, 1, 0x5EED);
        const double glow = 0.7 * peak(r, 0.09) + 0.25 * softDisc(r / 0.65);
        const double ring = 0.05 * (1.0 - smoothstep(0.0, 0.06, std::fabs(r - 0.42)));
        const double fade = 1.0 - smoothstep(0.8, 1.0, r);
        // The parts can add up to more than 1 near the centre, so the sum is clamped; the fade
        // brings all of them to 0 at r = 1.
        return clamp01((glow + ring + 0.8 * rayLight + 0.12 * streaks * (1.0 - r) * (1.0 - r)) * fade);
    });
}

}  // namespace recipes
