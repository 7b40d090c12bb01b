// What bounds a tree build: its budget of pieces, memory that runs out, threads that cannot
// start. Each ends in a result, never in an abort, and leaves the process able to go on.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "tests/support/address_space_limit.h"
#include "tests/support/generated_levels.h"
#include "tests/support/reference_bsp.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"
#include "world/bsp_worker_pool.h"

namespace {

BspBuildOptions withThreads(unsigned threads, PolygonBudget* budget = nullptr) {
    BspBuildOptions options;
    options.threads = threads;
    options.budget = budget;
    return options;
}

class BspBudgetByThreads : public testing::TestWithParam<unsigned> {};

// 1,000 large triangles crossing one another, 216 KB as a level: millions of pieces without a
// bound, refused past a million.
TEST_P(BspBudgetByThreads, CrossingTrianglesAreTooComplex) {
    BspTree tree;
    tree.build({bsp_test::floorSquare(0, 0, 0, 1, 1)});
    const BspBuildResult result = tree.build(generated_levels::crossingTriangles(1000, 3), withThreads(GetParam()));
    EXPECT_EQ(result.status, BspBuildStatus::TooComplex);
    EXPECT_FALSE(result);
    EXPECT_EQ(result.polygonBudget, 1000000u);
    EXPECT_GT(result.polygonsMade, 1000000u);
    // The build stops soon after the budget: one list's cuts past it at most.
    EXPECT_LT(result.polygonsMade, 1000000u + 2 * 1000 * 64);
    EXPECT_TRUE(tree.empty());
    EXPECT_TRUE(tree.polygons().empty());
    EXPECT_EQ(describeBspBuildFailure(result),
              "the level is too complex: " + std::to_string(result.polygonsMade) +
                  " polygons made from it, past the budget of 1000000 for a level of 1000 (64 a polygon, at least "
                  "1000000)");
}

// A budget of exactly the pieces the rule makes is enough, and one less is not.
TEST_P(BspBudgetByThreads, ABudgetOfExactlyThePiecesNeededIsEnough) {
    const std::vector<Polygon> polygons = generated_levels::randomConvexSoup(600, 41);
    const reference_bsp::Tree expected = reference_bsp::build(polygons);
    ASSERT_GT(expected.piecesMade, 100);
    PolygonBudget enough(uint64_t(expected.piecesMade));
    BspTree tree;
    const BspBuildResult built = tree.build(polygons, withThreads(GetParam(), &enough));
    EXPECT_EQ(built.status, BspBuildStatus::Built);
    EXPECT_TRUE(bsp_test::sameTree(tree, expected));
    EXPECT_EQ(enough.made(), uint64_t(expected.piecesMade));
    EXPECT_FALSE(enough.exceeded());

    PolygonBudget short1(uint64_t(expected.piecesMade) - 1);
    const BspBuildResult refused = tree.build(polygons, withThreads(GetParam(), &short1));
    EXPECT_EQ(refused.status, BspBuildStatus::TooComplex);
    EXPECT_EQ(refused.polygonBudget, uint64_t(expected.piecesMade) - 1);
    EXPECT_TRUE(tree.empty());
}

// A step before the build (the solid geometry of another editor's map) draws from the same
// budget: what it made counts against the cuts.
TEST_P(BspBudgetByThreads, WhatStepsBeforeMadeCountsAgainstTheCuts) {
    const std::vector<Polygon> polygons = generated_levels::randomConvexSoup(400, 42);
    const int pieces = reference_bsp::build(polygons).piecesMade;
    PolygonBudget shared(uint64_t(pieces) + 1000);
    EXPECT_TRUE(shared.draw(1000));
    BspTree tree;
    EXPECT_EQ(tree.build(polygons, withThreads(GetParam(), &shared)).status, BspBuildStatus::Built);
    EXPECT_EQ(shared.made(), uint64_t(pieces) + 1000);
    PolygonBudget spent(uint64_t(pieces) + 1000);
    EXPECT_TRUE(spent.draw(1001));
    EXPECT_EQ(tree.build(polygons, withThreads(GetParam(), &spent)).status, BspBuildStatus::TooComplex);
}

INSTANTIATE_TEST_SUITE_P(Threads, BspBudgetByThreads, testing::Values(1u, 4u));

TEST(BspBudget, TheShippedKindsOfLevelStayFarWithinIt) {
    // Rooms, pillars and stairs: a few cuts a polygon, nowhere near 64.
    BspTree tree;
    ASSERT_TRUE(tree.build(generated_levels::roomsLevel(5000, 43), withThreads(2)));
    EXPECT_LT(tree.buildStats().piecesMade, 5000 * 4);
}

// The child's results: what it found, as its exit status.
enum ChildOutcome : int {
    AsExpected = 0,
    WrongStatus = 1,
    TreeNotEmpty = 2,
    NoRecovery = 3,
    DifferentTree = 4,
    PoolStarted = 5,
    TaskNotRun = 6,
};

struct MemoryCase {
    unsigned threads;
    uint64_t headroom;
};

class BspOutOfMemory : public testing::TestWithParam<MemoryCase> {};

// The crossing triangles under a budget far above their default one would take gigabytes;
// with a few dozen megabytes more than the process holds the build runs out, on whichever
// thread, and says so. Its memory then comes back: a small level builds in the same process
// right after.
TEST_P(BspOutOfMemory, IsAResultAndTheProcessGoesOn) {
    const MemoryCase c = GetParam();
    const std::vector<Polygon> crossing = generated_levels::crossingTriangles(1000, 5);
    const std::vector<Polygon> small = generated_levels::roomsLevel(300, 5);
    const reference_bsp::Tree expected = reference_bsp::build(small);
    const auto work = [&] {
        BspTree tree;
        PolygonBudget gigabytes(8000000);
        const BspBuildResult result = tree.build(crossing, withThreads(c.threads, &gigabytes));
        if (result.status != BspBuildStatus::OutOfMemory) return int(WrongStatus);
        if (!tree.empty() || !tree.polygons().empty()) return int(TreeNotEmpty);
        if (!tree.build(small, withThreads(c.threads))) return int(NoRecovery);
        return int(bsp_test::sameTree(tree, expected) ? AsExpected : DifferentTree);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{c.headroom}, work, AsExpected);
}

// With 64 MB the four workers' stacks fit and they run out in their jobs; with 6 MB not even
// one stack fits.
INSTANTIATE_TEST_SUITE_P(Limits, BspOutOfMemory,
                         testing::Values(MemoryCase{1, 32u << 20}, MemoryCase{4, 96u << 20},
                                         MemoryCase{4, 6u << 20}));

// No thread can start (every stack asks for more address space than is left): the build runs
// on the calling thread and makes the same tree.
TEST(BspThreads, ThreadsThatCannotStartMeanFewerThreads) {
    const std::vector<Polygon> polygons = generated_levels::roomsLevel(3000, 6);
    BspTree expected;
    ASSERT_TRUE(expected.build(polygons, withThreads(1)));
    const auto work = [&] {
        BspWorkerPool pool(8);
        if (pool.workers() != 0) return int(PoolStarted);
        int runs = 0;
        pool.run([&] { ++runs; });
        if (runs != 1) return int(TaskNotRun);
        BspTree tree;
        const BspBuildResult result = tree.build(polygons, withThreads(8));
        if (!result) return int(WrongStatus);
        return int(bsp_test::sameTrees(tree, expected) ? AsExpected : DifferentTree);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT((address_space::Limit{256u << 20, size_t(1) << 30}), work, AsExpected);
}

// run: every worker and the caller; start and finish: the workers alone, the caller free
// meanwhile. What a task throws on any thread comes out once all are done.
TEST(BspWorkerPool, RunsTheTaskOnEveryThreadAndPassesOnWhatItThrows) {
    BspWorkerPool pool(3);
    EXPECT_EQ(pool.workers(), 3u);
    std::atomic<int> runs{0};
    pool.run([&] { ++runs; });
    EXPECT_EQ(runs.load(), 4);
    const std::function<void()> count = [&] { ++runs; };
    pool.start(count);
    pool.finish();
    EXPECT_EQ(runs.load(), 7);
    const std::thread::id caller = std::this_thread::get_id();
    for (const bool onCaller : {true, false}) {
        SCOPED_TRACE(onCaller ? "thrown on the caller" : "thrown on a worker");
        EXPECT_THROW(pool.run([&] {
                         ++runs;
                         if ((std::this_thread::get_id() == caller) == onCaller) throw std::bad_alloc();
                     }),
                     std::bad_alloc);
    }
    EXPECT_EQ(runs.load(), 15);
    pool.run([&] { ++runs; });  // the pool serves on
    EXPECT_EQ(runs.load(), 19);
}

}  // namespace
