#pragma once
// What several render tests build: a camera at the origin looking along -z, and lights.

#include <cmath>
#include <numbers>

#include "world/frustum.h"
#include "world/light.h"

namespace render_testing {

// The frustum of a square perspective view (fieldOfView degrees, near 1, as far as far), as
// a driver stores gluPerspective's matrix, with an identity view.
inline Frustum viewAlongMinusZ(double fieldOfView, double far) {
    float projection[16] = {};
    const double f = 1.0 / std::tan(fieldOfView * std::numbers::pi / 360.0);
    projection[0] = float(f);
    projection[5] = float(f);
    projection[10] = float((far + 1) / (1 - far));
    projection[11] = -1;
    projection[14] = float(2 * far / (1 - far));
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    return Frustum::fromMatrices(projection, identity);
}

// A point light; white unless told otherwise.
inline Light lightAt(const Vec3& position, float radius, const Vec4& colour = Vec4(1, 1, 1, 1)) {
    Light light;
    light.position = position;
    light.radius = radius;
    light.colour = colour;
    return light;
}

}  // namespace render_testing
