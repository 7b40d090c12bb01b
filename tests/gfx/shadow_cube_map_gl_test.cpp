// The shadow cube on Mesa: a small known scene (a closed room round the light, and in front of
// each of its six walls a small caster off the wall's centre) drawn into every face with
// minimal programs of the test's own, then
// - read back texel by texel and compared with the distances a ray cast on the CPU finds
//   through each texel's centre (the faces laid out by base/cube_faces.h);
// - sampled by a second program that GL points at the texels by its own face rule, drawing
//   each wall lit or shadowed: the casters' shadows must fall where rays say. A face whose
//   axes the table gets wrong reads back right (it is written and read by the same table)
//   but puts its shadow elsewhere.
// Both distance forms in a GL 2.1 context with #version 120 programs; the depth form with
// samplerCubeShadow in an OpenGL 3.3 core context with #version 330 core programs.

#include <GL/gl.h>
#include <GL/glext.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "base/cube_faces.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/shadow_cube_map.h"
#include "platform/gl_window.h"
#include "tests/support/core_gl_context.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/loaded_shader_tables.h"
#include "tests/support/test_pictures.h"
#include "tests/support/test_programs.h"

namespace {

const Vec3 LightAt(3, -2, 1);
constexpr float Radius = 100;
constexpr float WallDistance = 60, CasterDistance = 30;
constexpr int FaceSize = 64;
constexpr int Tile = 32;                  // pixels a wall of the sampling picture takes
constexpr float ShownExtent = 55;         // half the side of each wall the sampling shows
constexpr float SampleBias = 3 / Radius;  // the walls are in the map themselves

// An axis-aligned rectangle relative to the light: along world axis `axis` at `at`, spanning
// [lo, hi] in the other two axes (in increasing order of axis).
struct Rect {
    int axis;
    float at;
    std::array<float, 2> lo, hi;
};

std::array<int, 2> otherAxes(int axis) {
    return axis == 0 ? std::array{1, 2} : axis == 1 ? std::array{0, 2} : std::array{0, 1};
}

float component(const Vec3& v, int axis) { return v.data()[axis]; }

// The six walls, then the six casters, each off its wall's centre in both directions.
std::vector<Rect> scene() {
    std::vector<Rect> rects;
    for (int f = 0; f < CubeFaceCount; ++f) {
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        rects.push_back({f / 2, sign * WallDistance, {-WallDistance, -WallDistance}, {WallDistance, WallDistance}});
    }
    for (int f = 0; f < CubeFaceCount; ++f) {
        const float sign = f % 2 == 0 ? 1.0f : -1.0f;
        rects.push_back({f / 2, sign * CasterDistance, {2, -11}, {14, -1}});
    }
    return rects;
}

// Distance along direction dir from the light to the nearest rectangle; nullopt for none.
std::optional<double> castRay(const std::vector<Rect>& rects, const Vec3& dir, int* hit = nullptr) {
    std::optional<double> nearest;
    for (size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        const double along = component(dir, r.axis);
        if (along == 0 || (along > 0) != (r.at > 0)) continue;
        const double t = r.at / along;
        const auto others = otherAxes(r.axis);
        bool inside = true;
        for (int k = 0; k < 2; ++k) {
            const double c = t * component(dir, others[size_t(k)]);
            inside = inside && c >= r.lo[size_t(k)] && c <= r.hi[size_t(k)];
        }
        const double distance = t * length(dir);
        if (inside && (!nearest || distance < *nearest)) {
            nearest = distance;
            if (hit) *hit = int(i);
        }
    }
    return nearest;
}

// Two triangles a rectangle, in world space.
void appendRect(const Rect& r, std::vector<float>& positions, std::vector<GLuint>& indices) {
    const auto others = otherAxes(r.axis);
    const GLuint base = GLuint(positions.size() / 3);
    for (const auto& [u, v] :
         {std::pair{r.lo[0], r.lo[1]}, {r.hi[0], r.lo[1]}, {r.hi[0], r.hi[1]}, {r.lo[0], r.hi[1]}}) {
        Vec3 p;
        p.data()[r.axis] = r.at;
        p.data()[others[0]] = u;
        p.data()[others[1]] = v;
        p = p + LightAt;
        positions.insert(positions.end(), {p.x, p.y, p.z});
    }
    indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

// The shaders in one language: #version 120, or 330 core.
struct Language {
    bool core;
    std::string vertexHead() const {
        return core ? "#version 330 core\n#define attribute in\n#define varying out\n" : "#version 120\n";
    }
    std::string fragmentHead() const {
        return core ? "#version 330 core\n#define varying in\nout vec4 colour;\n#define gl_FragColor colour\n"
                    : "#version 120\n";
    }
};

const char* CasterVertex = R"(
attribute vec3 position;
uniform vec3 light, faceS, faceT, faceMajor;
uniform float radius;
varying vec3 fromLight;
void main() {
    vec3 v = position - light;
    fromLight = v;
    float ma = dot(v, faceMajor);
    float n = radius * 0.001;
    gl_Position = vec4(dot(v, faceS), dot(v, faceT), (ma * (radius + n) - 2.0 * radius * n) / (radius - n), ma);
}
)";

const char* CasterFragment = R"(
varying vec3 fromLight;
uniform float radius;
void main() {
    float d = clamp(length(fromLight) / radius, 0.0, 1.0);
#if defined(PACKED)
    float q = floor(d * 65535.0 + 0.5);
    float high = floor(q / 256.0);
    gl_FragColor = vec4(high / 255.0, (q - high * 256.0) / 255.0, 0.0, 1.0);
#elif defined(DEPTH)
    gl_FragDepth = d;
#else
    gl_FragColor = vec4(d);
#endif
}
)";

