// The tree build's progress hook: when it is called, what it is told, and stopping a build.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "tests/support/generated_levels.h"
#include "world/bsp_tree.h"

namespace {

// Every call the hook got, from which thread, and whether one came after it had said stop.
struct HookRecord {
    std::vector<double> shares;
    std::vector<std::thread::id> threads;
    bool saidStop = false, calledAfterStop = false;
};

// The hook records each call, then asks stop (given the record so far) whether to end the build.
BspBuildOptions recordingOptions(HookRecord& record, unsigned threads,
                                 std::function<bool(const HookRecord&)> stop = [](const HookRecord&) { return false; }) {
    BspBuildOptions options;
    options.threads = threads;
    options.progress = [&record, stop](double share) {
        record.calledAfterStop = record.calledAfterStop || record.saidStop;
        record.shares.push_back(share);
        record.threads.push_back(std::this_thread::get_id());
        record.saidStop = stop(record);
        return !record.saidStop;
    };
    return options;
}

class BspBuildProgressByThreads : public testing::TestWithParam<unsigned> {};

TEST_P(BspBuildProgressByThreads, RisesFromZeroToOneOnTheCallingThread) {
    // Enough cuts to share weights many times over, and long enough a build for reports between.
    std::vector<Polygon> polygons = generated_levels::randomTriangles(8000, 31);
    HookRecord record;
    BspTree tree;
    ASSERT_TRUE(tree.build(std::move(polygons), recordingOptions(record, GetParam())));
    ASSERT_GE(record.shares.size(), 2u);
    EXPECT_EQ(record.shares.front(), 0.0);
    EXPECT_EQ(record.shares.back(), 1.0);
    EXPECT_GT(tree.buildStats().piecesMade, 1000);
    bool between = false;
    for (size_t i = 0; i < record.shares.size(); ++i) {
        if (i > 0) {
            EXPECT_GE(record.shares[i], record.shares[i - 1]) << "call " << i;
        }
        EXPECT_EQ(record.threads[i], std::this_thread::get_id()) << "call " << i;
        between = between || (record.shares[i] > 0 && record.shares[i] < 1);
    }
    EXPECT_TRUE(between) << record.shares.size() << " calls, none between 0 and 1";
}

TEST_P(BspBuildProgressByThreads, FalseStopsTheBuildAndLeavesTheTreeEmpty) {
    // Stopped at the first call, at the first report of some progress, and at the last call.
    const std::vector<Polygon> polygons = generated_levels::randomTriangles(8000, 32);
    struct StopCase {
        const char* when;
        std::function<bool(const HookRecord&)> stop;
    };
    const StopCase cases[] = {
        {"at the start", [](const HookRecord&) { return true; }},
        {"on the way", [](const HookRecord& r) { return r.shares.back() > 0; }},
        {"at the end", [](const HookRecord& r) { return r.shares.back() == 1; }},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.when);
        HookRecord record;
        BspTree tree;
        tree.build({generated_levels::quadGrid(4)});  // something to throw away
        EXPECT_FALSE(tree.build(polygons, recordingOptions(record, GetParam(), c.stop)));
        EXPECT_TRUE(record.saidStop);
        EXPECT_FALSE(record.calledAfterStop);
        EXPECT_TRUE(tree.empty());
        EXPECT_EQ(tree.nodeCount(), 0);
        EXPECT_TRUE(tree.polygons().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Threads, BspBuildProgressByThreads, testing::Values(1u, 4u));

// Most of a threaded build is its subtrees, built by the workers while the building thread
// waits for them: it keeps calling the hook meanwhile (a window stays answering, a bar moves),
// and a stop asked for then ends the build there, not once everything is placed.
TEST(BspBuildProgress, TheHookKeepsItsPaceAndCanStopWhileWorkersBuild) {
    const std::vector<Polygon> polygons = generated_levels::crossingClusters(16, 120, 34);
    HookRecord record;
    BspTree tree;
    const BspBuildResult result =
        tree.build(polygons, recordingOptions(record, 4, [](const HookRecord& r) { return r.shares.back() >= 0.5; }));
    EXPECT_EQ(result.status, BspBuildStatus::Stopped);
    ASSERT_FALSE(record.shares.empty());
    EXPECT_GE(record.shares.back(), 0.5);
    EXPECT_LT(record.shares.back(), 1.0) << "no call between the top of the tree and the end";
    EXPECT_FALSE(record.calledAfterStop);
    EXPECT_TRUE(tree.empty());
}

TEST(BspBuildProgress, EmptyInputIsDoneAtOnce) {
    HookRecord record;
    BspTree tree;
    EXPECT_TRUE(tree.build({}, recordingOptions(record, 1)));
    EXPECT_EQ(record.shares, std::vector<double>{1.0});
}

TEST(BspBuildProgress, AChainOfOnePlaneIsCounted) {
    // The one-plane shortcut places the whole list at once; it still counts to exactly 1.
    HookRecord record;
    BspTree tree;
    EXPECT_TRUE(tree.build(generated_levels::quadGrid(5000), recordingOptions(record, 1)));
    EXPECT_EQ(tree.nodeCount(), 5000);
    EXPECT_EQ(record.shares.front(), 0.0);
    EXPECT_EQ(record.shares.back(), 1.0);
}

}  // namespace
