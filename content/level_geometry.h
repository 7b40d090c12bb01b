#pragma once
// Double-precision geometry for designing and checking the level: the generator builds in
// doubles (snapped to a fine grid, so every shared corner is the same number everywhere),
// and the same routines check a level read back from its file.

#include <cmath>
#include <cstddef>
#include <vector>

struct DVec3 {
    double x = 0, y = 0, z = 0;

    friend DVec3 operator+(const DVec3& a, const DVec3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend DVec3 operator-(const DVec3& a, const DVec3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend DVec3 operator-(const DVec3& a) { return {-a.x, -a.y, -a.z}; }
    friend DVec3 operator*(const DVec3& a, double s) { return {a.x * s, a.y * s, a.z * s}; }
    friend DVec3 operator*(double s, const DVec3& a) { return a * s; }
    friend bool operator==(const DVec3&, const DVec3&) = default;
    friend auto operator<=>(const DVec3&, const DVec3&) = default;
};

inline double dot(const DVec3& a, const DVec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline DVec3 cross(const DVec3& a, const DVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double length(const DVec3& a) { return std::sqrt(dot(a, a)); }
inline DVec3 normalized(const DVec3& a) { return a * (1.0 / length(a)); }

inline constexpr DVec3 WorldUp{0, 1, 0};

// Rounds to the design grid of 1/16 unit: exact in float and in the file's six decimals,
// and immune to last-bit differences between maths libraries.
inline double snapToGrid(double value) { return std::round(value * 16.0) / 16.0; }

using PolygonLoop = std::vector<DVec3>;

// Unit normal of a convex polygon from its first, second and last corners (the order the
// level reader uses): it faces a viewer who sees the corners counter-clockwise.
DVec3 frontNormal(const PolygonLoop& polygon);
// Signed distance of p from the polygon's plane, positive in front.
double planeDistance(const PolygonLoop& polygon, const DVec3& p);
// Shortest distance from p to any point of a convex planar polygon.
double distanceToPolygon(const PolygonLoop& polygon, const DVec3& p);
// Largest distance of a corner from the plane through the first three corners used above.
double planarityError(const PolygonLoop& polygon);
// Every corner turns the same way (no reflex corner); collinear corners are allowed.
bool isConvex(const PolygonLoop& polygon);
double polygonArea(const PolygonLoop& polygon);

// Closure of a set of polygons: in a closed, consistently oriented surface every directed
// edge a->b occurs once and its reverse b->a once (in the neighbouring polygon). A hole, a
// T-junction or a flipped polygon leaves edges without their partner; these are returned.
struct DirectedEdge {
    DVec3 from, to;
    friend bool operator==(const DirectedEdge&, const DirectedEdge&) = default;
};
std::vector<DirectedEdge> unpairedEdges(const std::vector<PolygonLoop>& polygons);