const char* SamplerVertex = R"(
attribute vec3 position;
uniform vec3 light, across, up;
uniform float extent;
varying vec3 fromLight;
void main() {
    vec3 v = position - light;
    fromLight = v;
    gl_Position = vec4(dot(v, across) / extent, dot(v, up) / extent, 0.0, 1.0);
}
)";

const char* SamplerFragment = R"(
varying vec3 fromLight;
uniform float radius, bias;
#if defined(DEPTH)
uniform samplerCubeShadow map;
#else
uniform samplerCube map;
#endif
void main() {
    float reference = length(fromLight) / radius - bias;
#if defined(DEPTH)
    float lit = texture(map, vec4(fromLight, reference));
#else
#if defined(PACKED)
    vec4 texel = floor(textureCube(map, fromLight) * 255.0 + 0.5);
    float stored = (texel.r * 256.0 + texel.g) / 65535.0;
#else
    float stored = textureCube(map, fromLight).r;
#endif
    float lit = reference <= stored ? 1.0 : 0.0;
#endif
    gl_FragColor = vec4(vec3(lit), 1.0);
}
)";

std::string defineFor(ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return "";
        case ShadowCubeStorage::DistanceRgba8:
            return "#define PACKED\n";
        case ShadowCubeStorage::Depth16:
            break;
    }
    return "#define DEPTH\n";
}

// The scene's geometry in buffers, drawn as one list of triangles or a range of it.
struct SceneBuffers {
    GLuint vertices = 0, indices = 0;
    GLsizei indexCount = 0;
    SceneBuffers() {
        std::vector<float> positions;
        std::vector<GLuint> list;
        for (const Rect& r : scene()) appendRect(r, positions, list);
        indexCount = GLsizei(list.size());
        gl2.glGenBuffers(1, &vertices);
        gl2.glBindBuffer(GL_ARRAY_BUFFER, vertices);
        gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(),
                         GL_STATIC_DRAW);
        gl2.glGenBuffers(1, &indices);
        gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
        gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(GLuint)), list.data(),
                         GL_STATIC_DRAW);
        gl2.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl2.glEnableVertexAttribArray(0);
    }
    ~SceneBuffers() {
        gl2.glDisableVertexAttribArray(0);
        gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl2.glDeleteBuffers(1, &vertices);
        gl2.glDeleteBuffers(1, &indices);
    }
    // Six indices a rectangle, in scene() order.
    void draw(int firstRect = 0, int rects = -1) const {
        const GLsizei count = rects < 0 ? indexCount : rects * 6;
        gl.glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                          reinterpret_cast<const void*>(size_t(firstRect) * 6 * sizeof(GLuint)));
    }
};

