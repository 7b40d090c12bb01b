// The budget of polygons the steps that make them from a level may make.

#include "world/polygon_budget.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Pins down the budget's arithmetic, its edge, its counting under threads and its message. The
// limit is 64 times the level's polygons but at least 1000000: 15625 * 64 is exactly 1000000, so
// 15626 is the first count to rise above the floor, giving 1000064. A budget can also be made with
// a plain limit, as the other tests do to reach the edge with small draws.
TEST(PolygonBudget, TheLargerOfSixtyFourAPolygonAndAMillion) {
    const struct {
        size_t polygons;
        uint64_t limit;
    } cases[] = {{0, 1000000}, {1000, 1000000}, {15625, 1000000}, {15626, 1000064}, {216000, 13824000}};
    for (const auto& c : cases) EXPECT_EQ(PolygonBudget::limitFor(c.polygons), c.limit) << c.polygons;
    EXPECT_EQ(PolygonBudget::forLevel(20000).limit(), 1280000u);
}

TEST(PolygonBudget, DrawingUpToTheLimitIsWithinItAndOneMoreIsPast) {
    PolygonBudget budget(10);
    EXPECT_TRUE(budget.draw(4));
    EXPECT_TRUE(budget.draw(6));
    EXPECT_FALSE(budget.exceeded());
    EXPECT_EQ(budget.made(), 10u);
    EXPECT_FALSE(budget.draw(1));
    EXPECT_TRUE(budget.exceeded());
    // What goes past still counts, for the figures.
    EXPECT_FALSE(budget.draw(2));
    EXPECT_EQ(budget.made(), 13u);
}

TEST(PolygonBudget, ThreadsDrawingAtOnceLoseNoDraw) {
    // Four threads of 100000 draws of 2 make 800000, far below the limit of 2^30, so a smaller
    // total means an update was lost.
    PolygonBudget budget(1u << 30);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 100000; ++i) budget.draw(2);
        });
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(budget.made(), 800000u);
}

TEST(PolygonBudget, TheDescriptionGivesTheMadeAgainstTheLimit) {
    PolygonBudget level = PolygonBudget::forLevel(1000);
    level.draw(1000002);
    EXPECT_EQ(level.describe(),
              "1000002 polygons made from it, past the budget of 1000000 for a level of 1000 (64 a polygon, at least "
              "1000000)");
    PolygonBudget plain(5);
    plain.draw(6);
    EXPECT_EQ(plain.describe(), "6 polygons made from it, past the budget of 5");
}

}  // namespace
