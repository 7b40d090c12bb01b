// The generated level checked in memory, before it is written: shape and size, closure,
// orientation, texture frames, and room round every light.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "content/level_build.h"
#include "content/light_layout.h"
#include "tests/content/level_checks.h"

namespace {

const LevelModel& level() {
    static const LevelModel built = buildLevel(defaultLevelPlan());
    return built;
}

std::vector<PolygonLoop> loopsOf(const std::vector<const LevelFace*>& faces) {
    std::vector<PolygonLoop> loops;
    for (const LevelFace* face : faces) loops.push_back(face->vertices);
    return loops;
}

std::vector<const LevelFace*> readFacesWithRole(FaceRole role) {
    std::vector<const LevelFace*> chosen;
    for (const LevelFace* face : facesAsRead(level()))
        if (face->role == role) chosen.push_back(face);
    return chosen;
}

TEST(LevelModel, PolygonCountIsInTheIntendedRange) {
    const size_t count = facesAsRead(level()).size();
    EXPECT_GE(count, 1500u);
    EXPECT_LE(count, 4000u);
}

TEST(LevelModel, EveryFaceIsAConvexPlanarPolygonOffTheOrigin) {
    for (const LevelFace* face : facesAsRead(level())) {
        ASSERT_GE(face->vertices.size(), 3u);
        EXPECT_TRUE(isConvex(face->vertices));
        EXPECT_LT(planarityError(face->vertices), 1e-9);
        EXPECT_GT(polygonArea(face->vertices), 1.0);
        // The collision test solves with corners as position vectors: a plane through the
        // origin could never be hit.
        EXPECT_GT(std::fabs(planeDistance(face->vertices, {0, 0, 0})), 4.0);
    }
}

TEST(LevelModel, ShellIsClosedWithoutTJunctionsAndConsistentlyOriented) {
    const std::vector<DirectedEdge> open = unpairedEdges(loopsOf(readFacesWithRole(FaceRole::Shell)));
    EXPECT_TRUE(open.empty()) << open.size() << " unpaired edges, first from (" << open.front().from.x << ", "
                              << open.front().from.y << ", " << open.front().from.z << ")";
}

TEST(LevelModel, ShellFrontsFaceIntoThePlayableSpace) {
    // Just in front of every shell face is inside the level, just behind it is outside.
    const std::vector<PolygonLoop> shell = loopsOf(readFacesWithRole(FaceRole::Shell));
    for (const PolygonLoop& face : shell) {
        DVec3 centre;
        for (const DVec3& corner : face) centre = centre + corner * (1.0 / double(face.size()));
        const DVec3 n = frontNormal(face);
        EXPECT_TRUE(isInside(shell, centre + n)) << centre.x << ", " << centre.y << ", " << centre.z;
        EXPECT_FALSE(isInside(shell, centre - n)) << centre.x << ", " << centre.y << ", " << centre.z;
    }
}

TEST(LevelModel, BoundsAreThoseOfThePlan) {
    const Bounds designed = designedBounds(defaultLevelPlan());
    const Bounds actual = boundsOf(loopsOf(facesAsRead(level())));
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(component(actual.min, axis), component(designed.min, axis), 1.0 / 16) << "axis " << axis;
        EXPECT_NEAR(component(actual.max, axis), component(designed.max, axis), 1.0 / 16) << "axis " << axis;
    }
}

TEST(LevelModel, EveryLightIsInsideAndClearOfEveryFace) {
    const std::vector<PolygonLoop> all = loopsOf(facesAsRead(level()));
    const std::vector<PolygonLoop> shell = loopsOf(readFacesWithRole(FaceRole::Shell));
    expectLightsInsideAndClear(all, shell);
}

TEST(LevelModel, TextureFramesHaveOneTexelPerUnitAndAreNotMirrored) {
    for (const LevelFace* face : facesAsRead(level())) {
        const DVec3 n = frontNormal(face->vertices);
        EXPECT_NEAR(length(face->textureU), 1.0, 1e-12);
        EXPECT_NEAR(length(face->textureV), 1.0, 1e-12);
        EXPECT_NEAR(dot(face->textureU, face->textureV), 0.0, 1e-12);
        EXPECT_NEAR(dot(face->textureU, n), 0.0, 1e-9);
        EXPECT_GT(dot(cross(face->textureU, face->textureV), n), 0.999);
    }
}

TEST(LevelModel, PatternsRunOnAcrossNeighbouringFacesOfOneMaterial) {
    // Where two faces of the same material meet, a shared corner has the same place in the
    // texture (up to whole repeats) on both: no seams, also round the hall and the pillars.
    std::map<DVec3, std::vector<const LevelFace*>> facesAtCorner;
    const std::vector<const LevelFace*> faces = facesAsRead(level());
    for (const LevelFace* face : faces)
        for (const DVec3& corner : face->vertices) facesAtCorner[corner].push_back(face);
    double worst = 0;
    for (const auto& [corner, sharing] : facesAtCorner)
        for (size_t a = 0; a < sharing.size(); ++a)
            for (size_t b = a + 1; b < sharing.size(); ++b) {
                if (std::string(sharing[a]->material.name) != sharing[b]->material.name) continue;
                const PolygonLoop& first = sharing[a]->vertices;
                const PolygonLoop& second = sharing[b]->vertices;
                if (!shareAnEdge(first, second) || !bothUprightOrCoplanar(first, second)) continue;
                worst = std::max(worst, texelMismatch(*sharing[a], *sharing[b], corner));
            }
    // Snapping corners to the 1/16 grid may leave a joint off by about that much.
    EXPECT_LT(worst, 1.0 / 16);
}

TEST(LevelModel, LocationOffsetsAreWholeTextureRepeats) {
    // The reader shifts vertices by a brush's location but not texture origins; with whole
    // repeats along every texture axis both readings give the same picture.
    for (const LevelBrush& brush : level().brushes)
        for (const LevelFace& face : brush.faces) {
            const double s = dot(brush.location, face.textureU) / face.material.width;
            const double t = dot(brush.location, face.textureV) / face.material.height;
            EXPECT_DOUBLE_EQ(s, std::round(s)) << brush.name;
            EXPECT_DOUBLE_EQ(t, std::round(t)) << brush.name;
        }
}

TEST(LevelModel, ShowsEveryFeatureTheReaderSupports) {
    std::map<std::string, int> featureCount;
    for (const LevelBrush& brush : level().brushes) {
        if (!brush.group.empty()) featureCount["group"] += 1;
        if (!(brush.location == DVec3{})) featureCount["location"] += 1;
        for (const LevelFace& face : brush.faces) {
            if (face.flags & LevelFlagTwoSided) featureCount["two-sided"] += 1;
            if (face.flags & LevelFlagTranslucent) featureCount["translucent"] += 1;
            if (face.flags & LevelFlagUnlit) featureCount["unlit"] += 1;
            if (face.flags & LevelFlagInvisible) featureCount["invisible"] += 1;
        }
    }
    EXPECT_EQ(featureCount["group"], 1);
    EXPECT_EQ(featureCount["location"], 1);
    EXPECT_EQ(featureCount["invisible"], 1);
    EXPECT_EQ(featureCount["translucent"], 1);
    EXPECT_GT(featureCount["two-sided"], 0);
    EXPECT_GT(featureCount["unlit"], 0);
}

}  // namespace
