// The render walk without GL: which polygons each pass draws, from which side, in which order,
// and which subtrees the frustum lets it skip.

#include <gtest/gtest.h>

#include <string>

#include "render/visibility.h"
#include "tests/render/render_test_support.h"
#include "tests/support/generated_levels.h"
#include "tests/world/bsp_test_helpers.h"

namespace {

TEST(BspVisibility, PassAndSideRules) {
    const struct {
        int flags;
        bool front0, behind0, front1, behind1;  // drawn in pass 0 / 1 with the eye in front / behind
    } rules[] = {
        {0, true, false, false, false},
        {PolyTwoSided, true, true, false, false},
        {PolyTranslucent, false, false, true, false},
        {PolyTwoSided | PolyTranslucent, false, false, true, true},
        {PolyUnlit, true, false, false, false},
        {PolyUnlit | PolyTranslucent, false, false, true, false},
        {PolySpecular | PolyNonSolid, true, false, false, false},
        // An editor's invisible faces: in the tree for collision, never drawn.
        {PolyInvisible, false, false, false, false},
        {PolyInvisible | PolyTwoSided, false, false, false, false},
        {PolyInvisible | PolyTwoSided | PolyTranslucent, false, false, false, false},
        {PolyInvisible | PolyUnlit, false, false, false, false},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(r.flags);
        EXPECT_EQ(drawnInPass(0, r.flags, false), r.front0);
        EXPECT_EQ(drawnInPass(0, r.flags, true), r.behind0);
        EXPECT_EQ(drawnInPass(1, r.flags, false), r.front1);
        EXPECT_EQ(drawnInPass(1, r.flags, true), r.behind1);
        EXPECT_FALSE(drawnInPass(2, r.flags, false));
        EXPECT_FALSE(drawnInPass(-1, r.flags, true));
    }
}

// A wall across the view at depth z, 100 wide, with id as its material so that it can be
// recognised after the build; its front faces the camera (facing +1) or away from it (-1).
void addWall(std::vector<Polygon>& out, int id, float z, float facing, int flags, float x = 0) {
    generated_levels::addRect(out, {x - 50, -50, z}, {x + 50, 50, z}, Vec3(0, 0, facing));
    out.back().flags = flags;
    out.back().material = id;
}

std::vector<int> drawnIds(const BspTree& tree, int pass, const Frustum& frustum, uint32_t* entered = nullptr) {
    std::vector<int> ids;
    uint32_t nodes = 0;
    walkVisible(tree, pass, Vec3(0, 0, 0), frustum, [&](int n) { ids.push_back(tree.polygonOf(n).material); },
                nodes);
    if (entered) *entered = nodes;
    return ids;
}

TEST(BspVisibility, EachPassDrawsItsPolygonsInDepthOrder) {
    std::vector<Polygon> walls;
    addWall(walls, 1, -100, 1, 0);                                 // opaque, facing the eye
    addWall(walls, 2, -200, -1, 0);                                // opaque, seen from behind
    addWall(walls, 3, -300, -1, PolyTwoSided);                     // two-sided, seen from behind
    addWall(walls, 4, -150, 1, PolyTranslucent);                   // translucent, facing the eye
    addWall(walls, 5, -250, -1, PolyTranslucent | PolyTwoSided);   // translucent two-sided, behind
    addWall(walls, 6, -350, -1, PolyTranslucent);                  // translucent one-sided, behind
    addWall(walls, 7, -120, 1, 0, 3000);                           // far off to the side
    addWall(walls, 8, 100, -1, PolyTwoSided);                      // behind the camera
    BspTree tree;
    tree.build(std::move(walls), {1});
    const Frustum frustum = render_testing::viewAlongMinusZ(75, 32000);
    EXPECT_EQ(drawnIds(tree, 0, frustum), (std::vector<int>{1, 3}));
    EXPECT_EQ(drawnIds(tree, 1, frustum), (std::vector<int>{5, 4}));
    EXPECT_TRUE(drawnIds(tree, 2, frustum).empty());
}

// Many walls behind a plane the whole view lies in front of: none of their nodes is entered.
TEST(BspVisibility, SubtreesOutsideTheViewAreNotEntered) {
    std::vector<Polygon> walls;
    // The splitter: a two-sided wall at z = 10, just behind the camera, facing the view.
    addWall(walls, 0, 10, 1, PolyTwoSided);
    for (int i = 0; i < 10; ++i) addWall(walls, 10 + i, 50 + 20 * float(i), 1, 0);
    for (int i = 0; i < 10; ++i) addWall(walls, 30 + i, -50 - 20 * float(i), 1, 0);
    BspTree tree;
    tree.build(std::move(walls), {1});
    ASSERT_EQ(tree.nodeCount(), 21);
    const Frustum frustum = render_testing::viewAlongMinusZ(75, 32000);
    uint32_t entered = 0;
    const std::vector<int> drawn = drawnIds(tree, 0, frustum, &entered);
    ASSERT_EQ(drawn.size(), 10u);
    for (size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], 30 + int(i));
    // The splitter is the root (its sides balance); the view lies wholly behind its plane, so
    // only its back subtree, the ten walls in view, is entered.
    EXPECT_EQ(tree.polygonOf(tree.root()).material, 0);
    EXPECT_EQ(entered, 11u);
}

// The render walk over a chain thousands of nodes deep, on a small stack.
TEST(BspVisibility, AChainThousandsDeepNeedsNoDeepStack) {
    constexpr int count = 3000;
    BspTree tree;
    tree.build(bsp_test::coplanarChain(count), {2});
    ASSERT_EQ(tree.buildStats().depth, count);
    // Looking down at the floors from high above their middle, the view taking in all of them.
    const float lookDown[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, -1500, 0.5f, -5000, 1};
    const float projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1.0001f, -1, 0, 0, -2.0001f, 0};
    const Frustum frustum = Frustum::fromMatrices(Mat4::fromColumns(projection), Mat4::fromColumns(lookDown));
    int drawn = 0;
    uint32_t entered = 0;
    bsp_test::onSmallStack([&] {
        walkVisible(tree, 0, Vec3(1500, 5000, 0.5f), frustum, [&](int) { ++drawn; }, entered);
    });
    EXPECT_EQ(drawn, count);
    EXPECT_EQ(entered, uint32_t(count));
}

}  // namespace
