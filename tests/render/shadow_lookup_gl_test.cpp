// The shadow lookups on Mesa, through the whole chain: triangles culled to the light
// (world/light_cube_cull.h), drawn into its cube by the caster pass, looked up over a receiver
// plane by the lookup functions, each form in its language (R16 and RGBA8 with #version 120,
// depth with 330 core), hard and soft:
// - a plane that is in its own map (two-sided), seen by the light from 0 to 89 degrees off its
//   normal, shadows none of itself; nor does one facing the light at any angle;
// - a thin wall standing on a floor shadows the floor from its foot on, where rays to the
//   light meet the wall, and nowhere else (a band of two map texels round the shadow's edge
//   aside), for a floor that is not in the map (it faces the light) and one that is.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "gfx/shadow_cube_map.h"
#include "platform/gl_window.h"
#include "tests/support/loaded_shader_tables.h"
#include "render/shadow_caster_pass.h"
#include "tests/render/shadow_receiver.h"
#include "tests/support/core_gl_context.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"
#include "world/light_cube_cull.h"

namespace {

constexpr int Pixels = 240;    // the receiver's picture, square
constexpr int FaceSize = 256;  // texels a side of each map face

// A scene for one light: the casters, and the plane whose points are looked up.
struct Scene {
    Vec3 light;
    float radius = 0;
    std::vector<ShadowTriangle> triangles;
    Vec3 origin, across, up, normal;
    float halfSize = 0;
    bool twoSided = false;