void setVector(GLuint program, const char* name, const Vec3& v) {
    gl2.glUniform3f(gl2.glGetUniformLocation(program, name), v.x, v.y, v.z);
}
void setFloat(GLuint program, const char* name, float value) {
    gl2.glUniform1fv(gl2.glGetUniformLocation(program, name), 1, &value);
}

void renderCube(ShadowCubeTarget& target, const ShadowCubeMap& map, GLuint caster, const SceneBuffers& buffers) {
    gl2.glUseProgram(caster);
    setVector(caster, "light", LightAt);
    setFloat(caster, "radius", Radius);
    gl.glEnable(GL_DEPTH_TEST);
    gl.glDepthFunc(GL_LESS);
    gl.glDepthMask(GL_TRUE);
    for (int f = 0; f < CubeFaceCount; ++f) {
        std::string failure;
        ASSERT_TRUE(target.beginFace(map, f, &failure)) << failure;
        setVector(caster, "faceS", CubeFaces[size_t(f)].s);
        setVector(caster, "faceT", CubeFaces[size_t(f)].t);
        setVector(caster, "faceMajor", CubeFaces[size_t(f)].major);
        buffers.draw();
    }
    target.end();
    gl.glDisable(GL_DEPTH_TEST);
}

// The stored distances of a face, over the radius.
std::vector<double> readFace(const ShadowCubeMap& map, int face) {
    const size_t texels = size_t(FaceSize) * FaceSize;
    std::vector<double> out(texels);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, map.texture());
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    const GLenum target = GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face);
    if (map.storage() == ShadowCubeStorage::DistanceRgba8) {
        std::vector<unsigned char> rgba(texels * 4);
        gl.glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        for (size_t i = 0; i < texels; ++i) out[i] = (rgba[4 * i] * 256.0 + rgba[4 * i + 1]) / 65535.0;
    } else {
        std::vector<unsigned short> values(texels);
        gl.glGetTexImage(target, 0, map.storage() == ShadowCubeStorage::Depth16 ? GL_DEPTH_COMPONENT : GL_RED,
                         GL_UNSIGNED_SHORT, values.data());
        for (size_t i = 0; i < texels; ++i) out[i] = values[i] / 65535.0;
    }
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    return out;
}

// Every texel whose centre and corners see the same rectangle holds its distance.
void expectReadBackDistances(const ShadowCubeMap& map) {
    const std::vector<Rect> rects = scene();
    int checked = 0, casterTexels = 0;
    for (int f = 0; f < CubeFaceCount; ++f) {
        SCOPED_TRACE(f);
        const std::vector<double> stored = readFace(map, f);
        int failures = 0;
        for (int row = 0; row < FaceSize; ++row)
            for (int column = 0; column < FaceSize; ++column) {
                int hit = -1;
                const std::optional<double> d = castRay(rects, cubeTexelDirection(f, column, row, FaceSize), &hit);
                ASSERT_TRUE(d.has_value());
                bool clean = true;
                for (const auto& [dc, dr] : {std::pair{-0.5, -0.5}, {0.5, -0.5}, {-0.5, 0.5}, {0.5, 0.5}}) {
                    const CubeFace& face = CubeFaces[size_t(f)];
                    const double sc = 2.0 * (column + 0.5 + dc) / FaceSize - 1,
                                 tc = 2.0 * (row + 0.5 + dr) / FaceSize - 1;
                    const Vec3 corner = face.major + face.s * float(sc) + face.t * float(tc);
                    int cornerHit = -1;
                    castRay(rects, corner, &cornerHit);
                    clean = clean && cornerHit == hit;
                }
                if (!clean) continue;
                ++checked;
                casterTexels += hit >= CubeFaceCount;
                const double expected = std::min(*d / Radius, 1.0);
                const double got = stored[size_t(row) * FaceSize + size_t(column)];
                if (std::fabs(got - expected) > 2.0 / 65535 + 1e-6 && failures++ < 5)
                    ADD_FAILURE() << "texel " << column << "," << row << ": " << got << " for " << expected;
            }
    }
    EXPECT_GT(checked, 6 * FaceSize * FaceSize * 9 / 10);
    EXPECT_GT(casterTexels, 6 * 20);
}

