// The shipped level through the level reader, as the demo loads it: what is kept and
// skipped, its size and bounds, closure, room round the lights and the tour's clearance.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/camera_path.h"
#include "content/level_build.h"
#include "content/level_file.h"
#include "content/light_layout.h"
#include "content/tour.h"
#include "tests/content/level_checks.h"
#include "tests/support/reference_bsp.h"
#include "tests/world/bsp_test_helpers.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

struct ReadLevel {
    std::vector<Polygon> polygons;
    LevelReadReport report;
};

const ReadLevel& readShippedLevel() {
    static const ReadLevel level = [] {
        ReadLevel read;
        MaterialTable materials;
        addDemoMaterials(materials);
        const std::vector<uint8_t> bytes = makeLevelFile();
        TextTokenizer tokenizer;
        tokenizer.loadText({bytes.begin(), bytes.end()});
        parseLevel(tokenizer, read.polygons, materials, &read.report);
        return read;
    }();
    return level;
}

// Widening float to double is exact, so corners that were equal as floats still compare equal in
// the edge checks.
PolygonLoop loopOf(const Polygon& polygon) {
    PolygonLoop loop;
    for (const Vec3& v : polygon.vertices) loop.push_back({v.x, v.y, v.z});
    return loop;
}

std::vector<PolygonLoop> loops(bool shellOnly) {
    const ReadLevel& level = readShippedLevel();
    std::vector<PolygonLoop> chosen;
    for (const Polygon& polygon : level.polygons) {
        // The shell is every opaque, lit, one-sided face that is not metal: pillars, rods,
        // lamps, the grille and the pane stand inside it.
        const bool detail = (polygon.flags & (PolyTwoSided | PolyTranslucent | PolyUnlit)) ||
                            polygon.material == MetalMaterial;
        if (!shellOnly || !detail) chosen.push_back(loopOf(polygon));
    }
    return chosen;
}

// The reader's count has to equal facesAsRead() exactly, and the report has to account for what
// was left out: one invisible face and the six of the sketch.
TEST(LevelRead, KeepsTheIntendedPolygonsAndSkipsTheHiddenOnes) {
    const ReadLevel& level = readShippedLevel();
    const LevelModel model = buildLevel(defaultLevelPlan());
    const std::vector<const LevelFace*> expected = facesAsRead(model);
    EXPECT_GE(level.polygons.size(), 1500u);
    EXPECT_LE(level.polygons.size(), 4000u);
    ASSERT_EQ(level.polygons.size(), expected.size());
    EXPECT_EQ(level.report.skippedInvisible, 1);
    EXPECT_EQ(level.report.skippedGroupActor, 6);  // the sketch cube
    EXPECT_EQ(level.report.skippedTooFewVertices, 0);
    EXPECT_EQ(level.report.skippedDegeneratePlane, 0);
    EXPECT_EQ(level.report.withoutTexture, 0);
    EXPECT_TRUE(level.report.fallbackNames.empty());
}

TEST(LevelRead, GivesBackTheGeneratorsCornersAndTextureCoordinates) {
    // Corners are multiples of 1/16, exact in floats; texture coordinates agree up to whole
    // repeats, also in the wing written relative to its location.
    const ReadLevel& level = readShippedLevel();
    // The list below holds pointers to faces, so the model must stay alive as a named local.
    const LevelModel model = buildLevel(defaultLevelPlan());
    const std::vector<const LevelFace*> expected = facesAsRead(model);
    // Polygons and faces are paired by index from here on, which needs equal counts and the same
    // order.
    ASSERT_EQ(level.polygons.size(), expected.size());
    double worst = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        const Polygon& read = level.polygons[i];
        const LevelFace& face = *expected[i];
        ASSERT_EQ(read.vertices.size(), face.vertices.size()) << "polygon " << i;
        for (size_t k = 0; k < face.vertices.size(); ++k) {
            const Vec3& v = read.vertices[k];
            const DVec3& w = face.vertices[k];
            EXPECT_TRUE(v.x == w.x && v.y == w.y && v.z == w.z) << "polygon " << i << " corner " << k;
            const Vec3 offset = v - read.texOrigin;
            // Both sides are measured in repeats: the reader's scale does what dividing by the
            // material's width does for the model.
            const double s = dot(offset, read.texU) * read.texScaleU;
            const double t = dot(offset, read.texV) * read.texScaleV;
            const double s0 = dot(w - face.textureOrigin, face.textureU) / face.material.width;
            const double t0 = dot(w - face.textureOrigin, face.textureV) / face.material.height;
            // remainder() gives the signed distance to the nearest whole number. A difference of
            // 2.99998 counts as 0.00002, where fmod() would give 0.99998.
            worst = std::max({worst, std::fabs(std::remainder(s - s0, 1.0)), std::fabs(std::remainder(t - t0, 1.0))});
        }
    }
    // For a texture 256 texels wide this would be about 0.026 texels.
    EXPECT_LT(worst, 1e-4) << "repeats";
}

