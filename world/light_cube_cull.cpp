#include "world/light_cube_cull.h"

#include <algorithm>
#include <cmath>

#include "world/polygon.h"

namespace {

// Points relative to the light, in double: the clip and distance steps stay exact enough
// near a face's edge that a triangle on it is never dropped.
struct P3 {
    double x = 0, y = 0, z = 0;
};
constexpr P3 operator-(const P3& a, const P3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
constexpr P3 operator+(const P3& a, const P3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
constexpr P3 operator*(const P3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
constexpr double dot(const P3& a, const P3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr P3 wide(const Vec3& v) { return {v.x, v.y, v.z}; }

// A face's frustum is where dot(p, plane) >= 0 for its four planes through the light,
// major -+ s and major -+ t, tilted out by this share so that rounding keeps a point on an
// edge between faces in both.
constexpr double FrustumSlack = 1e-6;

struct FaceFrustum {
    std::array<P3, 4> planes;
};

constexpr std::array<FaceFrustum, CubeFaceCount> faceFrusta() {
    std::array<FaceFrustum, CubeFaceCount> frusta;
    for (size_t f = 0; f < CubeFaces.size(); ++f) {
        const P3 major = wide(CubeFaces[f].major) * (1 + FrustumSlack);
        const P3 s = wide(CubeFaces[f].s), t = wide(CubeFaces[f].t);
        frusta[f].planes = {major - s, major + s, major - t, major + t};
    }
    return frusta;
}
constexpr std::array<FaceFrustum, CubeFaceCount> Frusta = faceFrusta();

// Squared distance from the origin to segment a-b.
double segmentDistanceSquared(const P3& a, const P3& b) {
    const P3 ab = b - a;
    const double length2 = dot(ab, ab);
    double u = length2 > 0 ? -dot(a, ab) / length2 : 0;
    u = std::clamp(u, 0.0, 1.0);
    const P3 q = a + ab * u;
    return dot(q, q);
}

// Squared distance from the origin to triangle a, b, c (the closest-point regions of the
// vertices, edges and face in turn); a degenerate triangle measures to its edges.
double triangleDistanceSquared(const P3& a, const P3& b, const P3& c) {
    const P3 ab = b - a, ac = c - a, ap = a * -1.0;
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return dot(a, a);
    const P3 bp = b * -1.0;
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return dot(b, b);
    const P3 cp = c * -1.0;
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return dot(c, c);
    const double vc = d1 * d4 - d3 * d2, vb = d5 * d2 - d1 * d6, va = d3 * d6 - d5 * d4;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return segmentDistanceSquared(a, b);
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return segmentDistanceSquared(a, c);
    if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0) return segmentDistanceSquared(b, c);
    const double sum = va + vb + vc;
    if (!(sum > 0))
        return std::min({segmentDistanceSquared(a, b), segmentDistanceSquared(b, c), segmentDistanceSquared(c, a)});
    const P3 q = a + ab * (vb / sum) + ac * (vc / sum);
    return dot(q, q);
}

// A convex polygon of at most the triangle's three corners and one more per clip plane.
struct Clipped {
    std::array<P3, 8> points;
    int count = 0;
};

// Keeps the part of polygon where dot(p, plane) >= 0.
Clipped clip(const Clipped& polygon, const P3& plane) {
    Clipped out;
    for (int i = 0; i < polygon.count; ++i) {
        const P3& a = polygon.points[size_t(i)];
        const P3& b = polygon.points[size_t((i + 1) % polygon.count)];
        const double da = dot(a, plane), db = dot(b, plane);
        if (da >= 0) out.points[size_t(out.count++)] = a;
        if ((da >= 0) != (db >= 0)) out.points[size_t(out.count++)] = a + (b - a) * (da / (da - db));
    }
    return out;
}

// Whether any point of the triangle inside the frustum lies within the light's sphere, the
// triangle itself being known to reach the sphere.
bool reachesFace(const std::array<P3, 3>& corners, const FaceFrustum& frustum, double radius2) {
    bool allInside = true;
    for (const P3& plane : frustum.planes) {
        int inside = 0;
        for (const P3& corner : corners) inside += dot(corner, plane) >= 0;
        if (inside == 0) return false;
        allInside = allInside && inside == 3;
    }
    if (allInside) return true;
    Clipped polygon;
    polygon.count = 3;
    std::copy(corners.begin(), corners.end(), polygon.points.begin());
    for (const P3& plane : frustum.planes) {
        polygon = clip(polygon, plane);
        if (polygon.count == 0) return false;
    }
    for (int i = 1; i + 1 < polygon.count; ++i)
        if (triangleDistanceSquared(polygon.points[0], polygon.points[size_t(i)], polygon.points[size_t(i + 1)]) <=
            radius2)
            return true;
    // A sliver clipped to a point or a segment.
    return polygon.count < 3 &&
           segmentDistanceSquared(polygon.points[0], polygon.points[size_t(polygon.count - 1)]) <= radius2;
}

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

ShadowCasterSides shadowCasterSidesOf(int polygonFlags) {
    if (polygonFlags & PolyNonSolid) return ShadowCasterSides::None;
    return (polygonFlags & PolyTwoSided) ? ShadowCasterSides::Both : ShadowCasterSides::Back;
}

std::vector<ShadowTriangle> shadowTrianglesOf(std::span<const Polygon> polygons) {
    std::vector<ShadowTriangle> triangles;
    for (const Polygon& p : polygons) {
        const ShadowCasterSides sides = shadowCasterSidesOf(p.flags);
        for (size_t i = 1; i + 1 < p.vertices.size(); ++i)
            triangles.push_back({{p.vertices[0], p.vertices[i], p.vertices[i + 1]}, p.plane, sides});
    }
    return triangles;
}

size_t LightCubeTriangles::total() const {
    size_t sum = 0;
    for (const std::vector<uint32_t>& face : faces) sum += face.size();
    return sum;
}

void cullTrianglesToLight(std::span<const ShadowTriangle> triangles, const Vec3& centre, float radius,
                          LightCubeTriangles& out) {
    for (std::vector<uint32_t>& face : out.faces) face.clear();
    if (!(radius > 0) || !std::isfinite(radius) || !finite(centre)) return;
    const P3 light = wide(centre);
    // Rounding of the corners' floats aside, a triangle touching the sphere is in.
    const double r = double(radius) * (1 + 1e-6);
    const double radius2 = r * r;
    for (size_t n = 0; n < triangles.size(); ++n) {
        const ShadowTriangle& triangle = triangles[n];
        if (triangle.sides == ShadowCasterSides::None) continue;
        if (triangle.sides == ShadowCasterSides::Back && triangle.plane.side(centre) >= 0) continue;
        std::array<P3, 3> corners;
        bool usable = true;
        for (size_t k = 0; k < 3; ++k) {
            usable = usable && finite(triangle.corners[k]);
            corners[k] = wide(triangle.corners[k]) - light;
        }
        if (!usable) continue;
        // Box first: most of a level lies far outside a light's reach.
        bool outside = false;
        for (int axis = 0; axis < 3 && !outside; ++axis) {
            auto along = [axis](const P3& p) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; };
            const double lo = std::min({along(corners[0]), along(corners[1]), along(corners[2])});
            const double hi = std::max({along(corners[0]), along(corners[1]), along(corners[2])});
            outside = lo > r || hi < -r;
        }
        if (outside || !(triangleDistanceSquared(corners[0], corners[1], corners[2]) <= radius2)) continue;
        for (size_t f = 0; f < Frusta.size(); ++f)
            if (reachesFace(corners, Frusta[f], radius2)) out.faces[f].push_back(uint32_t(n));
    }
}
