/*
 * Turns a projection and a view matrix into six inward-facing unit planes and the eight points
 * where they meet, then tests node planes and polygons against them. fromMatrices fills both sets,
 * and the tests rely on it: classifyPlane reads only the corners, acceptsPolygon only the planes.
 */
#include "world/frustum.h"

namespace {

struct WidePlane {
    double a, b, c, d;
};

double valueAt(const Vec4& plane, const Vec3& p) {
    return double(plane.x) * p.x + double(plane.y) * p.y + double(plane.z) * p.z + plane.w;
}

// The point where three planes meet (Cramer's rule on n_i . p = -d_i).
Vec3 meetingPoint(const WidePlane& p, const WidePlane& q, const WidePlane& r) {
    // Cross products of the normals, one pair each. The three normals must be linearly
    // independent, since their determinant is the divisor below.
    const double qr[3] = {q.b * r.c - q.c * r.b, q.c * r.a - q.a * r.c, q.a * r.b - q.b * r.a};
    const double rp[3] = {r.b * p.c - r.c * p.b, r.c * p.a - r.a * p.c, r.a * p.b - r.b * p.a};
    const double pq[3] = {p.b * q.c - p.c * q.b, p.c * q.a - p.a * q.c, p.a * q.b - p.b * q.a};
    const double determinant = p.a * qr[0] + p.b * qr[1] + p.c * qr[2];
    Vec3 point;
    float* out = point.data();
    for (int i = 0; i < 3; ++i) out[i] = float(-(p.d * qr[i] + q.d * rp[i] + r.d * pq[i]) / determinant);
    return point;
}

}  // namespace

Frustum Frustum::fromMatrices(const Mat4& projectionMatrix, const Mat4& viewMatrix) {
    const std::array<float, 16>& projection = projectionMatrix.m;
    const std::array<float, 16>& modelview = viewMatrix.m;
    // Combined clip matrix K = P * M, column-major, kept in double until the planes are stored.
    double k[16];
    for (size_t j = 0; j < 4; ++j)
        for (size_t i = 0; i < 4; ++i)
            k[4 * j + i] = double(modelview[4 * j]) * projection[i] + double(modelview[4 * j + 1]) * projection[4 + i] +
                           double(modelview[4 * j + 2]) * projection[8 + i] +
                           double(modelview[4 * j + 3]) * projection[12 + i];
    // k is column-major, so a row takes every fourth element; its dot product with (x, y, z, 1) is
    // one clip coordinate.
    auto row = [&k](int i) { return WidePlane{k[i], k[4 + i], k[8 + i], k[12 + i]}; };
    const WidePlane x = row(0), y = row(1), z = row(2), w = row(3);
    // Inside the view -w <= x <= w, so w + x and w - x are both non-negative there. With w = (0,
    // 0, -1, 0) and x = (1, 0, 0, 0) the left plane is (1, 0, -1, 0) over its length 1.414, and
    // the point (0, 0, -5) lies about 3.54 inside.
    auto plus = [](const WidePlane& s, const WidePlane& t, double sign) {
        WidePlane p{s.a + sign * t.a, s.b + sign * t.b, s.c + sign * t.c, s.d + sign * t.d};
        const double length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        return WidePlane{p.a / length, p.b / length, p.c / length, p.d / length};
    };
    WidePlane wide[PlaneCount];
    wide[RightPlane] = plus(w, x, -1);
    wide[LeftPlane] = plus(w, x, +1);
    wide[BottomPlane] = plus(w, y, +1);
    wide[TopPlane] = plus(w, y, -1);
    wide[FarPlane] = plus(w, z, -1);
    wide[NearPlane] = plus(w, z, +1);

    Frustum frustum;
    for (int i = 0; i < PlaneCount; ++i)
        frustum.planes[i] = Vec4(float(wide[i].a), float(wide[i].b), float(wide[i].c), float(wide[i].d));
    // Corners come from the unrounded planes: the far ones sit tens of thousands of units out.
    const PlaneIndex sides[4][2] = {
        {TopPlane, RightPlane}, {TopPlane, LeftPlane}, {BottomPlane, LeftPlane}, {BottomPlane, RightPlane}};
    for (int i = 0; i < 4; ++i) {
        frustum.corners[i] = meetingPoint(wide[NearPlane], wide[sides[i][0]], wide[sides[i][1]]);
        frustum.corners[4 + i] = meetingPoint(wide[FarPlane], wide[sides[i][0]], wide[sides[i][1]]);
    }
    return frustum;
}

int Frustum::classifyPlane(float a, float b, float c, float d) const {
    const Vec4 plane(a, b, c, d);
    // A plane's value over a convex volume is extreme at its corners, so eight tests settle it: 3
    // corners behind gives 0.
    int behind = 0;
    for (const Vec3& corner : corners)
        if (valueAt(plane, corner) < 0) ++behind;
    if (behind == CornerCount) return -1;
    return behind == 0 ? 1 : 0;
}

// True does not prove visibility: a large polygon can have a vertex inside each plane and still
// miss the view.
bool Frustum::acceptsPolygon(const Vec3* vertices, int count) const {
    if (!vertices || count <= 0) return false;
    for (const Vec4& plane : planes) {
        bool anyInside = false;
        for (int i = 0; i < count && !anyInside; ++i) anyInside = valueAt(plane, vertices[i]) > 0;
        if (!anyInside) return false;
    }
    return true;
}
