#pragma once
// Checks shared by the content tests: distances, inside tests and texture seams on plain
// polygon loops, so the same checks run on the generator's model and on the level as read.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "content/level_geometry.h"
#include "content/level_model.h"
#include "content/level_plan.h"
#include "content/light_layout.h"

inline double component(const DVec3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

inline Bounds boundsOf(const std::vector<PolygonLoop>& polygons) {
    constexpr double far = std::numeric_limits<double>::max();
    Bounds bounds{{far, far, far}, {-far, -far, -far}};
    for (const PolygonLoop& polygon : polygons)
        for (const DVec3& p : polygon) {
            bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
            bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
        }
    return bounds;
}

inline double nearestDistance(const std::vector<PolygonLoop>& polygons, const DVec3& p) {
    double nearest = std::numeric_limits<double>::max();
    for (const PolygonLoop& polygon : polygons) nearest = std::min(nearest, distanceToPolygon(polygon, p));
    return nearest;
}

// Parity of a ray's crossings with a closed shell. The direction is skewed so the ray
// meets no edge or corner of the level's grid-aligned faces.
inline bool isInside(const std::vector<PolygonLoop>& shell, const DVec3& p) {
    const DVec3 direction = normalized({0.1234567, 1.0, 0.0765432});
    int crossings = 0;
    for (const PolygonLoop& polygon : shell) {
        const DVec3 n = frontNormal(polygon);
        const double along = dot(n, direction);
        if (along == 0) continue;
        const double t = dot(n, polygon[0] - p) / along;
        if (t <= 0) continue;
        if (distanceToPolygon(polygon, p + direction * t) < 1e-9) ++crossings;
    }
    return crossings % 2 == 1;
}

// Points standing for every place a light can take, and the extra distance that covers
// the gaps between them (half the diagonal of the sampling grid).
struct LightSamples {
    std::vector<DVec3> points;
    double margin = 0;
};
inline LightSamples samplesOf(const PlacedLight& light, double step) {
    const DVec3 low{light.reachMin.x, light.reachMin.y, light.reachMin.z};
    const DVec3 high{light.reachMax.x, light.reachMax.y, light.reachMax.z};
    if (low == high) return {{low}, 0};
    LightSamples samples;
    for (double x = low.x; x <= high.x; x += step)
        for (double y = low.y; y <= high.y; y += step)
            for (double z = low.z; z <= high.z; z += step) samples.points.push_back({x, y, z});
    samples.margin = step * std::sqrt(3.0) / 2;
    return samples;
}

inline bool shareAnEdge(const PolygonLoop& a, const PolygonLoop& b) {
    for (size_t i = 0; i < a.size(); ++i)
        for (size_t j = 0; j < b.size(); ++j) {
            const DVec3& a0 = a[i];
            const DVec3& a1 = a[(i + 1) % a.size()];
            const DVec3& b0 = b[j];
            const DVec3& b1 = b[(j + 1) % b.size()];
            if ((a0 == b0 && a1 == b1) || (a0 == b1 && a1 == b0)) return true;
        }
    return false;
}

inline bool bothUprightOrCoplanar(const PolygonLoop& a, const PolygonLoop& b) {
    const DVec3 na = frontNormal(a), nb = frontNormal(b);
    if (std::fabs(na.y) < 1e-9 && std::fabs(nb.y) < 1e-9) return true;
    return dot(na, nb) > 1 - 1e-12 && std::fabs(planeDistance(a, b[0])) < 1e-9;
}

// Distance in texels between where a shared corner falls in two faces' textures, ignoring
// whole repeats.
inline double texelMismatch(const LevelFace& a, const LevelFace& b, const DVec3& corner) {
    auto offRepeat = [](double difference, int period) {
        const double wrapped = std::fmod(std::fabs(difference), double(period));
        return std::min(wrapped, period - wrapped);
    };
    const double ds = dot(corner - a.textureOrigin, a.textureU) - dot(corner - b.textureOrigin, b.textureU);
    const double dt = dot(corner - a.textureOrigin, a.textureV) - dot(corner - b.textureOrigin, b.textureV);
    return std::max(offRepeat(ds, a.material.width), offRepeat(dt, a.material.height));
}

// Every light, over every position its animation reaches, lies inside the shell and at least
// 20 units from every polygon.
inline void expectLightsInsideAndClear(const std::vector<PolygonLoop>& all, const std::vector<PolygonLoop>& shell) {
    const auto lights = lightLayout();
    for (int i = 0; i < LightCount; ++i) {
        const LightSamples samples = samplesOf(lights[size_t(i)], 10.0);
        for (const DVec3& point : samples.points) {
            EXPECT_TRUE(isInside(shell, point)) << "light " << i;
            EXPECT_GE(nearestDistance(all, point), 20.0 + samples.margin) << "light " << i;
        }
    }
}
