#pragma once
// A zone's ambient light on an editor's map: after the opaque world, every visible lit
// surface whose zone sets one gets 2 x colour map x ambient added, as if the ambient had been
// one more light of its own colour reaching every point of it from straight in front. Unlit
// surfaces (full-bright already), translucent and invisible ones get none. What to add is
// data, a batch per colour map, drawn as the path draws its quads (quad_batch.h), so that the
// GLSL paths need no fixed-function stage for it. The adds saturate and are never negative,
// so their order does not matter.

#include <array>
#include <span>
#include <vector>

#include "base/vector_math.h"
#include "render/quad_batch.h"

class BspTree;
class MaterialTextures;
struct View;

class AmbientPass {
public:
    // ambients: one per polygon of tree (world/zone_ambient.h); empty draws nothing.
    AmbientPass(const BspTree& tree, std::vector<Vec3> ambients) : tree_(tree), ambients_(std::move(ambients)) {}
    bool empty() const { return ambients_.empty(); }
    // The additive batches of the surfaces the view sees, in the order they are first met.
    // Drawn with the opaque pass's depth buffer and depth test, and its depth writes off.
    std::vector<QuadBatch> batches(const View& view, const MaterialTextures& materials) const;

private:
    const BspTree& tree_;
    std::vector<Vec3> ambients_;
};

// A convex polygon's corners as quads covering it: (v0, v1, v2, v3), (v0, v3, v4, v5), ...,
// a triangle left over as a quad with its last corner twice. Nothing for fewer than three.
void appendFanAsQuads(std::span<const QuadCorner> fan, const std::array<float, 3>& colour,
                      std::vector<QuadBatch::Quad>& quads);
