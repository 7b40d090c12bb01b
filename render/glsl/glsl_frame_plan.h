#pragma once
// What the GLSL paths draw of one frame's opaque pass: the visible polygons, each with the
// lights that reach it (the lit world's own range and reach tests, in list order), gathered
// into batches of polygons that share a draw's state: what the polygon is (lit, unlit, or
// reached by no light), its formula, its material (which gives its textures) and its lights. Pure, so that the grouping
// can be checked against the per-polygon light tests without GL.

#include <cstdint>
#include <map>
#include <span>
#include <tuple>
#include <vector>

#include "base/vector_math.h"
#include "render/glsl/glsl_programs.h"

class BspTree;
struct Frustum;
struct Light;
struct Polygon;

enum class GlslBatchKind { Lit, Unlit, Black };

struct GlslBatch {
    GlslBatchKind kind = GlslBatchKind::Black;
    GlslFormula formula = GlslFormula::Dot3;  // Lit only
    int material = -1;                        // Lit and Unlit
    std::vector<int> lights;                  // Lit: indices into the light list, in list order
    // Lit with the full formula: two-sided polygons (the shadow lookup biases them for their
    // slope) apart from the others.
    bool twoSided = false;
    // The batch's polygons: GlslFramePlan::polygons[first, first + count), nearest first.
    uint32_t first = 0, count = 0;
};

// Which formula the lit polygons take: the faithful path's (dot3, or the specular program's
// for the materials that ask for it when the combiner paths have that program), or the full one.
struct GlslFormulaChoice {
    bool full = false;
    bool specular = false;
    GlslFormula of(const Polygon& polygon) const;
};

struct GlslFramePlan {
    std::vector<uint32_t> polygons;  // indices into tree.polygons(), batch after batch
    // In the order of their nearest polygon, so that the near polygons are drawn first
    // and hide what lies behind them from the fragment work.
    std::vector<GlslBatch> batches;
    uint32_t nodesVisited = 0;
    uint32_t lightInteractions = 0;  // lights summed over the lit polygons
};

// Plans the opaque pass of one tree: the polygons walkVisible gives pass 0, near to far.
class GlslFramePlanner {
public:
    // The bounds of the tree's polygons are taken here, once: a planner plans its tree.
    explicit GlslFramePlanner(const BspTree& tree);
    void plan(const Vec3& eye, const Frustum& frustum, std::span<const Light> lights, const GlslFormulaChoice& choice,
              GlslFramePlan& plan);
    size_t polygonCount() const { return centre_.size(); }

private:
    // Whether light can reach polygon at all: a bound around the polygon that the light tests
    // can never pass outside of, so that the exact tests run only near it.
    bool mayReach(uint32_t polygon, const Light& light) const;

    using Key = std::tuple<int, int, int, bool, std::vector<int>>;  // kind, formula, material, two-sided, lights
    const BspTree& tree_;
    std::map<Key, size_t> batchOf_;
    std::vector<std::vector<uint32_t>> members_;  // per batch, kept between frames for their storage
    std::vector<int> lit_;
    // Per polygon of the tree, its corners' centre and their farthest distance from it.
    std::vector<Vec3> centre_;
    std::vector<float> reach_;
};