    // The world point at the centre of pixel (x, y), y counted from the bottom row.
    Vec3 pointAt(int x, int y) const {
        const float u = ((x + 0.5f) / Pixels * 2 - 1) * halfSize, v = ((y + 0.5f) / Pixels * 2 - 1) * halfSize;
        return origin + across * u + up * v;
    }
};

ShadowTriangle triangle(const Vec3& a, const Vec3& b, const Vec3& c, ShadowCasterSides sides) {
    ShadowTriangle t{{a, b, c}, {}, sides};
    t.plane = Plane::throughPolygon(t.corners.data(), 3);
    return t;
}

// A rectangle of two triangles, corners counter-clockwise seen from the side its normal faces.
void addRectangle(std::vector<ShadowTriangle>& out, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                  ShadowCasterSides sides) {
    out.push_back(triangle(a, b, c, sides));
    out.push_back(triangle(a, c, d, sides));
}

struct Form {
    ShaderLanguage language;
    ShadowCubeStorage storage;
    ShadowFilter filter;
    std::string name() const {
        std::string n = storage == ShadowCubeStorage::DistanceR16     ? "r16"
                        : storage == ShadowCubeStorage::DistanceRgba8 ? "rgba8"
                                                                      : "depth16";
        return n + (filter == ShadowFilter::Soft ? "-soft" : "-hard");
    }
};

// What the receiver's pixels show: the lookup's answer, 0 to 255, bottom row first.
struct Looked {
    std::vector<unsigned char> grey;
    std::string failure;
    unsigned char at(int x, int y) const { return grey[size_t(y) * Pixels + size_t(x)]; }
};

void setVector(const ShaderProgram& program, const char* name, const Vec3& v) {
    gl2.glUniform3f(program.uniformLocation(name), v.x, v.y, v.z);
}
void setFloat(const ShaderProgram& program, const char* name, float value) {
    gl2.glUniform1fv(program.uniformLocation(name), 1, &value);
}

// The whole chain for one scene in the current context: cull, draw the cube, look it up.
Looked lookUp(const Scene& scene, const Form& form, const std::function<std::vector<unsigned char>()>& readPixels) {
    Looked looked;
    std::vector<float> positions;
    std::vector<GLuint> triangleVertices;
    for (const ShadowTriangle& t : scene.triangles)
        for (const Vec3& corner : t.corners) {
            triangleVertices.push_back(GLuint(positions.size() / 3));
            positions.insert(positions.end(), {corner.x, corner.y, corner.z});
        }
    LightCubeTriangles culled;
    cullTrianglesToLight(scene.triangles, scene.light, scene.radius, culled);
    std::vector<GLuint> elements;
    const ShadowCubeElements faces = appendShadowElements(culled, triangleVertices, elements);
    // The receiver's quad after the casters.
    const GLuint quad = GLuint(positions.size() / 3);
    for (const auto& [u, v] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
        const Vec3 p = scene.origin + scene.across * (u * scene.halfSize) + scene.up * (v * scene.halfSize);
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    const size_t receiverFirst = elements.size();
    elements.insert(elements.end(), {quad, quad + 1, quad + 2, quad, quad + 2, quad + 3});

    // First: on a core context it binds a vertex array of its own, which the buffers go to.
    Renderer renderer;
    GLuint buffers[2] = {0, 0};
    gl2.glGenBuffers(2, buffers);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(), GL_STATIC_DRAW);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(elements.size() * sizeof(GLuint)), elements.data(),
                     GL_STATIC_DRAW);
    gl2.glVertexAttribPointer(ShadowPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    gl2.glEnableVertexAttribArray(ShadowPositionAttribute);

    auto map = ShadowCubeMap::create(form.storage, FaceSize, looked.failure);
    auto target = map ? ShadowCubeTarget::create(form.storage, FaceSize, looked.failure) : nullptr;
    auto pass = target ? ShadowCasterPass::build(renderer, form.language, form.storage, looked.failure) : nullptr;
    const ShaderAttribute attributes[] = {{ShadowPositionAttribute, "position"}};
    auto receiver =
        pass ? ShaderProgram::build(
                   "receiver", {"receiver.vert", shadow_receiver::vertexSource(form.language)},
                   {"receiver.frag", shadow_receiver::fragmentSource(form.language, form.storage, form.filter)},
                   attributes, looked.failure)
             : nullptr;
    if (receiver) {
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LESS);
        gl.glDepthMask(GL_TRUE);
        if (pass->draw(renderer, *target, *map, scene.light, scene.radius, faces, &looked.failure)) {
            gl.glDisable(GL_DEPTH_TEST);
            gl.glViewport(0, 0, Pixels, Pixels);
            gl.glClearColor(0.5f, 0.5f, 0.5f, 1);
            gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            gl2.glUseProgram(receiver->id());
            setVector(*receiver, "shadowLight", scene.light);
            setVector(*receiver, "planeOrigin", scene.origin);
            setVector(*receiver, "planeAcross", scene.across);
            setVector(*receiver, "planeUp", scene.up);
            setFloat(*receiver, "planeHalfSize", scene.halfSize);
            setVector(*receiver, "planeNormal", scene.normal);
            setFloat(*receiver, "twoSided", scene.twoSided ? 1.0f : 0.0f);
            setFloat(*receiver, "mapRadius", scene.radius);
            setFloat(*receiver, "faceSize", float(FaceSize));
            gl2.glUniform1i(receiver->uniformLocation("shadowMap"), 0);
            gl.glBindTexture(GL_TEXTURE_CUBE_MAP, map->texture());
            gl.glDrawElements(GL_TRIANGLES, 6, GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(receiverFirst * sizeof(GLuint)));
            gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
            gl2.glUseProgram(0);
            const GLenum error = gl.glGetError();
            if (error != GL_NO_ERROR) looked.failure = "GL error " + std::to_string(error);
            const std::vector<unsigned char> rgba = readPixels();
            looked.grey.resize(size_t(Pixels) * Pixels);
            for (size_t i = 0; i < looked.grey.size(); ++i) looked.grey[i] = rgba[4 * i];
        }
    }
    receiver.reset();
    gl2.glDisableVertexAttribArray(ShadowPositionAttribute);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glDeleteBuffers(2, buffers);
    return looked;
}

void savePicture(const Looked& looked, const std::string& name) {
    std::vector<unsigned char> rgba(looked.grey.size() * 4);
    for (size_t i = 0; i < looked.grey.size(); ++i) {
        rgba[4 * i] = rgba[4 * i + 1] = rgba[4 * i + 2] = looked.grey[i];
        rgba[4 * i + 3] = 255;
    }
    testing_pictures::savePicture(name, rgba, Pixels, Pixels);
}

// A plane `away` units from the light, tilted off every axis so that it crosses several faces
// of the cube; within the radius the light meets it at up to 83 degrees off its normal 30 units
// away, 89 degrees 4 units away.
Scene planeSeenAtGrazingAngles(bool twoSided, float away) {
    Scene s;
    s.light = Vec3(5, 40, -3);
    s.radius = 250;
    s.normal = Vec3(0.3f, 1, 0.2f);
    s.normal.normalize();
    s.across = cross(s.normal, Vec3(0, 0, 1));
    s.across.normalize();
    s.up = cross(s.normal, s.across);
    s.origin = s.light - s.normal * away;
    s.halfSize = s.radius;
    s.twoSided = twoSided;
    const Vec3 o = s.origin;
    const float h = s.halfSize;
    // Counter-clockwise seen from the light's side: across x up is the normal.
    addRectangle(s.triangles, o - s.across * h - s.up * h, o + s.across * h - s.up * h, o + s.across * h + s.up * h,
                 o - s.across * h + s.up * h, twoSided ? ShadowCasterSides::Both : ShadowCasterSides::Back);
    return s;
}

