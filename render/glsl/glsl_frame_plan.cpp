#include "render/glsl/glsl_frame_plan.h"

#include <algorithm>

#include "render/visibility.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/polygon.h"

GlslFormula GlslFormulaChoice::of(const Polygon& polygon) const {
    if (full) return GlslFormula::Full;
    return specular && (polygon.flags & PolySpecular) ? GlslFormula::Specular : GlslFormula::Dot3;
}

// The light tests pass only for a light centre within radius of the polygon's plane and within
// radius of an edge measured across the edge in the plane (so within radius x sqrt(2) of the
// edge in space), within radius of a corner, or right over the inside: never beyond
// (corners' reach + 1.5 radius) of the corners' centre. Doubles and the margin keep float
// rounding on the safe side.
bool GlslFramePlanner::mayReach(uint32_t polygon, const Light& light) const {
    const double bound = double(reach_[polygon]) + 1.5 * double(light.radius) + 1e-3;
    const Vec3 d = light.position - centre_[polygon];
    return !(dotWide(d, d) > bound * bound);
}

GlslFramePlanner::GlslFramePlanner(const BspTree& tree) : tree_(tree) {
    for (const Polygon& p : tree.polygons()) {
        Vec3 sum;
        for (const Vec3& v : p.vertices) sum = sum + v;
        const Vec3 centre = p.vertices.empty() ? Vec3() : sum * (1.0f / float(p.vertexCount()));
        float reach = 0;
        for (const Vec3& v : p.vertices) reach = std::max(reach, distance(v, centre));
        centre_.push_back(centre);
        reach_.push_back(reach);
    }
}

void GlslFramePlanner::plan(const Vec3& eye, const Frustum& frustum, std::span<const Light> lights,
                            const GlslFormulaChoice& choice, GlslFramePlan& plan) {
    const BspTree& tree = tree_;
    plan.polygons.clear();
    plan.batches.clear();
    plan.nodesVisited = 0;
    plan.lightInteractions = 0;
    batchOf_.clear();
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
                batch.material = polygon.material;
            } else {
                for (size_t i = 0; i < lights.size(); ++i)
                    if (mayReach(uint32_t(index), lights[i]) && polygon.isLitBy(lights[i])) lit_.push_back(int(i));
                if (!lit_.empty()) {
                    batch.kind = GlslBatchKind::Lit;
                    batch.formula = choice.of(polygon);
                    batch.material = polygon.material;
                    batch.twoSided = choice.full && (polygon.flags & PolyTwoSided);
                    plan.lightInteractions += uint32_t(lit_.size());
                }
            }
            Key key{int(batch.kind), int(batch.formula), batch.material, batch.twoSided, lit_};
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
        batch.first = uint32_t(plan.polygons.size());
        batch.count = uint32_t(members_[b].size());
        plan.polygons.insert(plan.polygons.end(), members_[b].begin(), members_[b].end());
    }
}
