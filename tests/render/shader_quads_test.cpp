// The quads over the lit world: their corners as data, and the GLSL paths' drawer against the
// recording GL (one stream upload and one draw a batch, two triangles a quad split as
// GL_QUADS is, the colour clamped as a vertex colour is, the flat program where there is no
// texture to sample, nothing of the fixed-function stages).

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "image/image.h"
#include "render/glsl/shader_quads.h"
#include "render/quad_batch.h"
#include "tests/support/recording_gl.h"

namespace {

using Calls = std::vector<GlCall>;

TEST(QuadCorners, FacingTheCameraAroundTheCentreAndUprightOnTheScreen) {
    const QuadBatch::Quad q = facingQuad({10, 20, 30}, 2, {1, 0, 0}, {0, 0, 1}, {0.5f, 1, 2});
    const float expected[4][5] = {{8, 20, 28, 0, 0}, {12, 20, 28, 1, 0}, {12, 20, 32, 1, 1}, {8, 20, 32, 0, 1}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const QuadCorner& c = q.corners[i];
        EXPECT_EQ((std::vector<float>{c.x, c.y, c.z, c.s, c.t}), std::vector<float>(expected[i], expected[i] + 5));
    }
    EXPECT_EQ(q.colour, (std::array<float, 3>{0.5f, 1, 2}));
    const QuadBatch::Quad s = screenQuad(0.1f, 0.2f, 0.3f, 0.5f, 0.25f, 0.5f, 0.75f, 1);
    EXPECT_EQ(s.corners[0].x, 0.1f);
    EXPECT_EQ(s.corners[2].y, 0.5f);
    EXPECT_EQ(s.corners[1].s, 0.75f);
    EXPECT_EQ(s.corners[3].t, 1);
    for (const QuadCorner& c : s.corners) EXPECT_EQ(c.z, 0);
}

std::vector<float> floatsOf(const std::vector<uint8_t>& bytes) {
    std::vector<float> values(bytes.size() / sizeof(float));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(float));
    return values;
}

std::vector<GLuint> indicesOf(const std::vector<uint8_t>& bytes) {
    std::vector<GLuint> values(bytes.size() / sizeof(GLuint));
    std::memcpy(values.data(), bytes.data(), values.size() * sizeof(GLuint));
    return values;
}

class ShaderQuadsRecording : public testing::Test {
protected:
    void SetUp() override {
        recording.answerVersions("2.1 Mesa 7.0.4", "1.20");
        ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
        renderer = std::make_unique<Renderer>();
        std::string why;
        quads = ShaderQuads::build(*renderer, ShaderLanguage::Glsl120, why);
        ASSERT_TRUE(quads) << why;
        Image image;
        ASSERT_TRUE(image.pixels.allocate(4 * 4 * 3, true));
        image.describeSingleLevel(4, 4, 3);
        texture = renderer->addImageTexture(std::move(image));
        renderer->uploadAll();
        recording.clear();
    }
    QuadBatch twoSprites() const {
        QuadBatch batch;
        batch.texture = texture;
        batch.source = batch.destination = GL_ONE;
        batch.projection = Mat4::orthographic(0, 2, 2, 0, 1, -1);
        batch.quads.push_back(facingQuad({1, 1, 0}, 0.5f, {1, 0, 0}, {0, 1, 0}, {2, 0.5f, -1}));
        batch.quads.push_back(facingQuad({3, 1, 0}, 0.25f, {1, 0, 0}, {0, 1, 0}, {1, 1, 1}));
        return batch;
    }
    RecordingGl recording{"GL_ARB_multitexture"};
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ShaderQuads> quads;
    int texture = -1;
};