// Each wall drawn lit (white) or shadowed (black) by sampling the cube; shadowed exactly
// where the ray from the light meets a caster first, away from the shadows' edges.
void expectShadowsWhereRaysSay(const std::vector<unsigned char>& pixels, const std::string& picture) {
    testing_pictures::savePicture(picture, pixels, CubeFaceCount * Tile, Tile);
    const std::vector<Rect> rects = scene();
    int shadowed = 0, lit = 0;
    for (int f = 0; f < CubeFaceCount; ++f) {
        SCOPED_TRACE(f);
        const Rect& wall = rects[size_t(f)];
        const Rect& caster = rects[size_t(CubeFaceCount + f)];
        const auto others = otherAxes(wall.axis);
        for (int y = 0; y < Tile; ++y)
            for (int x = 0; x < Tile; ++x) {
                const float u = ((x + 0.5f) / Tile * 2 - 1) * ShownExtent,
                            v = ((y + 0.5f) / Tile * 2 - 1) * ShownExtent;
                // The caster's shadow on the wall is the caster scaled by the walls' distance.
                const float scale = WallDistance / CasterDistance;
                const float du = std::min(u - caster.lo[0] * scale, caster.hi[0] * scale - u);
                const float dv = std::min(v - caster.lo[1] * scale, caster.hi[1] * scale - v);
                const float inside = std::min(du, dv);
                if (std::fabs(inside) < 4) continue;  // a cube texel and a picture pixel from the edge
                Vec3 p;
                p.data()[wall.axis] = wall.at;
                p.data()[others[0]] = u;
                p.data()[others[1]] = v;
                int hit = -1;
                castRay(rects, p, &hit);
                const bool shouldShadow = hit != f;
                ASSERT_EQ(shouldShadow, inside > 0);
                const unsigned char value = pixels[(size_t(y) * CubeFaceCount * Tile + size_t(f * Tile + x)) * 4];
                if (shouldShadow) {
                    ++shadowed;
                    EXPECT_EQ(value, 0) << "pixel " << x << "," << y << " of wall " << f << " should be shadowed";
                } else {
                    ++lit;
                    EXPECT_EQ(value, 255) << "pixel " << x << "," << y << " of wall " << f << " should be lit";
                }
            }
    }
    EXPECT_GT(shadowed, 6 * 4);
    EXPECT_GT(lit, 6 * 500);
}

void drawWallsSampled(const ShadowCubeMap& map, GLuint sampler, const SceneBuffers& buffers) {
    gl.glClearColor(0.5f, 0.5f, 0.5f, 1);
    gl.glClear(GL_COLOR_BUFFER_BIT);
    gl2.glUseProgram(sampler);
    setVector(sampler, "light", LightAt);
    setFloat(sampler, "radius", Radius);
    setFloat(sampler, "bias", SampleBias);
    setFloat(sampler, "extent", ShownExtent);
    gl2.glUniform1i(gl2.glGetUniformLocation(sampler, "map"), 0);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, map.texture());
    for (int f = 0; f < CubeFaceCount; ++f) {
        const auto others = otherAxes(f / 2);
        Vec3 across, up;
        across.data()[others[0]] = 1;
        up.data()[others[1]] = 1;
        setVector(sampler, "across", across);
        setVector(sampler, "up", up);
        gl.glViewport(f * Tile, 0, Tile, Tile);
        buffers.draw(f, 1);
    }
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    gl2.glUseProgram(0);
}