// The light 150 over a floor (y = -20), a thin wall 60 to its side standing on it (x = 63,
// from z = -37 to 43, 50 high), facing away from the light as line of sight needs it to block.
constexpr float FloorY = -20, WallX = 63, WallTop = 30, WallZ0 = -37, WallZ1 = 43;
Scene wallOnAFloor(bool twoSidedFloor) {
    Scene s;
    s.light = Vec3(3, 130, 2);
    s.radius = 300;
    s.normal = Vec3(0, 1, 0);
    s.across = Vec3(1, 0, 0);
    s.up = Vec3(0, 0, -1);  // across x up = the normal
    s.origin = Vec3(WallX, FloorY, 2);
    s.halfSize = 60;
    s.twoSided = twoSidedFloor;
    const Vec3 o = s.origin;
    addRectangle(s.triangles, o + Vec3(-60, 0, 60), o + Vec3(60, 0, 60), o + Vec3(60, 0, -60), o + Vec3(-60, 0, -60),
                 twoSidedFloor ? ShadowCasterSides::Both : ShadowCasterSides::Back);
    addRectangle(s.triangles, {WallX, FloorY, WallZ0}, {WallX, WallTop, WallZ0}, {WallX, WallTop, WallZ1},
                 {WallX, FloorY, WallZ1}, ShadowCasterSides::Back);
    return s;
}

// Whether the wall hides the light from a floor point.
bool wallHides(const Scene& s, const Vec3& p) {
    if (p.x <= WallX) return false;
    const double t = (WallX - p.x) / (double(s.light.x) - p.x);
    const double y = p.y + t * (s.light.y - p.y), z = p.z + t * (s.light.z - p.z);
    return y <= WallTop && z >= WallZ0 && z <= WallZ1;
}

// The two map texels' width on the receiver, about p.
float twoTexels(const Scene& s, const Vec3& p) { return 2 * 2 * distance(p, s.light) / FaceSize; }

