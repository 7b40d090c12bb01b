/*
 * Sorts the visible polygons of a frame into batches that can share one program, one set of
 * textures and one list of lights. The walk over the tree finds or adds the batch of each polygon
 * and notes the polygon in that batch's member list; a second loop then lays the lists end to end
 * in the plan. Batches keep the order in which the walk first met them.
 */
#include "render/glsl_frame_plan.h"

#include "render/visibility.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/polygon.h"

GlslFormula GlslFormulaChoice::of(const Polygon& polygon) const {
    if (full) return GlslFormula::Full;
    return specular && (polygon.flags & PolySpecular) ? GlslFormula::Specular : GlslFormula::Dot3;
}

void GlslFramePlanner::plan(const BspTree& tree, const Vec3& eye, const Frustum& frustum,
                            std::span<const Light> lights, const GlslFormulaChoice& choice, GlslFramePlan& plan) {
    plan.polygons.clear();
    plan.batches.clear();
    plan.nodesVisited = 0;
    plan.lightInteractions = 0;
    batchOf_.clear();
    // The lists are emptied but not removed, so that their storage serves the next frame.
    for (std::vector<uint32_t>& members : members_) members.clear();

    walkVisible(
        tree, 0, eye, frustum,
        [&](int n) {
            const int index = tree.node(n).polygon;
            const Polygon& polygon = tree.polygons()[size_t(index)];
            lit_.clear();
            GlslBatch batch;
            if (polygon.flags & PolyUnlit) {
                batch.kind = GlslBatchKind::Unlit;
                batch.diffuseTexture = polygon.diffuseTexture;
            } else {
                for (size_t i = 0; i < lights.size(); ++i)
                    if (polygon.isLitBy(lights[i])) lit_.push_back(int(i));
                // A polygon that no light reaches keeps the kind and textures a new GlslBatch
                // starts with.
                if (!lit_.empty()) {
                    batch.kind = GlslBatchKind::Lit;
                    batch.formula = choice.of(polygon);
                    batch.diffuseTexture = polygon.diffuseTexture;
                    batch.bumpTexture = polygon.bumpTexture;
                    plan.lightInteractions += uint32_t(lit_.size());
                }
            }
            // Lights are gathered in ascending order, so equal sets give equal keys: polygons lit
            // by 0 and 2 can share a batch, one lit by 0 alone cannot join them.
            Key key{int(batch.kind), int(batch.formula), batch.diffuseTexture, batch.bumpTexture, lit_};
            auto [at, added] = batchOf_.try_emplace(std::move(key), plan.batches.size());
            if (added) {
                batch.lights = lit_;
                plan.batches.push_back(std::move(batch));
                if (members_.size() < plan.batches.size()) members_.emplace_back();
            }
            members_[at->second].push_back(uint32_t(index));
        },
        plan.nodesVisited);

    for (size_t b = 0; b < plan.batches.size(); ++b) {
        GlslBatch& batch = plan.batches[b];
        // Batches of 3 and 2 polygons get first 0 and 3.
        batch.first = uint32_t(plan.polygons.size());
        batch.count = uint32_t(members_[b].size());
        plan.polygons.insert(plan.polygons.end(), members_[b].begin(), members_[b].end());
    }
}
