// The lights' shadow cubes of a level (render/shadow_cubes.h) on Mesa: a room with a pillar in
// it, its tree and its vertex buffers, a map per light drawn at load and again when a light
// moves, in each storage form the contexts choose (distances in R16 or RGBA8 for #version 120
// in a GL 2.1 context, the depth form for 330 core in a 3.3 core one). The floor is looked up
// through each light's map texel by texel, and every point must be lit or shadowed as the
// tree's line of sight says, but within two map texels of a shadow's edge.

#include "render/shadow_cubes.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/renderer.h"
#include "platform/gl_window.h"
#include "tests/support/loaded_shader_tables.h"
#include "render/level_buffers.h"
#include "tests/render/shadow_receiver.h"
#include "tests/support/core_gl_context.h"
#include "tests/support/generated_levels.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/light_motion.h"

namespace {

constexpr int Pixels = 200;  // the floor's picture, square
constexpr int FaceSize = 128;
constexpr float Half = 200;  // the room's half-width; the floor is its bottom
const Vec3 PillarLow(40, 0, -25), PillarHigh(90, 120, 25);

// Whether a floor point lies under the pillar, where nothing sees it.
bool underThePillar(const Vec3& p) {
    return p.x >= PillarLow.x && p.x <= PillarHigh.x && p.z >= PillarLow.z && p.z <= PillarHigh.z;
}

// A room round the origin, its walls facing in, and a pillar standing on its floor, facing out.
BspTree roomWithAPillar() {
    using generated_levels::addRect;
    std::vector<Polygon> polygons;
    const float top = 200;
    addRect(polygons, {-Half, 0, -Half}, {Half, 0, Half}, {0, 1, 0});
    addRect(polygons, {-Half, top, -Half}, {Half, top, Half}, {0, -1, 0});
    addRect(polygons, {-Half, 0, -Half}, {-Half, top, Half}, {1, 0, 0});
    addRect(polygons, {Half, 0, -Half}, {Half, top, Half}, {-1, 0, 0});
    addRect(polygons, {-Half, 0, -Half}, {Half, top, -Half}, {0, 0, 1});
    addRect(polygons, {-Half, 0, Half}, {Half, top, Half}, {0, 0, -1});
    const Vec3 lo = PillarLow, hi = PillarHigh;
    addRect(polygons, {lo.x, lo.y, lo.z}, {lo.x, hi.y, hi.z}, {-1, 0, 0});
    addRect(polygons, {hi.x, lo.y, lo.z}, {hi.x, hi.y, hi.z}, {1, 0, 0});
    addRect(polygons, {lo.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {0, 0, -1});
    addRect(polygons, {lo.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {0, 0, 1});
    addRect(polygons, {lo.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {0, 1, 0});
    BspTree tree;
    tree.build(std::move(polygons));
    return tree;
}

struct Form {
    ShaderLanguage language;
    ShadowCubeStorage storage;
};

// The floor as one light's map says it: 255 lit, 0 in shadow, bottom row first.
struct Floor {
    std::vector<unsigned char> lit;
    std::string failure;
};

Vec3 floorPoint(int x, int y) {
    return Vec3(((x + 0.5f) / Pixels * 2 - 1) * Half, 0, -((y + 0.5f) / Pixels * 2 - 1) * Half);
}

// The receiver's program is bound through the renderer, whose cache the caster pass relies on.
Floor lookUpFloor(const ShadowCubes& cubes, Renderer& renderer, int light, const Vec3& at, const Form& form,
                  const std::function<std::vector<unsigned char>()>& readPixels) {
    Floor floor;
    const ShaderAttribute attributes[] = {{ShadowPositionAttribute, "position"}};
    std::unique_ptr<ShaderProgram> built = ShaderProgram::build(
        "receiver", {"receiver.vert", shadow_receiver::vertexSource(form.language)},
        {"receiver.frag", shadow_receiver::fragmentSource(form.language, form.storage, ShadowFilter::Hard)},
        attributes, floor.failure);
    const ShadowCubeMap* map = renderer.shadowCubeMap(cubes.textureOf(light));
    if (!built || !map) return floor;
    const ShaderProgram* receiver = built.get();
    renderer.requestShaderProgram(renderer.addShaderProgram(std::move(built)));
    renderer.apply();
    const float corners[] = {-Half, 0, Half, Half, 0, Half, Half, 0, -Half, -Half, 0, -Half};
    const GLuint quad[] = {0, 1, 2, 0, 2, 3};
    GLuint buffers[2] = {0, 0};
    gl2.glGenBuffers(2, buffers);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl2.glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    gl2.glVertexAttribPointer(ShadowPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl2.glEnableVertexAttribArray(ShadowPositionAttribute);
    gl.glViewport(0, 0, Pixels, Pixels);
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glDisable(GL_DEPTH_TEST);
    const auto vector = [&](const char* name, const Vec3& v) {
        gl2.glUniform3f(receiver->uniformLocation(name), v.x, v.y, v.z);
    };
    const auto number = [&](const char* name, float value) {
        gl2.glUniform1fv(receiver->uniformLocation(name), 1, &value);
    };
    vector("shadowLight", at);
    vector("planeOrigin", {});
    vector("planeAcross", {1, 0, 0});
    vector("planeUp", {0, 0, -1});
    number("planeHalfSize", Half);
    vector("planeNormal", {0, 1, 0});
    number("twoSided", 0);
    number("mapRadius", cubes.radiusOf(light));
    number("faceSize", float(cubes.faceSize()));
    gl2.glUniform1i(receiver->uniformLocation("shadowMap"), 0);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, map->texture());
    gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    renderer.apply();
    gl2.glDisableVertexAttribArray(ShadowPositionAttribute);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glDeleteBuffers(2, buffers);
    const std::vector<unsigned char> rgba = readPixels();
    for (size_t i = 0; i < rgba.size(); i += 4) floor.lit.push_back(rgba[i]);
    return floor;
}

// Each floor point against the tree, but for those whose neighbours two map texels away get
// the other answer. Returns the points judged.
int expectAsTheTreeSays(const BspTree& tree, const Floor& floor, const Vec3& light, float radius,
                        const std::string& picture) {
    std::vector<unsigned char> rgba;
    for (const unsigned char v : floor.lit) rgba.insert(rgba.end(), {v, v, v, 255});
    testing_pictures::savePicture(picture, rgba, Pixels, Pixels);
    const auto blocked = [&](const Vec3& p) {
        Vec3 hit;
        int polygon = -1;
        return tree.segmentBlocked(p + Vec3(0, 0.25f, 0), light, hit, polygon);
    };
    int judged = 0, shadowed = 0, wrong = 0;
    for (int y = 0; y < Pixels; ++y)
        for (int x = 0; x < Pixels; ++x) {
            const Vec3 p = floorPoint(x, y);
            if (distance(p, light) > 0.96f * radius) continue;  // the light ends there
            const bool hidden = blocked(p);
            const float band = 2 * 2 * distance(p, light) / FaceSize;
            bool edge = false;
            for (const float dx : {-band, 0.0f, band})
                for (const float dz : {-band, 0.0f, band})
                    edge = edge || std::abs(p.x + dx) > Half || std::abs(p.z + dz) > Half ||
                           underThePillar(p + Vec3(dx, 0, dz)) || blocked(p + Vec3(dx, 0, dz)) != hidden;
            if (edge) continue;
            ++judged;
            shadowed += hidden;
            const unsigned char value = floor.lit[size_t(y) * Pixels + size_t(x)];
            if (value != (hidden ? 0 : 255) && wrong++ < 5)
                ADD_FAILURE() << picture << ": floor at " << p.x << ", " << p.z << " should be "
                              << (hidden ? "shadowed" : "lit") << ": " << int(value);
        }
    EXPECT_EQ(wrong, 0) << picture;
    EXPECT_GT(shadowed, 1000) << picture << ": the pillar's shadow";
    return judged;
}

void expectMapsAsTheTreeSays(const Form& form, const std::function<std::vector<unsigned char>()>& readPixels) {
    const BspTree tree = roomWithAPillar();
    std::string failure;
    const std::unique_ptr<LevelBuffers> buffers = LevelBuffers::build(tree, failure);
    ASSERT_TRUE(buffers) << failure;
    Renderer renderer;
    const std::unique_ptr<ShadowCubes> cubes =
        ShadowCubes::make(renderer, *buffers, tree, form.language, form.storage, FaceSize, failure);
    ASSERT_TRUE(cubes) << failure;
    const std::string name = std::string("shadow-cubes-") + (form.storage == ShadowCubeStorage::DistanceR16 ? "r16"
                                                             : form.storage == ShadowCubeStorage::DistanceRgba8
                                                                 ? "rgba8"
                                                                 : "depth16");
    // A still light and one that moves; a third that reaches nothing gets no map.
    std::vector<Light> lights(3);
    lights[0].position = Vec3(-60, 100, 10);
    lights[0].radius = 380;
    lights[1].position = Vec3(20, 150, -120);
    lights[1].radius = 300;
    const std::vector<LightMotion> motions = {steadyLightMotion(lights[0]), {LightChange::Moving, 300, 300},
                                              steadyLightMotion(lights[2])};
    ASSERT_TRUE(cubes->setLights(renderer, lights, motions, failure)) << failure;
    EXPECT_EQ(cubes->figures().maps, 2);
    EXPECT_NE(cubes->textureOf(0), cubes->textureOf(1));
    EXPECT_EQ(cubes->textureOf(2), cubes->textureOf(-1)) << "the map with nothing in it";
    EXPECT_EQ(cubes->radiusOf(0), 380);
    for (int light = 0; light < 2; ++light) {
        const Floor floor = lookUpFloor(*cubes, renderer, light, lights[size_t(light)].position, form, readPixels);
        ASSERT_TRUE(floor.failure.empty()) << floor.failure;
        EXPECT_GT(expectAsTheTreeSays(tree, floor, lights[size_t(light)].position, lights[size_t(light)].radius,
                                      name + "-light-" + std::to_string(light)),
                  Pixels * Pixels / 3);
    }
    // Light 1 moves to the pillar's other side: its map is drawn again before a frame that
    // draws with it, the still one's is not, and the shadow falls the other way.
    lights[1].position = Vec3(150, 90, 60);
    const std::vector<int> drawn = {0, 1};
    GLint viewport[4] = {1, 2, 3, 4};
    gl.glViewport(7, 9, 50, 40);
    EXPECT_EQ(cubes->update(renderer, lights, drawn), 1);
    gl.glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(std::vector<GLint>(viewport, viewport + 4), (std::vector<GLint>{7, 9, 50, 40})) << "left as it was";
    EXPECT_EQ(cubes->update(renderer, lights, drawn), 0);
    const Floor moved = lookUpFloor(*cubes, renderer, 1, lights[1].position, form, readPixels);
    ASSERT_TRUE(moved.failure.empty()) << moved.failure;
    expectAsTheTreeSays(tree, moved, lights[1].position, lights[1].radius, name + "-light-1-moved");
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

class ShadowCubesCompatibilityGl : public ::testing::TestWithParam<ShadowCubeStorage> {};

TEST_P(ShadowCubesCompatibilityGl, EachLightsMapDarkensWhatTheTreeHides) {
    GlTestContext context(Pixels, Pixels);
    ASSERT_GL_CONTEXT(context);
    const LoadedShaderTables tables;
    ASSERT_TRUE(tables.gl2Load.loaded);
    ASSERT_TRUE(tables.framebuffers.loaded);
    expectMapsAsTheTreeSays({ShaderLanguage::Glsl120, GetParam()}, [&] { return context.readPixels(); });
}

INSTANTIATE_TEST_SUITE_P(Version120, ShadowCubesCompatibilityGl,
                         ::testing::Values(ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8),
                         [](const ::testing::TestParamInfo<ShadowCubeStorage>& param) {
                             return std::string(param.param == ShadowCubeStorage::DistanceR16 ? "r16" : "rgba8");
                         });

TEST(ShadowCubesCoreGl, TheDepthFormDarkensWhatTheTreeHides) {
    CoreGlTestContext context(Pixels, Pixels);
    ASSERT_CORE_GL_CONTEXT(context);
    expectMapsAsTheTreeSays({ShaderLanguage::Glsl330Core, ShadowCubeStorage::Depth16},
                            [&] { return context.readPixels(); });
}

}  // namespace
