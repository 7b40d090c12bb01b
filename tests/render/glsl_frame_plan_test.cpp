// The GLSL paths' frame plan without GL: the same polygons as the per-polygon walk, each with
// exactly the lights the per-polygon light tests give it, in list order, and batches that
// share what a draw shares.

#include "render/glsl/glsl_frame_plan.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "render/visibility.h"
#include "tests/render/render_test_support.h"
#include "tests/support/generated_levels.h"
#include "world/bsp_tree.h"
#include "world/frustum.h"
#include "world/light.h"

namespace {

using render_testing::lightAt;

// A 90-degree view from the origin along -z, as far as 10000.
const Frustum AlongMinusZ = render_testing::viewAlongMinusZ(90, 10000);

// What the per-polygon path draws: pass 0's polygons near to far, each with the lights whose
// tests it passes, in list order.
std::vector<std::pair<uint32_t, std::vector<int>>> perPolygon(const BspTree& tree, const Frustum& frustum,
                                                              const std::vector<Light>& lights) {
    std::vector<std::pair<uint32_t, std::vector<int>>> drawn;
    uint32_t nodes = 0;
    walkVisible(
        tree, 0, {0, 0, 0}, frustum,
        [&](int n) {
            const Polygon& p = tree.polygonOf(n);
            std::vector<int> lit;
            if (!(p.flags & PolyUnlit))
                for (size_t i = 0; i < lights.size(); ++i)
                    if (p.isLitBy(lights[i])) lit.push_back(int(i));
            drawn.emplace_back(uint32_t(tree.node(n).polygon), lit);
        },
        nodes);
    return drawn;
}

// The plan against the per-polygon walk: the same polygons, each once, with its own lights;
// a batch's polygons share its kind, material and lights, and the batches come in the order
// of their nearest polygon.
void expectPlanFollowsThePolygons(const BspTree& tree, const Frustum& frustum, const std::vector<Light>& lights,
                                  const GlslFormulaChoice& choice) {
    GlslFramePlanner planner(tree);
    GlslFramePlan plan;
    planner.plan({0, 0, 0}, frustum, lights, choice, plan);
    const auto expected = perPolygon(tree, frustum, lights);
    ASSERT_EQ(plan.polygons.size(), expected.size());
    std::map<uint32_t, const GlslBatch*> batchOf;
    uint32_t covered = 0, interactions = 0;
    for (const GlslBatch& batch : plan.batches) {
        ASSERT_EQ(batch.first, covered);
        ASSERT_GT(batch.count, 0u);
        for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) {
            EXPECT_TRUE(batchOf.emplace(plan.polygons[i], &batch).second) << "polygon " << plan.polygons[i] << " twice";
        }
        covered += batch.count;
    }
    EXPECT_EQ(covered, plan.polygons.size());
    size_t lastBatch = 0;
    std::set<const GlslBatch*> seen;
    for (const auto& [polygon, lit] : expected) {
        SCOPED_TRACE(polygon);
        ASSERT_TRUE(batchOf.count(polygon));
        const GlslBatch& batch = *batchOf[polygon];
        const Polygon& p = tree.polygons()[polygon];
        const GlslBatchKind kind = (p.flags & PolyUnlit) ? GlslBatchKind::Unlit
                                   : lit.empty()         ? GlslBatchKind::Black
                                                         : GlslBatchKind::Lit;
        EXPECT_EQ(batch.kind, kind);
        if (kind != GlslBatchKind::Black) {
            EXPECT_EQ(batch.material, p.material);
        }
        if (kind == GlslBatchKind::Lit) {
            EXPECT_EQ(batch.lights, lit);
            EXPECT_EQ(batch.formula, choice.of(p));
        }
        interactions += kind == GlslBatchKind::Lit ? uint32_t(lit.size()) : 0;
        // A batch first met later than another comes after it.
        if (seen.insert(&batch).second) {
            const size_t index = size_t(&batch - plan.batches.data());
            EXPECT_GE(index, lastBatch);
            lastBatch = index;
        }
    }
    EXPECT_EQ(plan.lightInteractions, interactions);
}