void expectNoSelfShadowing(const Form& form, const std::function<std::vector<unsigned char>()>& read) {
    for (const auto& [twoSided, away] : {std::pair{true, 30.0f}, {false, 30.0f}, {true, 4.0f}}) {
        SCOPED_TRACE(twoSided ? "two-sided, in its own map" : "facing the light");
        SCOPED_TRACE(away);
        const Scene scene = planeSeenAtGrazingAngles(twoSided, away);
        const Looked looked = lookUp(scene, form, read);
        ASSERT_TRUE(looked.failure.empty()) << looked.failure;
        savePicture(looked, "shadow-grazing-" + form.name() + (twoSided ? "-two-sided" : "-one-sided") +
                                (away < 10 ? "-near" : ""));
        int checked = 0, dark = 0;
        double steepest = 0;
        for (int y = 0; y < Pixels; ++y)
            for (int x = 0; x < Pixels; ++x) {
                const Vec3 p = scene.pointAt(x, y);
                const float d = distance(p, scene.light);
                if (d > 0.97f * scene.radius) continue;  // the light ends there
                ++checked;
                steepest = std::max(steepest, std::acos(away / d) * 180 / 3.14159265);
                if (looked.at(x, y) != 255 && dark++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " at " << d
                                  << " from the light: " << int(looked.at(x, y));
            }
        EXPECT_EQ(dark, 0) << "of " << checked;
        EXPECT_GT(checked, Pixels * Pixels / 2);
        // Where the light all but grazes the plane, its own texels recede by tens of units
        // across one: the point looked up off the plane still sees the plane beyond it.
        EXPECT_GT(steepest, away < 10 ? 89.0 : 82.0);
    }
}

void expectShadowFromTheFoot(const Form& form, const std::function<std::vector<unsigned char>()>& read) {
    for (const bool twoSidedFloor : {false, true}) {
        SCOPED_TRACE(twoSidedFloor ? "a two-sided floor, in the map" : "a floor facing the light");
        const Scene scene = wallOnAFloor(twoSidedFloor);
        const Looked looked = lookUp(scene, form, read);
        ASSERT_TRUE(looked.failure.empty()) << looked.failure;
        savePicture(looked, "shadow-foot-" + form.name() + (twoSidedFloor ? "-two-sided" : "-one-sided"));
        int shadowed = 0, lit = 0, wrong = 0;
        for (int y = 0; y < Pixels; ++y)
            for (int x = 0; x < Pixels; ++x) {
                const Vec3 p = scene.pointAt(x, y);
                const bool hidden = wallHides(scene, p);
                const float band = twoTexels(scene, p);
                bool nearEdge = false;
                for (const float dx : {-band, 0.0f, band})
                    for (const float dz : {-band, 0.0f, band})
                        nearEdge = nearEdge || wallHides(scene, p + Vec3(dx, 0, dz)) != hidden;
                if (nearEdge) continue;
                const unsigned char value = looked.at(x, y);
                (hidden ? shadowed : lit) += 1;
                if (value != (hidden ? 0 : 255) && wrong++ < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " (" << p.x << ", " << p.z << ") should be "
                                  << (hidden ? "shadowed" : "lit") << ": " << int(value);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(shadowed, 1500);
        EXPECT_GT(lit, 20000);
        // Along the floor straight out from the light through the wall's middle: where the
        // shadow starts, against the foot at x = 63.
        const int row = Pixels / 2;
        int firstDark = -1;
        for (int x = 0; x < Pixels && firstDark < 0; ++x)
            if (looked.at(x, row) < 128) firstDark = x;
        ASSERT_GE(firstDark, 0);
        const Vec3 start = scene.pointAt(firstDark, row);
        std::printf("%s %s: the shadow starts %.2f units beyond the foot (a map texel there: %.2f)\n",
                    form.name().c_str(), twoSidedFloor ? "two-sided floor" : "floor facing the light", start.x - WallX,
                    twoTexels(scene, start) / 2);
        // Within a texel where the floor is not in the map; where it is, its own slope's bias
        // may move the start by another.
        EXPECT_LT(start.x - WallX, twoTexels(scene, start) / 2 * (twoSidedFloor ? 2 : 1));
    }
}

class ShadowLookupCompatibilityGl : public ::testing::TestWithParam<Form> {};

TEST_P(ShadowLookupCompatibilityGl, NoSelfShadowingAtGrazingAngles) {
    GlTestContext context(Pixels, Pixels);
    ASSERT_GL_CONTEXT(context);
    const LoadedShaderTables tables;
    ASSERT_TRUE(tables.gl2Load.loaded);
    ASSERT_TRUE(tables.framebuffers.loaded);
    expectNoSelfShadowing(GetParam(), [&] { return context.readPixels(); });
}

TEST_P(ShadowLookupCompatibilityGl, AWallsShadowStartsAtItsFoot) {
    GlTestContext context(Pixels, Pixels);
    ASSERT_GL_CONTEXT(context);
    const LoadedShaderTables tables;
    ASSERT_TRUE(tables.gl2Load.loaded);
    ASSERT_TRUE(tables.framebuffers.loaded);
    expectShadowFromTheFoot(GetParam(), [&] { return context.readPixels(); });
}

INSTANTIATE_TEST_SUITE_P(
    Version120, ShadowLookupCompatibilityGl,
    ::testing::Values(Form{ShaderLanguage::Glsl120, ShadowCubeStorage::DistanceR16, ShadowFilter::Hard},
                      Form{ShaderLanguage::Glsl120, ShadowCubeStorage::DistanceR16, ShadowFilter::Soft},
                      Form{ShaderLanguage::Glsl120, ShadowCubeStorage::DistanceRgba8, ShadowFilter::Hard},
                      Form{ShaderLanguage::Glsl120, ShadowCubeStorage::DistanceRgba8, ShadowFilter::Soft}),
    [](const ::testing::TestParamInfo<Form>& param) {
        std::string name = param.param.name();
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

class ShadowLookupCoreGl : public ::testing::TestWithParam<ShadowFilter> {};

TEST_P(ShadowLookupCoreGl, TheDepthFormNeitherShadowsItselfNorLosesTheFoot) {
    CoreGlTestContext context(Pixels, Pixels);
    ASSERT_CORE_GL_CONTEXT(context);
    const Form form{ShaderLanguage::Glsl330Core, ShadowCubeStorage::Depth16, GetParam()};
    expectNoSelfShadowing(form, [&] { return context.readPixels(); });
    expectShadowFromTheFoot(form, [&] { return context.readPixels(); });
}

INSTANTIATE_TEST_SUITE_P(Version330Core, ShadowLookupCoreGl, ::testing::Values(ShadowFilter::Hard, ShadowFilter::Soft),
                         [](const ::testing::TestParamInfo<ShadowFilter>& param) {
                             return std::string(param.param == ShadowFilter::Soft ? "soft" : "hard");
                         });

}  // namespace
