#pragma once
// Which polygons the render walk draws, and in which order: the pass and side rules and the
// frustum culling, apart from the drawing so that they can be checked without GL.

#include <cstdint>

#include "world/bsp_tree.h"
#include "world/frustum.h"

// Pass 0 draws the opaque polygons, pass 1 the translucent ones; seen from behind, only
// two-sided polygons are drawn at all, and an editor's invisible faces never.
inline bool drawnInPass(int pass, int flags, bool eyeBehind) {
    if (flags & PolyInvisible) return false;
    if (eyeBehind && !(flags & PolyTwoSided)) return false;
    const bool translucent = flags & PolyTranslucent;
    return pass == 0 ? !translucent : pass == 1 && translucent;
}

// Calls draw(nodeIndex) for every polygon of the pass that can be visible in frustum: pass 0
// nearest to eye first, pass 1 farthest first. A child is entered only when the frustum
// reaches its side of the node's plane, and a node's polygon is drawn only when that plane
// cuts the view and the frustum accepts its corners. Adds the nodes entered to nodesEntered.
template <class Draw>
void walkVisible(const BspTree& tree, int pass, const Vec3& eye, const Frustum& frustum, Draw&& draw,
                 uint32_t& nodesEntered) {
    if (pass != 0 && pass != 1) return;
    uint32_t entered = 0;
    tree.walk(
        [&](int n) -> BspStep {
            ++entered;
            const Polygon& p = tree.polygonOf(n);
            const bool eyeBehind = p.plane.side(eye) < 0;
            const int view = frustum.classifyPlane(p.plane.normal.x, p.plane.normal.y, p.plane.normal.z, p.plane.d);
            const BspChild nearSide = eyeBehind ? BspChild::Back : BspChild::Front;
            const BspChild farSide = BspTree::otherChild(nearSide);
            auto reached = [view](BspChild side) {
                const bool seen = side == BspChild::Front ? view >= 0 : view <= 0;
                return seen ? side : BspChild::None;
            };
            const bool drawSelf = view == 0 && drawnInPass(pass, p.flags, eyeBehind) &&
                                  frustum.acceptsPolygon(p.vertices.data(), p.vertexCount());
            if (pass == 0) return {reached(nearSide), drawSelf, reached(farSide)};
            return {reached(farSide), drawSelf, reached(nearSide)};
        },
        [&](int n) {
            draw(n);
            return false;
        });
    nodesEntered += entered;
}
