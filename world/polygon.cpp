#include "world/polygon.h"

#include <cmath>

namespace {

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

void unitAndScale(const Vec3& axis, Vec3& unit, float& scale) {
    scale = length(axis);
    if (scale > 0 && std::isfinite(scale)) {
        unit = axis / scale;
    } else {
        unit = Vec3();
        scale = 0;
    }
}

// Side counts and the crossings where the side changes away from a non-zero side, walking
// the vertices from 0 with the last vertex as the one before it.
struct Crossings {
    int front = 0, back = 0, count = 0;
    int c1 = 0, s1 = 0, p1 = 0;  // first crossing: index, its side, side of the vertex before
    int c2 = 0, s2 = 0;          // last later crossing: index, its side
};

Crossings findCrossings(const Plane& plane, const std::vector<Vec3>& v) {
    Crossings c;
    const int n = int(v.size());
    int prev = plane.side(v[size_t(n - 1)]);
    for (int k = 0; k < n; ++k) {
        const int s = plane.side(v[size_t(k)]);
        if (s > 0) ++c.front;
        if (s < 0) ++c.back;
        if (s != prev && prev != 0) {
            if (c.count == 0) {
                c.c1 = k;
                c.s1 = s;
                c.p1 = prev;
            } else {
                c.c2 = k;
                c.s2 = s;
            }
            ++c.count;
        }
        prev = s;
    }
    return c;
}

// True when the m vertices from start (wrapping modulo n only when allowed) all lie on side.
bool runLiesOn(const Plane& plane, const std::vector<Vec3>& v, int start, int m, int side, bool wrap) {
    const int n = int(v.size());
    if (!wrap && start + m > n) return false;
    for (int i = 0; i < m; ++i)
        if (plane.side(v[size_t((start + i) % n)]) != side) return false;
    return true;
}

// Where the edge a-b meets the plane, kept on the edge. For an end inside the plane's
// thickness the plane itself may meet the edge's line far beyond the polygon (a long edge
// nearly parallel to it); the cut point then stays at that end, which is within the thickness.
float cutFraction(const Plane& plane, const Vec3& a, const Vec3& b) {
    const float t = plane.crossingFraction(a, b);
    return t < 0 ? 0.0f : t > 1 ? 1.0f : t;
}

// A corner inside the plane's thickness at a crossing is left out of both pieces, the cut point
// on the edge before it standing in for it. Where that edge runs almost along the plane the
// point can lie far from the corner, and the triangle between them would be lost: then the
// corner itself is the cut point.
void keepCornerUnlessClose(Vec3& cut, const Vec3& corner, int cornerSide) {
    if (cornerSide == 0 && distance(cut, corner) > PlaneEpsilon) cut = corner;
}

// Side without the plane's thickness; like Plane::side, a non-finite distance counts as behind.
int exactSide(const Plane& plane, const Vec3& v) {
    const double dist = plane.distanceWide(v);
    return dist > 0 ? 1 : dist == 0 ? 0 : -1;
}

// A piece lies in the plane of the polygon it was cut from; when its own corners cannot give a
// plane (a sliver), that plane stands in.
void finishPiece(Polygon& piece, const Plane& parentPlane) {
    piece.computePlane();
    if (!piece.hasUsablePlane()) piece.plane = parentPlane;
}

}  // namespace

void Polygon::setTextureFrame(const Vec3& origin, const Vec3& u, const Vec3& v) {
    texOrigin = origin;
    unitAndScale(u, texU, texScaleU);
    unitAndScale(v, texV, texScaleV);
}

bool Polygon::hasUsablePlane() const {
    return isFinite(plane.normal) && std::isfinite(plane.d) && lengthSquared(plane.normal) > 0;
}

PolygonSide Polygon::classify(const Polygon& other) const {
    bool front = false, back = false;
    for (const Vec3& v : other.vertices) {
        const int s = plane.side(v);
        front |= s > 0;
        back |= s < 0;
    }
    if (front) return back ? PolygonSide::Spanning : PolygonSide::Front;
    return back ? PolygonSide::Back : PolygonSide::Coplanar;
}

Polygon Polygon::makePiece(int count) const {
    Polygon piece(count);
    piece.flags = flags;
    piece.texOrigin = texOrigin;
    piece.texU = texU;
    piece.texV = texV;
    piece.texScaleU = texScaleU;
    piece.texScaleV = texScaleV;
    piece.material = material;
    return piece;
}

