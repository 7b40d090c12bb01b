// Tree construction: the rule's edge cases, the same tree as the plain build, and the
// partition's invariants.

#include <gtest/gtest.h>

#include <pthread.h>

#include <cmath>
#include <functional>

#include "tests/support/generated_levels.h"
#include "tests/support/reference_bsp.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"

namespace {

using bsp_test::floorSquare;
using bsp_test::polygonOf;

BspTree built(std::vector<Polygon> polygons, unsigned threads = 0) {
    BspTree tree;
    tree.build(std::move(polygons), {threads});
    return tree;
}

TEST(BspBuild, EmptyListGivesAnEmptyTree) {
    BspTree tree = built({});
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(tree.root(), -1);
    EXPECT_EQ(tree.nodeCount(), 0);
    int visits = 0;
    tree.walkNearToFar({0, 0, 0}, [&](int) { ++visits; });
    tree.walkFarToNear({0, 0, 0}, [&](int) { ++visits; });
    EXPECT_FALSE(tree.walk([](int) { return BspStep{BspChild::Front, true, BspChild::Back}; }, [](int) { return true; }));
    EXPECT_EQ(visits, 0);
}

TEST(BspBuild, OnePolygonIsOneLeaf) {
    BspTree tree = built({floorSquare(0, 0, 0, 1, 1)});
    ASSERT_EQ(tree.nodeCount(), 1);
    EXPECT_EQ(tree.root(), 0);
    EXPECT_EQ(tree.node(0).front, -1);
    EXPECT_EQ(tree.node(0).back, -1);
    EXPECT_EQ(tree.buildStats().depth, 1);
}

TEST(BspBuild, ParallelFloorsFirstIsRootOtherBySide) {
    // Equal scores: the first in the list becomes the root.
    BspTree low = built({floorSquare(0, 0, 0, 1, 1), floorSquare(5, 0, 0, 1, 1)});
    ASSERT_EQ(low.nodeCount(), 2);
    EXPECT_EQ(low.polygonOf(0).vertices[0].y, 0);
    EXPECT_EQ(low.node(0).front, 1);  // the upper floor lies in front of the lower one's plane
    EXPECT_EQ(low.node(0).back, -1);
    BspTree high = built({floorSquare(5, 0, 0, 1, 1), floorSquare(0, 0, 0, 1, 1)});
    EXPECT_EQ(high.polygonOf(0).vertices[0].y, 5);
    EXPECT_EQ(high.node(0).back, 1);
    EXPECT_EQ(high.node(0).front, -1);
}

TEST(BspBuild, CoplanarGoesFront) {
    // Both would score 1 (one coplanar, balance -1): the first is root, the other in front.
    BspTree tree = built({floorSquare(0, 0, 0, 1, 1), floorSquare(0.02f, 3, 3, 4, 4)});
    ASSERT_EQ(tree.nodeCount(), 2);
    EXPECT_EQ(tree.polygonOf(tree.root()).vertices[0].y, 0);
    EXPECT_EQ(tree.node(0).front, 1);
    EXPECT_EQ(tree.node(0).back, -1);
}

TEST(BspBuild, CandidateWithoutCutsAndBalancedWins) {
    // Candidate 0 (wall x = 0) would cut the wide floor: 3 + |1| = 4. Candidate 1 (the floor at
    // y = 0) has the wall in front and the low floor behind: 0. Candidate 2: balance 2.
    const Polygon wall = polygonOf({{0, 1, -1}, {0, 3, -1}, {0, 3, 1}, {0, 1, 1}});
    const Polygon wide = floorSquare(0, -5, -5, 5, 5);
    const Polygon low = floorSquare(-2, 1, -5, 5, 5);
    BspTree tree = built({wall, wide, low});
    ASSERT_EQ(tree.nodeCount(), 3);
    EXPECT_TRUE(bsp_test::samePolygon(tree.polygonOf(0), wide));
    EXPECT_EQ(tree.buildStats().piecesMade, 0);
    EXPECT_EQ(reference_bsp::chooseSplitter({wall, wide, low}), 1u);
}

TEST(BspBuild, CutPolygonGoesToBothSides) {
    // Each would cut the other (score 3 + |0| both): the wall, first in the list, becomes the
    // root, and the floor across it is cut into a piece on either side.
    const Polygon wall = polygonOf({{0, -1, -1}, {0, 1, -1}, {0, 1, 1}, {0, -1, 1}});
    BspTree tree = built({wall, floorSquare(0, -2, -1, 2, 1)});
    ASSERT_EQ(tree.nodeCount(), 3);
    EXPECT_TRUE(bsp_test::samePolygon(tree.polygonOf(tree.root()), wall));
    EXPECT_EQ(tree.buildStats().piecesMade, 2);
    // Each piece lies on its side of the wall, its two cut corners on the wall's plane.
    for (const BspChild side : {BspChild::Front, BspChild::Back}) {
        const int piece = tree.child(tree.root(), side);
        ASSERT_NE(piece, -1);
        int onPlane = 0;
        for (const Vec3& v : tree.polygonOf(piece).vertices) {
            const int at = wall.plane.side(v);
            EXPECT_NE(at, side == BspChild::Front ? -1 : 1);
            onPlane += at == 0;
        }
        EXPECT_EQ(onPlane, 2);
    }
}

void expectSameAsReference(const std::vector<Polygon>& polygons, unsigned threads) {
    const reference_bsp::Tree expected = reference_bsp::build(polygons);
    const BspTree tree = built(polygons, threads);
    EXPECT_TRUE(bsp_test::sameTree(tree, expected));
}

struct SoupCase {
    int polygons;
    uint32_t seed;
    unsigned threads;
};

class BspSameAsReference : public testing::TestWithParam<SoupCase> {};

TEST_P(BspSameAsReference, RandomConvexSoup) {
    const SoupCase c = GetParam();
    expectSameAsReference(generated_levels::randomConvexSoup(c.polygons, c.seed), c.threads);
}

TEST_P(BspSameAsReference, RoomsLevel) {
    const SoupCase c = GetParam();
    expectSameAsReference(generated_levels::roomsLevel(c.polygons, c.seed), c.threads);
}

// With several threads, lists of 512 and more are scored together and lists below a few
// hundred become subtree jobs.
INSTANTIATE_TEST_SUITE_P(Cases, BspSameAsReference,
                         testing::Values(SoupCase{2, 1, 1}, SoupCase{3, 2, 1}, SoupCase{40, 3, 1},
                                         SoupCase{300, 4, 1}, SoupCase{300, 4, 3}, SoupCase{500, 5, 2},
                                         SoupCase{800, 6, 8}, SoupCase{1200, 7, 2}));

// One plane holding a whole list is built as a chain at once; it must be the chain the rule
// makes, and a crowd that only looks like one (a corner lifted off the shared plane, a polygon
// of another plane among them) must go the long way.
struct CrowdCase {
    const char* name;
    std::vector<Polygon> polygons;
};

std::vector<CrowdCase> crowdCases() {
    std::vector<CrowdCase> cases;
    cases.push_back({"tiles", generated_levels::quadGrid(300)});
    std::vector<Polygon> lifted = generated_levels::quadGrid(300);
    // The plane goes through corners 3, 0 and 1, so lifting corner 2 keeps its bits.
    lifted[150].vertices[2].y += 1;
    cases.push_back({"lifted corner", lifted});
    std::vector<Polygon> withWall = generated_levels::quadGrid(300);
    withWall.push_back(polygonOf({{100, 1, 100}, {100, 30, 100}, {100, 30, 500}, {100, 1, 500}}));
    cases.push_back({"wall on the tiles", withWall});
    std::vector<Polygon> ceiling = generated_levels::quadGrid(200);
    for (int i = 0; i < 100; ++i) ceiling.push_back(floorSquare(50, float(i) * 10, 0, float(i) * 10 + 8, 8));
    cases.push_back({"floor and ceiling", ceiling});
    return cases;
}

TEST(BspSameAsPlainBuild, OnePlaneCrowds) {
    for (const CrowdCase& c : crowdCases())
        for (const unsigned threads : {1u, 3u}) {
            SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
            expectSameAsReference(c.polygons, threads);
        }
}

TEST(BspSameAsPlainBuild, CoplanarCrowds) {
    // Many polygons in few planes, some of them nearly coplanar within the epsilon.
    std::vector<Polygon> polygons;
    for (int i = 0; i < 300; ++i) {
        const float y = float(i % 5) * 0.02f + float(i % 3) * 10;
        const float x = float(i % 17) * 3, z = float(i / 17) * 3;
        polygons.push_back(floorSquare(y, x, z, x + 2.5f, z + 2.5f));
    }
    expectSameAsReference(polygons, 4);
}

// Scores in one list all have the parity of its length, so only a tie can turn on a bound
// that is one too high, and a tie is only decided across planes when a plane's candidates
// score differently: a tile with a corner lifted off the plane its other corners give. Here
// the tie is between the second polygon and the third: the lifted tile (first) and the flat
// one in its plane (third) are scored together before the second, which must still win.
TEST(BspSameAsPlainBuild, TiesAcrossPlanesGoToTheFirstInTheList) {
    Polygon lifted = floorSquare(0, 0, 0, 10, 10);
    lifted.vertices[2].y += 1;
    ASSERT_EQ(lifted.plane.d, floorSquare(0, 20, 0, 30, 10).plane.d);
    const std::vector<Polygon> tie = {lifted, floorSquare(-5, 0, 0, 10, 10), floorSquare(0, 20, 0, 30, 10),
                                      floorSquare(-10, 0, 0, 10, 10)};
    EXPECT_EQ(reference_bsp::chooseSplitter(tie), 1u);
    expectSameAsReference(tie, 1);
    for (const int polygons : {8, 20, 50, 150, 600})
        for (uint32_t seed = 1; seed <= 12; ++seed)
            for (const unsigned threads : {1u, 4u}) {
                if (threads > 1 && polygons < 512) continue;  // only long lists are scored by threads
                SCOPED_TRACE(std::to_string(polygons) + " tiles, seed " + std::to_string(seed) + ", threads " +
                             std::to_string(threads));
                expectSameAsReference(generated_levels::floorsWithLiftedCorners(polygons, seed), threads);
            }
}

// Every polygon of a node's front subtree lies on or in front of its plane, every one of its
// back subtree behind it, within the plane's thickness (and rounding at the cuts).
void expectPartitioned(const BspTree& tree) {
    const double tolerance = PlaneEpsilon + 1e-3;
    for (int n = 0; n < tree.nodeCount(); ++n) {
        const Plane& plane = tree.polygonOf(n).plane;
        for (const BspChild side : {BspChild::Front, BspChild::Back}) {
            const int top = tree.child(n, side);
            if (top < 0) continue;
            std::vector<int> stack{top};
            while (!stack.empty()) {
                const int m = stack.back();
                stack.pop_back();
                for (const Vec3& v : tree.polygonOf(m).vertices) {
                    const double dist = plane.distanceWide(v);
                    if (side == BspChild::Front)
                        ASSERT_GE(dist, -tolerance) << "node " << m << " under the front of node " << n;
                    else
                        ASSERT_LE(dist, tolerance) << "node " << m << " under the back of node " << n;
                }
                for (const int c : {tree.node(m).front, tree.node(m).back})
                    if (c >= 0) stack.push_back(c);
            }
        }
    }
}

TEST(BspInvariants, RandomSoupsArePartitionedAndKeepTheirArea) {
    for (uint32_t seed = 10; seed < 14; ++seed) {
        std::vector<Polygon> polygons = generated_levels::randomConvexSoup(400, seed);
        const double before = bsp_test::totalArea(polygons);
        const BspTree tree = built(std::move(polygons));
        EXPECT_GT(tree.buildStats().piecesMade, 0);
        expectPartitioned(tree);
        EXPECT_NEAR(bsp_test::totalArea(tree.polygons()), before, before * 1e-4) << "seed " << seed;
    }
}

// Above exactChoiceUpTo a list chooses among a few candidates: the tree differs from the
// rule's but must be as sound, and the same for any thread count.
struct BoundedCase {
    const char* name;
    std::vector<Polygon> polygons;
    double areaTolerance;
};

std::vector<Polygon> storeys() {
    std::vector<Polygon> polygons;
    for (const float y : {0.0f, 50.0f, 100.0f})
        for (int i = 0; i < 200; ++i)
            polygons.push_back(floorSquare(y, float(i % 20) * 10, float(i / 20) * 10, float(i % 20) * 10 + 10,
                                           float(i / 20) * 10 + 10));
    return polygons;
}

TEST(BspInvariants, BoundedChoiceGivesAPartitionedTreeThatKeepsTheArea) {
    // The storeys: a bounded choice puts a whole floor in a chain at once.
    const BoundedCase cases[] = {{"soup", generated_levels::randomConvexSoup(600, 21), 1e-4},
                                 {"triangles", generated_levels::randomTriangles(1500, 22), 1e-4},
                                 {"rooms", generated_levels::roomsLevel(2000, 23), 1e-5},
                                 {"storeys", storeys(), 1e-6}};
    for (const BoundedCase& c : cases) {
        SCOPED_TRACE(c.name);
        const double before = bsp_test::totalArea(c.polygons);
        BspBuildOptions options;
        options.threads = 1;
        options.exactChoiceUpTo = 100;
        options.boundedCandidates = 16;
        BspTree tree;
        ASSERT_TRUE(tree.build(c.polygons, options));
        EXPECT_GT(tree.buildStats().boundedChoices, 0);
        expectPartitioned(tree);
        EXPECT_NEAR(bsp_test::totalArea(tree.polygons()), before, before * c.areaTolerance);
        options.threads = 4;
        BspTree threaded;
        threaded.build(c.polygons, options);
        EXPECT_TRUE(bsp_test::sameTrees(threaded, tree));
        EXPECT_EQ(threaded.buildStats().boundedChoices, tree.buildStats().boundedChoices);
    }
}

TEST(BspBuild, BoundedChoiceKeepsARoomsLevelAboutAsShallowAsTheRule) {
    // The floors of many rooms share a plane; chained whole under a bounded choice, they would
    // stack far deeper than the rule, which lets the walls spread them over the subtrees.
    const std::vector<Polygon> polygons = generated_levels::roomsLevel(2000, 25);
    BspTree exact, bounded;
    exact.build(polygons, {1});
    BspBuildOptions options;
    options.threads = 1;
    options.exactChoiceUpTo = 100;
    options.boundedCandidates = 16;
    bounded.build(polygons, options);
    EXPECT_LE(bounded.buildStats().depth, exact.buildStats().depth * 3 / 2)
        << "the rule's tree is " << exact.buildStats().depth << " deep";
}

TEST(BspBuild, ListsUpToTheLimitFollowTheRule) {
    const std::vector<Polygon> polygons = generated_levels::randomConvexSoup(300, 24);
    const reference_bsp::Tree expected = reference_bsp::build(polygons);
    BspBuildOptions options;
    options.threads = 1;
    options.exactChoiceUpTo = 300;
    options.boundedCandidates = 8;
    BspTree atLimit;
    atLimit.build(polygons, options);
    EXPECT_EQ(atLimit.buildStats().boundedChoices, 0);
    EXPECT_TRUE(bsp_test::sameTree(atLimit, expected));
    // One polygon over: the root is chosen among 8.
    options.exactChoiceUpTo = 299;
    BspTree over;
    over.build(polygons, options);
    EXPECT_GE(over.buildStats().boundedChoices, 1);
    // As many candidates as polygons is the rule again.
    options.boundedCandidates = 300;
    BspTree allCandidates;
    allCandidates.build(polygons, options);
    EXPECT_EQ(allCandidates.buildStats().boundedChoices, 0);
    EXPECT_TRUE(bsp_test::sameTree(allCandidates, expected));
}

TEST(BspInvariants, RoomsLevelIsPartitionedAndKeepsItsArea) {
    std::vector<Polygon> polygons = generated_levels::roomsLevel(1500, 7);
    const double before = bsp_test::totalArea(polygons);
    const BspTree tree = built(std::move(polygons));
    expectPartitioned(tree);
    EXPECT_NEAR(bsp_test::totalArea(tree.polygons()), before, before * 1e-5);
}

TEST(BspBuild, ListLikeTreeNeedsNoDeepStack) {
    // Coplanar polygons all go to the front: a chain as deep as the list is long.
    constexpr int count = 3000;
    std::vector<Polygon> polygons;
    for (int i = 0; i < count; ++i) polygons.push_back(floorSquare(0, float(i), 0, float(i) + 0.5f, 1));
    int depth = 0, nearToFar = 0, farToNear = 0, stopped = 0;
    bsp_test::onSmallStack([&] {
        BspTree tree;
        tree.build(std::move(polygons), {2});
        depth = tree.buildStats().depth;
        tree.walkNearToFar({0, 5, 0}, [&](int) { ++nearToFar; });
        tree.walkFarToNear({0, -5, 0}, [&](int) { ++farToNear; });
        tree.walk([](int) { return BspStep{BspChild::Front, true, BspChild::Back}; },
                  [&](int) { return ++stopped == count; });
        tree.destroy();
    });
    EXPECT_EQ(depth, count);
    EXPECT_EQ(nearToFar, count);
    EXPECT_EQ(farToNear, count);
    EXPECT_EQ(stopped, count);
}

}  // namespace
