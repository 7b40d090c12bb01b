/*
 * Turns the zones' ambient light into additive quads, gathered by colour map. batches() walks the
 * polygons the view sees, finds or adds the batch of each one's colour map, and lets
 * appendFanAsQuads() cut the corners into quads. Nothing is drawn here.
 */
#include "render/ambient_pass.h"

#include <algorithm>

#include "render/material_textures.h"
#include "render/view.h"
#include "render/visibility.h"

void appendFanAsQuads(std::span<const QuadCorner> fan, const std::array<float, 3>& colour,
                      std::vector<QuadBatch::Quad>& quads) {
    // Five corners give (0, 1, 2, 3) and then (0, 3, 4, 4), where last is held at 4. Writing i + 1
    // < size() rather than subtracting from the size keeps an empty fan from wrapping round.
    for (size_t i = 1; i + 1 < fan.size(); i += 2) {
        const size_t last = std::min(i + 2, fan.size() - 1);
        quads.push_back({{fan[0], fan[i], fan[i + 1], fan[last]}, colour});
    }
}

std::vector<QuadBatch> AmbientPass::batches(const View& view, const MaterialTextures& materials) const {
    std::vector<QuadBatch> batches;
    if (ambients_.empty()) return batches;
    std::vector<QuadCorner> fan;
    // The walk needs a counter, but this one is dropped, so these nodes stay out of the frame's
    // counters.
    uint32_t nodes = 0;
    walkVisible(
        tree_, 0, view.eye, view.frustum,
        [&](int n) {
            const Polygon& p = tree_.polygonOf(n);
            const Vec3& ambient = ambients_[size_t(tree_.node(n).polygon)];
            if ((p.flags & PolyUnlit) || ambient == Vec3()) return;
            const int colourMap = materials.of(p.material).colourMap;
            auto batch = std::find_if(batches.begin(), batches.end(),
                                      [colourMap](const QuadBatch& b) { return b.texture == colourMap; });
            if (batch == batches.end()) {
                QuadBatch added;
                added.texture = colourMap;
                added.source = added.destination = GL_ONE;
                added.projection = view.projection;
                added.modelview = view.view;
                // Inserting can move the batches, so the iterator is taken afresh from insert().
                batch = batches.insert(batches.end(), std::move(added));
            }
            fan.clear();
            for (const Vec3& v : p.vertices) fan.push_back({v.x, v.y, v.z, p.texS(v), p.texT(v)});
            // Added to what the lights gave: the colour pass's 2 x colour map, times the ambient.
            appendFanAsQuads(fan,
                             {std::min(2 * ambient.x, 1.0f), std::min(2 * ambient.y, 1.0f),
                              std::min(2 * ambient.z, 1.0f)},
                             batch->quads);
        },
        nodes);
    return batches;
}