void Polygon::interpolateInto(Polygon& piece, int index, int a, int b, float t) const {
    const Vec3& va = vertices[size_t(a)];
    piece.vertices[size_t(index)] = va + (vertices[size_t(b)] - va) * t;
}

PolygonSide Polygon::split(const Polygon& p, std::optional<Polygon>& backPiece,
                           std::optional<Polygon>& frontPiece) const {
    backPiece.reset();
    frontPiece.reset();
    const int n = p.vertexCount();
    if (n == 0) return PolygonSide::Coplanar;
    const Crossings c = findCrossings(plane, p.vertices);
    if (c.back == 0) return c.front ? PolygonSide::Front : PolygonSide::Coplanar;
    if (c.front == 0) return PolygonSide::Back;

    // Piece B continues from the first crossing on the side opposite p1, piece A from the
    // second crossing on p1's side. A vertex in the plane at a crossing gives way to the cut
    // point beside it.
    const int m1 = c.p1 > 0 ? c.back : c.front;
    const int m2 = c.p1 > 0 ? c.front : c.back;
    const int startB = c.s1 == 0 ? c.c1 + 1 : c.c1;
    const int startA = (c.s2 == 0 ? c.c2 + 1 : c.c2) % n;
    // Two crossings with runs that hold every vertex off the plane: the polygon meets the plane
    // the way a convex one does, and the two runs plus two cut points are the whole of it.
    const bool simpleCut = c.count == 2 && runLiesOn(plane, p.vertices, startB, m1, -c.p1, false) &&
                           runLiesOn(plane, p.vertices, startA, m2, c.p1, true);
    if (simpleCut) {
        Polygon b = p.makePiece(m1 + 2);
        Polygon a = p.makePiece(m2 + 2);
        for (int i = 0; i < m1; ++i) b.vertices[size_t(i)] = p.vertices[size_t(startB + i)];
        for (int i = 0; i < m2; ++i) a.vertices[size_t(i)] = p.vertices[size_t((startA + i) % n)];
        const int before1 = c.c1 == 0 ? n - 1 : c.c1 - 1;
        const int before2 = c.c2 - 1;  // the second crossing is never at vertex 0
        const float t1 = cutFraction(plane, p.vertices[size_t(before1)], p.vertices[size_t(c.c1)]);
        const float t2 = cutFraction(plane, p.vertices[size_t(before2)], p.vertices[size_t(c.c2)]);
        p.interpolateInto(b, m1, before2, c.c2, t2);
        p.interpolateInto(b, m1 + 1, before1, c.c1, t1);
        keepCornerUnlessClose(b.vertices[size_t(m1)], p.vertices[size_t(c.c2)], c.s2);
        keepCornerUnlessClose(b.vertices[size_t(m1 + 1)], p.vertices[size_t(c.c1)], c.s1);
        a.vertices[size_t(m2)] = b.vertices[size_t(m1 + 1)];
        a.vertices[size_t(m2 + 1)] = b.vertices[size_t(m1)];
        finishPiece(b, p.plane);
        finishPiece(a, p.plane);
        backPiece.emplace(std::move(c.p1 > 0 ? b : a));
        frontPiece.emplace(std::move(c.p1 > 0 ? a : b));
        return PolygonSide::Spanning;
    }

    // Any other shape (non-convex, or a run of corners inside the plane's thickness): clip edge
    // by edge at the plane itself, without the thickness, so that the pieces share the cut
    // exactly and keep the whole area. A corner exactly on the plane goes to both pieces; each
    // piece holds at least one corner of its side plus two points on the cut.
    std::vector<Vec3> front, back;
    for (int k = 0; k < n; ++k) {
        const int before = k == 0 ? n - 1 : k - 1;
        const Vec3& vb = p.vertices[size_t(before)];
        const Vec3& vk = p.vertices[size_t(k)];
        const int sb = exactSide(plane, vb), sk = exactSide(plane, vk);
        if (sb * sk < 0) {
            const Vec3 cut = vb + (vk - vb) * cutFraction(plane, vb, vk);
            front.push_back(cut);
            back.push_back(cut);
        }
        if (sk >= 0) front.push_back(vk);
        if (sk <= 0) back.push_back(vk);
    }
    Polygon b = p.makePiece(0), f = p.makePiece(0);
    b.vertices = std::move(back);
    f.vertices = std::move(front);
    finishPiece(b, p.plane);
    finishPiece(f, p.plane);
    backPiece.emplace(std::move(b));
    frontPiece.emplace(std::move(f));
    return PolygonSide::Spanning;
}
