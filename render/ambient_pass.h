#pragma once
// A zone's ambient light on an editor's map: after the opaque world, every visible lit
// surface whose zone sets one gets 2 x colour map x ambient added, as if the ambient had been
// one more light of its own colour reaching every point of it from straight in front. Unlit
// surfaces (full-bright already), translucent and invisible ones get none.

#include <vector>

#include "base/vector_math.h"

class BspTree;
class MaterialTextures;
class Renderer;
struct FrameCounters;
struct View;

class AmbientPass {
public:
    // ambients: one per polygon of tree (world/zone_ambient.h); empty draws nothing.
    AmbientPass(const BspTree& tree, std::vector<Vec3> ambients) : tree_(tree), ambients_(std::move(ambients)) {}
    bool empty() const { return ambients_.empty(); }
    // With the opaque pass's depth buffer and depth test; leaves the depth writes on and the
    // requests reset.
    void draw(const View& view, const MaterialTextures& materials, Renderer& renderer, FrameCounters& counters) const;

private:
    const BspTree& tree_;
    std::vector<Vec3> ambients_;
};