TEST_F(ShaderQuadsRecording, ABatchIsOneUploadAndOneDrawOfTwoTrianglesAQuad) {
    const QuadBatch batch = twoSprites();
    quads->draw(batch);
    // The corners, then (the first time) the indices for them.
    const Calls uploads = recording.named("glBufferData");
    ASSERT_EQ(uploads.size(), 2u);
    EXPECT_EQ(uploads[0], glCall("glBufferData", GL_ARRAY_BUFFER, 2 * 4 * 9 * sizeof(float), 0, GL_STREAM_DRAW));
    EXPECT_EQ(uploads[1], glCall("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 2 * 6 * sizeof(GLuint), 0, GL_STATIC_DRAW));
    const std::vector<float> corners = floatsOf(recording.bufferData()[0]);
    ASSERT_EQ(corners.size(), 72u);
    // Position, texture coordinates, colour: clamped to 0..1 as the fixed-function stages clamp it.
    EXPECT_EQ(std::vector<float>(corners.begin(), corners.begin() + 9),
              (std::vector<float>{0.5f, 0.5f, 0, 0, 0, 1, 0.5f, 0, 1}));
    EXPECT_EQ(std::vector<float>(corners.begin() + 36, corners.begin() + 45),
              (std::vector<float>{2.75f, 0.75f, 0, 0, 0, 1, 1, 1, 1}));
    // Split as the fixed-function stages split GL_QUADS (last-vertex convention).
    EXPECT_EQ(indicesOf(recording.bufferData()[1]), (std::vector<GLuint>{0, 1, 3, 1, 2, 3, 4, 5, 7, 5, 6, 7}));
    EXPECT_EQ(recording.named("glDrawElements"), Calls{glCall("glDrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_INT, 0)});
    EXPECT_EQ(recording.named("glBlendFunc"), Calls{glCall("glBlendFunc", GL_ONE, GL_ONE)});
    const Calls matrix = recording.named("glUniformMatrix4fv");
    ASSERT_EQ(matrix.size(), 1u);
    const Mat4 viewProjection = batch.projection * batch.modelview;
    EXPECT_EQ(std::vector<double>(matrix[0].args.begin() + 3, matrix[0].args.end()),
              std::vector<double>(viewProjection.m.begin(), viewProjection.m.end()));
    for (const char* fixed : {"glBegin", "glColor3f", "glTexEnvi", "glMatrixMode", "glLoadMatrixf"})
        EXPECT_EQ(recording.count(fixed), 0u) << fixed;
    EXPECT_EQ(recording.named("glEnable"), Calls{glCall("glEnable", GL_BLEND)}) << "no texture target";
    EXPECT_EQ(renderer->boundTexture(0), -1) << "bound for the program, not enabled";

    // The indices stay for a batch no larger; a larger one makes room for more.
    recording.clear();
    quads->draw(batch);
    EXPECT_EQ(recording.named("glBufferData").size(), 1u);
    recording.clear();
    QuadBatch larger = batch;
    for (int i = 0; i < 3; ++i) larger.quads.push_back(batch.quads[0]);
    quads->draw(larger);
    ASSERT_EQ(recording.named("glBufferData").size(), 2u);
    EXPECT_EQ(indicesOf(recording.bufferData().back()).size(), 5u * 6);
}

// Without a texture to sample (a file that could not be read, the brightness passes) the
// colour alone, as the fixed-function stages give it.
TEST_F(ShaderQuadsRecording, WithoutATextureTheFlatProgramDraws) {
    QuadBatch textured = twoSprites();
    quads->draw(textured);
    const GlCall texturedProgram = recording.named("glUseProgram").back();
    recording.clear();
    QuadBatch missing = twoSprites();
    missing.texture = -1;
    quads->draw(missing);
    ASSERT_EQ(recording.named("glUseProgram").size(), 1u);
    EXPECT_NE(recording.named("glUseProgram")[0], texturedProgram);
    EXPECT_EQ(recording.count("glBindTexture"), 0u);
    recording.clear();
    QuadBatch flat;
    flat.textured = false;
    flat.quads.push_back(screenQuad(-1, -1, 1, 1, 0, 0, 0, 0));
    quads->draw(flat);
    EXPECT_EQ(recording.count("glUseProgram"), 0u) << "the flat program is still bound";
    EXPECT_EQ(recording.count("glDrawElements"), 1u);
    // Nothing drawn for no quads.
    recording.clear();
    quads->draw(QuadBatch{});
    EXPECT_EQ(recording.count("glDrawElements"), 0u);
}

}  // namespace
