#pragma once
// A point light of the scene. The lit world reads position, radius and colour; the corona
// code reads the corona fields and keeps the two visibility times.

#include "base/vector_math.h"

struct Light {
    Vec3 position;
    float radius = 0;  // reach in world units; 0 switches the light off
    Vec4 colour;       // red, green, blue, alpha, each 0 to 1
    Vec3 coronaDirection;  // unit vector; the corona is brightest seen from this side
    bool hasCorona = false;
    float coronaScale = 0;
    // Scene times (units of 10 µs) of the latest frame in which the light was seen from the
    // camera and of the latest in which it was hidden. Double, like the scene clock, so that
    // fades still work after days of running.
    double lastVisibleTime = 0;
    double lastHiddenTime = 0;
    bool twoSidedCorona = false;
    // The corona the same seen from every side, coronaDirection unused: a light that shines
    // every way, as an editor's lights do.
    bool allRoundCorona = false;

    // Half-size of the corona in world units for the eye point at scene time now; 0 or less
    // means no corona is drawn.
    float coronaSize(const Vec3& eye, double now) const;
};
