// Which lights reach a polygon: the cheap plane-distance range first, then the reach in the plane.

#include <cmath>

#include "world/light.h"
#include "world/polygon.h"

bool Polygon::lightInRange(const Vec3& centre, float radius) const {
    const float d = plane.distance(centre);
    if (flags & PolyTwoSided) return std::fabs(d) <= radius;
    // A light just behind a wall still reaches the bumps that face it.
    return d >= -0.1f * radius && d <= radius;
}

bool Polygon::touchesSphere(const Vec3& centre, float radius) const {
    if (vertices.empty() || !(radius > 0)) return false;
    // Which sides of the edge lines the centre lies on: all one side means it lies over the
    // inside, where a light far from every edge still shines on the polygon.
    bool leftOfSome = false, rightOfSome = false;
    const Vec3* a = &vertices.back();
    for (const Vec3& b : vertices) {
        const Vec3 edge = b - *a;
        Vec3 direction = edge;
        direction.normalize();
        const Vec3 across = cross(plane.normal, direction);
        const Vec3 w = centre - *a;
        const float offset = dot(across, w);
        leftOfSome |= offset > 0;
        rightOfSome |= offset < 0;
        if (std::fabs(offset) < radius) {
            const float along = dot(w, direction);
            if (along > 0 && along / length(edge) < 1) return true;
            if (length(w) < radius) return true;
        }
        a = &b;
    }
    return leftOfSome != rightOfSome;
}

bool Polygon::isLitBy(const Light& light) const {
    return lightInRange(light.position, light.radius) && touchesSphere(light.position, light.radius);
}