// Walls facing the camera at several depths and sideways offsets, two materials, one unlit;
// lights placed where each part of the tests decides: over the inside, near an edge (across it
// and above the plane, as far as the tests reach, which is radius x sqrt(2) from the edge in
// space), near a corner, just behind a wall, beyond every one, and a light switched off.
TEST(GlslFramePlan, EachPolygonGetsTheLightsItsTestsGiveInListOrder) {
    std::vector<Polygon> walls;
    for (int i = 0; i < 6; ++i) {
        generated_levels::addRect(walls, {float(i * 120 - 300), -50, float(-200 - 40 * i)},
                                  {float(i * 120 - 200), 50, float(-200 - 40 * i)}, Vec3(0, 0, 1));
        walls.back().material = i % 2;
        walls.back().flags = (i % 2 ? PolySpecular : 0) | (i == 5 ? PolyUnlit : 0);
    }
    BspTree tree;
    tree.build(walls);
    // Wall 0 spans x -300 to -200 at z -200.
    const float r = 60;
    const std::vector<Light> lights = {
        lightAt({-250, 0, -150}, r),                              // over wall 0's inside
        lightAt({-200 + 0.99f * r, 0, -200 + 0.99f * r}, r),      // off wall 0's edge and above it
        lightAt({-200 + 0.6f * r, 50 + 0.6f * r, -200 + 0.2f * r}, r),     // near its corner
        lightAt({-130, 0, -240 - 0.09f * r}, r),                   // just behind wall 1
        lightAt({-250, 0, -200 + 1.01f * r}, r),                   // out of range in front
        lightAt({0, 0, -280}, 0),                                  // switched off
        lightAt({-60, 0, -250}, 200),                              // reaching several walls
    };
    for (const GlslFormulaChoice& choice : {GlslFormulaChoice{false, true}, GlslFormulaChoice{false, false},
                                            GlslFormulaChoice{true, false}}) {
        SCOPED_TRACE(choice.full ? "full" : choice.specular ? "faithful, specular" : "faithful, dot3");
        expectPlanFollowsThePolygons(tree, AlongMinusZ, lights, choice);
    }
    // The cases do what they are here for.
    const Polygon& wall0 = walls[0];
    EXPECT_TRUE(wall0.isLitBy(lights[0]));
    EXPECT_TRUE(wall0.isLitBy(lights[1]));
    EXPECT_TRUE(wall0.isLitBy(lights[2]));
    EXPECT_TRUE(walls[1].isLitBy(lights[3]));
    EXPECT_FALSE(wall0.isLitBy(lights[4]));
}

// The full formula keeps two-sided polygons in batches of their own, which its shadow lookup
// biases for their slope; the faithful formulas have no use for it.
TEST(GlslFramePlan, TheFullFormulaBatchesTwoSidedPolygonsApart) {
    std::vector<Polygon> walls;
    for (int i = 0; i < 4; ++i) {
        generated_levels::addRect(walls, {float(i * 60 - 120), -50, -200}, {float(i * 60 - 70), 50, -200},
                                  Vec3(0, 0, 1));
        walls.back().material = 0;
        walls.back().flags = i % 2 ? PolyTwoSided : 0;
    }
    BspTree tree;
    tree.build(walls);
    const std::vector<Light> lights = {lightAt({0, 0, -150}, 400)};
    for (const bool full : {false, true}) {
        GlslFramePlanner planner(tree);
        GlslFramePlan plan;
        planner.plan({0, 0, 0}, AlongMinusZ, lights, {full, false}, plan);
        ASSERT_EQ(plan.polygons.size(), 4u);
        ASSERT_EQ(plan.batches.size(), full ? 2u : 1u);
        for (const GlslBatch& batch : plan.batches)
            for (uint32_t i = batch.first; i < batch.first + batch.count; ++i)
                EXPECT_EQ(batch.twoSided, full && (tree.polygons()[plan.polygons[i]].flags & PolyTwoSided) != 0);
    }
}

// Random polygons and lights all round them: whatever the grouping, nothing is lost or added.
TEST(GlslFramePlan, RandomPolygonsAndLightsKeepTheirLightLists) {
    std::vector<Polygon> soup = generated_levels::randomConvexSoup(300, 7, 400);
    for (Polygon& p : soup)
        for (Vec3& v : p.vertices) v.z -= 500;  // in front of the camera
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> material(0, 3);
    for (Polygon& p : soup) {
        p.computePlane();
        const int m = material(rng);
        p.material = m;
        p.flags |= m == 3 ? PolyUnlit : m == 1 ? PolySpecular : 0;
    }
    BspTree tree;
    tree.build(soup);
    std::uniform_real_distribution<float> at(-450, 450), radius(10, 250);
    std::vector<Light> lights;
    for (int i = 0; i < 37; ++i) lights.push_back(lightAt({at(rng), at(rng), at(rng) - 500}, radius(rng)));
    expectPlanFollowsThePolygons(tree, AlongMinusZ, lights, GlslFormulaChoice{false, true});
}

}  // namespace
