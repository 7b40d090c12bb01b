// Walking the tree: eye-ordered visits and the general walk with early stop.

#include <gtest/gtest.h>

#include <functional>
#include <random>

#include "tests/support/generated_levels.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"

namespace {

using bsp_test::floorSquare;

// Floors at 0, 10 and 20: the middle one has one on each side and becomes the root, the low
// one its back child (node 1), the high one its front child (node 2).
BspTree threeFloors() {
    BspTree tree;
    tree.build({floorSquare(0, 0, 0, 1, 1), floorSquare(10, 0, 0, 1, 1), floorSquare(20, 0, 0, 1, 1)});
    return tree;
}

std::vector<int> nearToFar(const BspTree& tree, const Vec3& eye) {
    std::vector<int> order;
    tree.walkNearToFar(eye, [&](int n) { order.push_back(n); });
    return order;
}

std::vector<int> farToNear(const BspTree& tree, const Vec3& eye) {
    std::vector<int> order;
    tree.walkFarToNear(eye, [&](int n) { order.push_back(n); });
    return order;
}

TEST(BspWalk, ThreeFloorsInEyeOrder) {
    const BspTree tree = threeFloors();
    ASSERT_EQ(tree.nodeCount(), 3);
    EXPECT_EQ(tree.polygonOf(tree.root()).vertices[0].y, 10);
    EXPECT_EQ(tree.node(0).back, 1);
    EXPECT_EQ(tree.node(0).front, 2);
    EXPECT_EQ(nearToFar(tree, {0, 30, 0}), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(farToNear(tree, {0, 30, 0}), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(nearToFar(tree, {0, 5, 0}), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(nearToFar(tree, {0, -5, 0}), (std::vector<int>{1, 0, 2}));
    // An eye inside a plane's thickness counts as in front of it.
    EXPECT_EQ(nearToFar(tree, {0, 10.02f, 0}), (std::vector<int>{2, 0, 1}));
    EXPECT_EQ(tree.nearChild(0, {0, 9.98f, 0}), BspChild::Front);
    EXPECT_EQ(tree.nearChild(0, {0, 9.96f, 0}), BspChild::Back);
}

// The recursive definition, to compare the explicit-stack walk with.
void recursiveNearToFar(const BspTree& tree, int n, const Vec3& eye, std::vector<int>& out) {
    if (n < 0) return;
    const bool behind = tree.polygonOf(n).plane.side(eye) < 0;
    recursiveNearToFar(tree, behind ? tree.node(n).back : tree.node(n).front, eye, out);
    out.push_back(n);
    recursiveNearToFar(tree, behind ? tree.node(n).front : tree.node(n).back, eye, out);
}

TEST(BspWalk, MatchesTheRecursiveOrderOnARandomTree) {
    BspTree tree;
    tree.build(generated_levels::randomConvexSoup(200, 5));
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> u(-20, 120);
    for (int i = 0; i < 20; ++i) {
        const Vec3 eye(u(rng), u(rng), u(rng));
        std::vector<int> expected;
        recursiveNearToFar(tree, tree.root(), eye, expected);
        ASSERT_EQ(nearToFar(tree, eye), expected);
        std::vector<int> reversed(expected.rbegin(), expected.rend());
        ASSERT_EQ(farToNear(tree, eye), reversed);
    }
}

TEST(BspWalk, PlanChoosesChildrenAndVisitStops) {
    const BspTree tree = threeFloors();
    // Only the front side of each node, the node first: root then the high floor.
    std::vector<int> seen;
    EXPECT_FALSE(tree.walk([](int) { return BspStep{BspChild::None, true, BspChild::Front}; },
                           [&](int n) { seen.push_back(n); return false; }));
    EXPECT_EQ(seen, (std::vector<int>{0, 2}));
    // Back, then front, and no visit of the node itself: the leaves only see their plans.
    std::vector<int> planned;
    tree.walk([&](int n) { planned.push_back(n); return BspStep{BspChild::Back, false, BspChild::Front}; },
              [](int) { return false; });
    EXPECT_EQ(planned, (std::vector<int>{0, 1, 2}));
    // A visit that returns true ends the walk at once.
    seen.clear();
    EXPECT_TRUE(tree.walk([](int) { return BspStep{BspChild::Back, true, BspChild::Front}; },
                          [&](int n) { seen.push_back(n); return n == 0; }));
    EXPECT_EQ(seen, (std::vector<int>{1, 0}));
}

}  // namespace
