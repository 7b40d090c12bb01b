// The culled triangles as element lists: face after face, three vertex indices a triangle.

#include "render/shadow_caster_pass.h"

#include <gtest/gtest.h>

#include <vector>

#include "world/light_cube_cull.h"

namespace {

TEST(ShadowElements, FaceAfterFaceWithEachTrianglesVertices) {
    LightCubeTriangles culled;
    culled.faces[0] = {1};
    culled.faces[2] = {0, 2};
    culled.faces[5] = {2, 7};  // 7 is beyond the triangles given: left out
    // The triangles' vertices as a fan buffer might hold them.
    const std::vector<GLuint> vertices = {10, 11, 12, 10, 12, 13, 20, 21, 22};
    std::vector<GLuint> elements = {99};  // appended after what is there
    const ShadowCubeElements faces = appendShadowElements(culled, vertices, elements);
    EXPECT_EQ(elements, (std::vector<GLuint>{99, 10, 12, 13, 10, 11, 12, 20, 21, 22, 20, 21, 22}));
    const size_t first[6] = {1, 4, 4, 10, 10, 10}, count[6] = {3, 0, 6, 0, 0, 3};
    for (int f = 0; f < CubeFaceCount; ++f) {
        EXPECT_EQ(faces[size_t(f)].first, first[f]) << f;
        EXPECT_EQ(faces[size_t(f)].count, count[f]) << f;
    }
}

}  // namespace
