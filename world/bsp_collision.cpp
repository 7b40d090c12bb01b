// Collision of the camera sphere with the level, and line of sight between two points.

#include <cmath>

#include "world/bsp_tree.h"

namespace {

BspChild childOnSide(int side) { return side > 0 ? BspChild::Front : BspChild::Back; }

// Along the normal, how far a two-sided polygon pushes a point at distance a on side sx that
// came from side so: back to its previous side, radius plus skin away from the plane.
float twoSidedPush(int so, int sx, float a, float radius) {
    return float(so) * (so == sx ? radius - a + CollisionSkin : a + radius + CollisionSkin);
}

// Along the normal, how far a one-sided polygon pushes a point at distance a on side sx: to
// radius plus skin in front of it.
float oneSidedPush(int sx, float a, float radius) {
    return sx > 0 ? radius - a + CollisionSkin : a + radius + CollisionSkin;
}

}  // namespace

bool BspTree::collide(Vec3& position, const Vec3& previous, float radius) const {
    const Vec3 x = position;
    float push = 0;
    return walk(
        [&](int n) -> BspStep {
            const Polygon& p = polygonOf(n);
            const double dist = p.plane.distanceWide(x);
            const int sx = dist >= 0 ? 1 : -1;
            // By sign alone, 0 counting as front: a previous position inside the plane's
            // thickness still has a side, so a two-sided push is never zero.
            const int so = p.plane.distanceWide(previous) >= 0 ? 1 : -1;
            const float a = float(std::fabs(dist));
            const bool solid = !(p.flags & PolyNonSolid);
            const bool twoSided = p.flags & PolyTwoSided;
            // A one-sided wall blocks only from its front (and always pushes towards it): it
            // holds a camera that was in front of it or has come within reach of its front,
            // and leaves one that stays behind it, which a push to its front would take
            // through it (and from there each further call would push twice as far).
            const bool holdsCrossing = solid && (twoSided || so > 0);
            const bool holdsNear = holdsCrossing || (solid && sx > 0);
            Vec3 crossing;
            if (holdsCrossing && p.intersectSegment(previous, x, crossing)) {
                push = twoSided ? twoSidedPush(so, sx, a, radius) : oneSidedPush(sx, a, radius);
                return {BspChild::None, true, BspChild::None};
            }
            if (a >= radius) {
                // The move may have crossed this plane: then the walls on both sides count.
                if (sx == so) return {childOnSide(so), false, BspChild::None};
                return {childOnSide(so), false, childOnSide(sx)};
            }
            // Within reach of the plane: does the foot of the perpendicular lie on the polygon?
            // The probe runs to x's mirror image, so it crosses the plane whichever side the
            // previous position was on.
            const Vec3 mirror = x - p.plane.normal * (2.0f * float(sx) * a);
            if (holdsNear && p.intersectSegment(x, mirror, crossing)) {
                push = twoSided ? twoSidedPush(so, sx, a, radius) : oneSidedPush(sx, a, radius);
                return {BspChild::None, true, BspChild::None};
            }
            return {BspChild::Front, false, BspChild::Back};
        },
        [&](int n) {
            position = x + polygonOf(n).plane.normal * push;
            return true;
        });
}

bool BspTree::segmentBlocked(const Vec3& from, const Vec3& to, Vec3& hitPoint, int& hitPolygon) const {
    return blockedBy(from, to, PolyNonSolid, hitPoint, hitPolygon);
}

bool BspTree::sightBlocked(const Vec3& from, const Vec3& to) const {
    Vec3 hitPoint;
    int hitPolygon = -1;
    return blockedBy(from, to, PolyNonSolid | PolyInvisible, hitPoint, hitPolygon);
}

bool BspTree::blockedBy(const Vec3& from, const Vec3& to, int passFlags, Vec3& hitPoint, int& hitPolygon) const {
    hitPolygon = -1;
    return walk(
        [&](int n) -> BspStep {
            const Polygon& p = polygonOf(n);
            const int sf = p.plane.side(from), sg = p.plane.side(to);
            const bool solid = !(p.flags & passFlags);
            // The side holding `from` first, so the first solid crossing met is the one reported.
            if (sf == 1 && sg == -1) return {BspChild::Front, solid, BspChild::Back};
            if (sf != 1 && sg == 1) return {BspChild::Back, solid && (p.flags & PolyTwoSided), BspChild::Front};
            return {sf == 1 ? BspChild::Front : BspChild::Back, false, BspChild::None};
        },
        [&](int n) {
            Vec3 crossing;
            if (!polygonOf(n).intersectSegment(from, to, crossing)) return false;
            hitPoint = crossing;
            hitPolygon = node(n).polygon;
            return true;
        });
}
