// Every real level of the test data: read, built, partitioned as the rule says, and the same
// tree as the plain build.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/reference_bsp.h"
#include "tests/support/test_paths.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

// The parameter is a file name within the t3d test data, so each file runs as a test of its own.
class RealLevel : public testing::TestWithParam<const char*> {
protected:
    std::vector<Polygon> read(LevelReadReport& report) {
        MaterialTable materials;
        addDemoMaterials(materials);
        TextTokenizer tokenizer;
        std::vector<Polygon> polygons;
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void. A failed read is then caught by the caller's check for an empty list.
        EXPECT_EQ(FileReadResult::Ok, readLevel(tokenizer, testing_paths::testdata(std::string("t3d/") + GetParam()).c_str(), polygons,
                              materials, &report));
        return polygons;
    }
};

TEST_P(RealLevel, ReadsAndBuildsTheSameTreeAsThePlainBuild) {
    LevelReadReport report;
    std::vector<Polygon> polygons = read(report);
    ASSERT_FALSE(polygons.empty());
    EXPECT_EQ(report.polygonsRead, int(polygons.size()));
    for (const Polygon& p : polygons) {
        EXPECT_GE(p.vertexCount(), 3);
        EXPECT_TRUE(p.hasUsablePlane());
    }
    // The area and the reference tree must be taken now: the build below moves the polygons away.
    const double area = bsp_test::totalArea(polygons);
    const reference_bsp::Tree expected = reference_bsp::build(polygons);
    BspTree tree;
    tree.build(std::move(polygons), {4});
    EXPECT_TRUE(bsp_test::sameTree(tree, expected));
    // Each cut replaces one polygon by two pieces and so adds one node. Ten polygons with three
    // cuts make six pieces and give 10 + 6 / 2 = 13 nodes.
    EXPECT_EQ(tree.nodeCount(), report.polygonsRead + tree.buildStats().piecesMade / 2);
    // Cutting must not lose or double any surface. The tolerance is relative because the new
    // vertices are rounded.
    EXPECT_NEAR(bsp_test::totalArea(tree.polygons()), area, area * 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Files, RealLevel,
                         testing::Values("nist_worldgen_Cubicle.t3d", "nist_worldgen_hallway.t3d",
                                         "t3d2map_cave_test.t3d"));

}  // namespace