struct Programs {
    GLuint caster = 0, sampler = 0;
    std::string log;
    Programs(ShadowCubeStorage storage, const Language& language) {
        const std::string define = defineFor(storage);
        caster = test_programs::build(language.vertexHead() + CasterVertex,
                                      language.fragmentHead() + define + CasterFragment, {{0, "position"}}, log);
        sampler = test_programs::build(language.vertexHead() + SamplerVertex,
                                       language.fragmentHead() + define + SamplerFragment, {{0, "position"}}, log);
    }
    ~Programs() {
        if (caster) gl2.glDeleteProgram(caster);
        if (sampler) gl2.glDeleteProgram(sampler);
    }
};

class ShadowCubeMapGl : public ::testing::TestWithParam<ShadowCubeStorage> {};

TEST_P(ShadowCubeMapGl, DistanceFormsHoldTheSceneAndShadowWhereRaysSay) {
    GlTestContext context(CubeFaceCount * Tile, Tile);
    ASSERT_GL_CONTEXT(context);
    const LoadedShaderTables tables;
    ASSERT_TRUE(tables.gl2Load.loaded);
    const FramebufferLoad& framebuffers = tables.framebuffers;
    ASSERT_TRUE(framebuffers.loaded) << framebuffers.reason;
    std::string failure;
    auto map = ShadowCubeMap::create(GetParam(), FaceSize, failure);
    ASSERT_TRUE(map) << failure;
    auto target = ShadowCubeTarget::create(GetParam(), FaceSize, failure);
    ASSERT_TRUE(target) << failure;
    const Programs programs(GetParam(), Language{false});
    ASSERT_TRUE(programs.caster && programs.sampler) << programs.log;
    const SceneBuffers buffers;
    renderCube(*target, *map, programs.caster, buffers);
    ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    expectReadBackDistances(*map);
    gl.glViewport(0, 0, context.width(), context.height());
    drawWallsSampled(*map, programs.sampler, buffers);
    ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    const bool r16 = GetParam() == ShadowCubeStorage::DistanceR16;
    expectShadowsWhereRaysSay(context.readPixels(), std::string("shadow-cube-") + (r16 ? "r16" : "rgba8"));
    // A target draws only into maps of its own storage and size, and only faces 0 to 5.
    auto smaller = ShadowCubeMap::create(GetParam(), FaceSize / 2, failure);
    ASSERT_TRUE(smaller) << failure;
    EXPECT_FALSE(target->beginFace(*smaller, 0, &failure));
    EXPECT_NE(failure.find(" map of 32 texels, face 0, for a "), std::string::npos) << failure;
    EXPECT_FALSE(target->beginFace(*map, 6, &failure));
    EXPECT_FALSE(target->beginFace(*map, -1));
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(BothDistanceForms, ShadowCubeMapGl,
                         ::testing::Values(ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8));

TEST(ShadowCubeMapCoreGl, TheDepthFormComparesInASamplerCubeShadow) {
    CoreGlTestContext context(CubeFaceCount * Tile, Tile);
    ASSERT_CORE_GL_CONTEXT(context);
    const std::string version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION));
    ASSERT_NE(version.find("Core Profile"), std::string::npos) << version;
    std::string failure;
    auto map = ShadowCubeMap::create(ShadowCubeStorage::Depth16, FaceSize, failure);
    ASSERT_TRUE(map) << failure;
    auto target = ShadowCubeTarget::create(ShadowCubeStorage::Depth16, FaceSize, failure);
    ASSERT_TRUE(target) << failure;
    const Programs programs(ShadowCubeStorage::Depth16, Language{true});
    ASSERT_TRUE(programs.caster && programs.sampler) << programs.log;
    const SceneBuffers buffers;
    renderCube(*target, *map, programs.caster, buffers);
    ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    expectReadBackDistances(*map);
    // The comparison is the sampler's: the texture compares, so a plain lookup is refused.
    GLint compareMode = 0;
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, map->texture());
    gl.glGetTexParameteriv(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_MODE, &compareMode);
    EXPECT_EQ(compareMode, GL_COMPARE_REF_TO_TEXTURE);
    gl.glViewport(0, 0, CubeFaceCount * Tile, Tile);
    drawWallsSampled(*map, programs.sampler, buffers);
    ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
    expectShadowsWhereRaysSay(context.readPixels(), "shadow-cube-depth16");
}

}  // namespace
