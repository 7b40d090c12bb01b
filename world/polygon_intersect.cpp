// Segment against polygon, the test under collision and line of sight.

#include "world/polygon.h"

namespace {

struct Wide {
    double x, y, z;
};

Wide minus(const Vec3& a, const Vec3& b) { return {double(a.x) - b.x, double(a.y) - b.y, double(a.z) - b.z}; }
Wide crossWide(const Wide& a, const Wide& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dotW(const Wide& a, const Wide& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Whether p lies in the triangle (v0, v1, v2), edges and corners included. Solved on the edge
// vectors from v0, so the answer does not depend on where the world origin is; a triangle
// without area contains nothing.
bool triangleContains(const Vec3& v0, const Vec3& v1, const Vec3& v2, const Vec3& p) {
    const Wide e1 = minus(v1, v0), e2 = minus(v2, v0), w = minus(p, v0);
    const Wide n = crossWide(e1, e2);
    const double nn = dotW(n, n);
    if (!(nn > 0)) return false;
    const double beta = dotW(crossWide(w, e2), n) / nn;
    const double gamma = dotW(crossWide(e1, w), n) / nn;
    const double alpha = 1.0 - beta - gamma;
    return alpha >= 0 && alpha <= 1 && beta >= 0 && beta <= 1 && gamma >= 0 && gamma <= 1;
}

}  // namespace

bool Polygon::intersectSegment(const Vec3& a, const Vec3& b, Vec3& hit) const {
    const double da = plane.distanceWide(a);
    const double q = da - plane.distanceWide(b);
    if (q == 0) return false;
    const double t = da / q;
    if (!(t > 0 && t < 1)) return false;
    const int n = vertexCount();
    if (n < 3) return false;
    const Vec3 p = a + (b - a) * float(t);
    for (int i = 2; i < n; ++i) {
        if (triangleContains(vertices[0], vertices[size_t(i - 1)], vertices[size_t(i)], p)) {
            hit = p;
            return true;
        }
    }
    return false;
}
