// The shadow cube's storage, memory and refusals, on the recording GL.

#include "gfx/shadow_cube_map.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include "tests/support/recording_gl.h"

namespace {

// The cube costs six faces times side squared times bytes per texel; the distance forms also need
// a target of one face at 4 bytes a texel. At 256 in R16 that is 6 * 65536 * 2 = 786432 bytes for
// the cube and 262144 for the target.
TEST(ShadowCubeMemory, EachFormsBytes) {
    const struct {
        ShadowCubeStorage storage;
        int faceSize;
        // Depth16 expects a target of 0. A side of 0, or one past MaxShadowFaceSize, expects 0 for
        // both, while the maximum itself still counts in full.
        uint64_t map, target;
    } cases[] = {
        {ShadowCubeStorage::DistanceR16, 256, 6 * 256 * 256 * 2, 256 * 256 * 4},
        {ShadowCubeStorage::DistanceRgba8, 256, 6 * 256 * 256 * 4, 256 * 256 * 4},
        {ShadowCubeStorage::Depth16, 256, 6 * 256 * 256 * 2, 0},
        {ShadowCubeStorage::Depth16, 128, 6 * 128 * 128 * 2, 0},
        {ShadowCubeStorage::DistanceR16, 512, 6 * 512 * 512 * 2, 512 * 512 * 4},
        {ShadowCubeStorage::DistanceRgba8, MaxShadowFaceSize, 6ull * 2048 * 2048 * 4, 2048ull * 2048 * 4},
        {ShadowCubeStorage::DistanceR16, 0, 0, 0},
        {ShadowCubeStorage::DistanceR16, MaxShadowFaceSize + 1, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.faceSize);
        EXPECT_EQ(shadowCubeBytes(c.storage, c.faceSize), c.map);
        EXPECT_EQ(shadowTargetBytes(c.storage, c.faceSize), c.target);
    }
    // The 36 still lights of the demo at 256 a face: 27 MiB in 16 bits.
    EXPECT_EQ(36 * shadowCubeBytes(ShadowCubeStorage::DistanceR16, 256), 27ull << 20);
    EXPECT_EQ(distanceStorageFor(true), ShadowCubeStorage::DistanceR16);
    EXPECT_EQ(distanceStorageFor(false), ShadowCubeStorage::DistanceRgba8);
}

TEST(ShadowCubeMapCreate, SendsEachFormsFacesAndParameters) {
    // Declared before the maps so that it outlives them: destroying a map calls glDeleteTextures.
    RecordingGl recording;
    recording.answerInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 4096);
    std::string failure;
    auto map = ShadowCubeMap::create(ShadowCubeStorage::Depth16, 128, failure);
    ASSERT_TRUE(map) << failure;
    const auto images = recording.named("glTexImage2D");
    ASSERT_EQ(images.size(), 6u);
    // The six face constants are consecutive, so adding f walks +X, -X, +Y, -Y, +Z, -Z. The
    // closing 0 is a null pixel pointer: the storage is allocated without contents.
    for (size_t f = 0; f < 6; ++f)
        EXPECT_EQ(images[f], glCall("glTexImage2D", GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_DEPTH_COMPONENT16, 128,
                                    128, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 0));
    const auto parameters = recording.named("glTexParameteri");
    // Looks for a parameter anywhere in the recorded calls, so the order in which they are set
    // stays free.
    auto has = [&](GLenum name, GLint value) {
        for (const GlCall& call : parameters)
            if (call == glCall("glTexParameteri", GL_TEXTURE_CUBE_MAP, name, value)) return true;
        return false;
    };
    EXPECT_TRUE(has(GL_TEXTURE_MIN_FILTER, GL_NEAREST));
    EXPECT_TRUE(has(GL_TEXTURE_MAG_FILTER, GL_NEAREST));
    EXPECT_TRUE(has(GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE));
    EXPECT_TRUE(has(GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL));
    // Drops the depth map's calls, so that the index and the counts below refer to the colour map
    // alone.
    recording.clear();
    auto colour = ShadowCubeMap::create(ShadowCubeStorage::DistanceR16, 64, failure);
    ASSERT_TRUE(colour);
    EXPECT_EQ(recording.named("glTexImage2D")[3],
              glCall("glTexImage2D", GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0, GL_R16, 64, 64, 0, GL_RED, GL_UNSIGNED_SHORT, 0));
    // An exact count, because a compare mode or function sent here would raise it.
    EXPECT_EQ(recording.count("glTexParameteri"), 5u) << "a colour form does not compare";
    EXPECT_EQ(colour->bytes(), 6u * 64 * 64 * 2);
    // Only the depth map is released; the colour map is still held, hence one deletion.
    map.reset();
    EXPECT_EQ(recording.count("glDeleteTextures"), 1u);
}

TEST(ShadowCubeMapCreate, RefusesSizesAndStorageItCannotHave) {
    RecordingGl recording;
    // Below the 2048 that the class itself allows, so 1024 passes the fixed range and fails on the
    // driver's limit alone. 4096 breaks both, and its message shows that the fixed range is tested
    // first.
    recording.answerInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 512);
    std::string failure;
    EXPECT_FALSE(ShadowCubeMap::create(ShadowCubeStorage::DistanceR16, 0, failure));
    EXPECT_EQ(failure, "a shadow cube face of 0 texels (1 to 2048)");
    EXPECT_FALSE(ShadowCubeMap::create(ShadowCubeStorage::DistanceR16, 4096, failure));
    EXPECT_EQ(failure, "a shadow cube face of 4096 texels (1 to 2048)");
    EXPECT_FALSE(ShadowCubeMap::create(ShadowCubeStorage::DistanceR16, 1024, failure));
    EXPECT_EQ(failure, "a shadow cube face of 1024 texels, beyond the driver's GL_MAX_CUBE_MAP_TEXTURE_SIZE of 512");
    // Has to come before the next case, which does get as far as making a texture.
    EXPECT_EQ(recording.count("glGenTextures"), 0u);
    // A driver out of memory for the faces: no map, its texture deleted.
    recording.raiseErrorAfter("glTexImage2D", GL_OUT_OF_MEMORY);
    // 512 equals the driver's limit, which is therefore inclusive, and the call reaches
    // glTexImage2D.
    EXPECT_FALSE(ShadowCubeMap::create(ShadowCubeStorage::DistanceRgba8, 512, failure));
    EXPECT_EQ(failure, "the driver refused a distance RGBA8 shadow cube of 512 texels a face (GL_OUT_OF_MEMORY)");
    EXPECT_EQ(recording.count("glDeleteTextures"), 1u);
}

TEST(ShadowCubeTargetCreate, NeedsTheFramebufferTable) {
    RecordingGl recording;
    std::string failure;
    EXPECT_FALSE(ShadowCubeTarget::create(ShadowCubeStorage::Depth16, 256, failure));
    EXPECT_EQ(failure, "no framebuffer objects");
}

}  // namespace