// The tolerance of 1/16 is one step of the grid that corners are snapped to.
TEST(LevelRead, BoundsAreThoseOfThePlan) {
    const Bounds designed = designedBounds(defaultLevelPlan());
    const Bounds actual = boundsOf(loops(false));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(component(actual.min, axis), component(designed.min, axis), 1.0 / 16) << "axis " << axis;
        EXPECT_NEAR(component(actual.max, axis), component(designed.max, axis), 1.0 / 16) << "axis " << axis;
    }
}

// At a T-junction one face has the edge A to B while its neighbours have A to C and C to B, so
// none of the three finds its partner.
TEST(LevelRead, HallAndWingShellsAreClosedWithoutTJunctions) {
    const std::vector<DirectedEdge> open = unpairedEdges(loops(true));
    EXPECT_TRUE(open.empty()) << open.size() << " unpaired edges";
}

// The inside test counts crossings with the shell and so relies on it being closed; distances are
// taken to details as well. For a moving light, samples 10 units apart add a margin of 8.66, so
// its sample points must keep 28.66 units.
TEST(LevelRead, EveryLightIsInsideAndAtLeastTwentyUnitsFromEveryPolygon) {
    const std::vector<PolygonLoop> all = loops(false), shell = loops(true);
    expectLightsInsideAndClear(all, shell);
}

TEST(LevelRead, TheTourKeepsFiftyUnitsFromEveryPolygon) {
    CameraPath tour;
    for (const TourKey& key : tourKeys(tourStops())) tour.addKey(key.x, key.y, key.z, key.pitch, key.yaw, key.roll);
    const std::vector<PolygonLoop> all = loops(false);
    double closest = 1e30;
    const int steps = tour.count() * 100;  // every 0.01 key
    // The end is included, so the position count() is sampled too. Each position is computed from
    // i, which keeps rounding errors from adding up.
    for (int i = 0; i <= steps; ++i) {
        const PathKey at = tour.sample(float(i * 0.01));
        closest = std::min(closest, nearestDistance(all, {at.x, at.y, at.z}));
    }
    EXPECT_GE(closest, 50.0);
}

TEST(LevelRead, BuildsTheTreeOfThePlainRule) {
    // The demo's own level lies far below the size where the splitter choice is bounded: its
    // tree is the rule's, bit for bit, on one thread and on several.
    const std::vector<Polygon>& polygons = readShippedLevel().polygons;
    // The comparison holds only below this size; above it the splitter choice may be bounded and
    // the tree may differ from the reference.
    ASSERT_LT(polygons.size(), BspBuildOptions().exactChoiceUpTo);
    const reference_bsp::Tree expected = reference_bsp::build(polygons);
    for (const unsigned threads : {1u, 4u}) {
        BspTree tree;
        tree.build(polygons, {threads});
        // Confirms that the tree came from exact choices throughout.
        EXPECT_EQ(tree.buildStats().boundedChoices, 0);
        EXPECT_TRUE(bsp_test::sameTree(tree, expected)) << threads << " threads";
    }
}

}  // namespace
