#pragma once
// What several render tests build: a camera at the origin looking along -z, and lights.

#include <cmath>
#include <numbers>

#include "base/matrix.h"
#include "render/view.h"
#include "world/frustum.h"
#include "world/light.h"

namespace render_testing {

// A square perspective projection (fieldOfView degrees, near 1, as far as far), as a driver
// stores gluPerspective's matrix.
inline Mat4 squareProjection(double fieldOfView, double far) {
    Mat4 projection;
    projection.m.fill(0);
    const double f = 1.0 / std::tan(fieldOfView * std::numbers::pi / 360.0);
    projection.m[0] = float(f);
    projection.m[5] = float(f);
    projection.m[10] = float((far + 1) / (1 - far));
    projection.m[11] = -1;
    projection.m[14] = float(2 * far / (1 - far));
    return projection;
}

// That projection with an identity view: the camera at the origin looking along -z; eye is
// where the lights see it from.
inline View viewFromOrigin(double fieldOfView, double far, const Vec3& eye = {}) {
    return View(squareProjection(fieldOfView, far), Mat4::identity(), eye);
}

inline Frustum viewAlongMinusZ(double fieldOfView, double far) { return viewFromOrigin(fieldOfView, far).frustum; }

// A point light; white unless told otherwise.
inline Light lightAt(const Vec3& position, float radius, const Vec4& colour = Vec4(1, 1, 1, 1)) {
    Light light;
    light.position = position;
    light.radius = radius;
    light.colour = colour;
    return light;
}

}  // namespace render_testing
