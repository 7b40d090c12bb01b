// The lit world on real pixels: a wall, a floor and a far tile no light reaches, two lights,
// drawn through drawLitWorld on Mesa by the fragment-shader path and, with that extension
// hidden, by the texture-environment path. Read-back pixels are compared with the formula
// evaluated on the CPU, and the depth left by the near-to-far walk with the projection's.
// The frames are written to test-pictures/ in the build tree, to be looked at.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "platform/gl_window.h"
#include "tests/gfx/test_textures.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"
#include "tests/render/lit_scene_model.h"
#include "world/bsp_tree.h"
#include "render/frame_counters.h"
#include "render/lighting.h"
#include "render/material_textures.h"
#include "render/view.h"
#include "world/frustum.h"
#include "world/light.h"

namespace {

constexpr int Width = 160, Height = 120;
const Vec3 Eye(0, 150, 260);
const Vec3 Target(0, 20, -40);
constexpr float Near = 1, Far = 1000;

// gluPerspective(75, 4:3, Near, Far) and a look-at view, column-major as GL holds them.
struct Camera {
    float projection[16] = {};
    float view[16] = {};
    Vec3 right, up, forward;

    Camera() {
        const double f = 1.0 / std::tan(75.0 * 3.14159265358979 / 360.0);
        projection[0] = float(f * Height / Width);
        projection[5] = float(f);
        projection[10] = (Far + Near) / (Near - Far);
        projection[11] = -1;
        projection[14] = 2 * Far * Near / (Near - Far);
        forward = Target - Eye;
        forward.normalize();
        right = cross(forward, Vec3(0, 1, 0));
        right.normalize();
        up = cross(right, forward);
        const Vec3 rows[3] = {right, up, -forward};
        for (int r = 0; r < 3; ++r) {
            view[0 + r] = rows[r].x;
            view[4 + r] = rows[r].y;
            view[8 + r] = rows[r].z;
            view[12 + r] = -dot(rows[r], Eye);
        }
        view[15] = 1;
    }

    // The world direction through the centre of pixel (x, y), y counted from the bottom.
    Vec3 ray(int x, int y) const {
        const double nx = 2.0 * (x + 0.5) / Width - 1, ny = 2.0 * (y + 0.5) / Height - 1;
        Vec3 d = right * float(nx / projection[0]) + up * float(ny / projection[5]) + forward;
        d.normalize();
        return d;
    }
    // Where a world point lands: pixel column and row (from the bottom) and window depth.
    void project(const Vec3& p, int& x, int& y, double& depth) const {
        const Vec3 e = p - Eye;
        const double ze = -dotWide(e, forward);
        const double xn = dotWide(e, right) * projection[0] / -ze, yn = dotWide(e, up) * projection[5] / -ze;
        x = int(std::floor((xn + 1) / 2 * Width));
        y = int(std::floor((yn + 1) / 2 * Height));
        depth = windowDepth(p);
    }
    double windowDepth(const Vec3& p) const {
        const double ze = -dotWide(p - Eye, forward);
        return ((projection[10] * ze + projection[14]) / -ze + 1) / 2;
    }
};

int addImage(Renderer& renderer, const char* name, int size, const std::vector<uint8_t>& texels) {
    return renderer.addTexture(gfx_testing::writePngFile(name, texels, uint32_t(size), uint32_t(size), 3).c_str());
}

std::vector<uint8_t> uniform(int w, int h, std::initializer_list<uint8_t> texel) {
    std::vector<uint8_t> out;
    for (int i = 0; i < w * h; ++i) out.insert(out.end(), texel);
    return out;
}

// Two colours in 2 x 2 cells of 32 texels.
std::vector<uint8_t> checker(int size) {
    std::vector<uint8_t> out;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool light = ((x / (size / 2)) + (y / (size / 2))) % 2 == 0;
            out.insert(out.end(), light ? std::initializer_list<uint8_t>{128, 128, 128}
                                        : std::initializer_list<uint8_t>{230, 170, 90});
        }
    return out;
}

Polygon quad(std::vector<Vec3> corners, const Vec3& u, const Vec3& v, int flags, int material) {
    Polygon p;
    p.vertices = std::move(corners);
    p.computePlane();
    p.setTextureFrame(p.vertices[0], u, v);
    p.flags = flags;
    p.material = material;
    return p;
}

std::vector<Light> sceneLights() {
    std::vector<Light> lights(2);
    lights[0].position = Vec3(-70, 40, 20);
    lights[0].radius = 160;
    lights[0].colour = Vec4(1, 1, 1, 1);
    lights[1].position = Vec3(80, 50, 40);
    lights[1].radius = 130;
    lights[1].colour = Vec4(1, 0.6f, 0.3f, 1);
    return lights;
}

// Level 0 of the texture registered at index, read back from GL through a unit the renderer
// binds for it.
lit_model::Texels readBack(Renderer& renderer, int index, GLenum target, GLenum face, GLenum format, int components) {
    renderer.requestTextures(index);
    renderer.apply();
    renderer.activateUnit(0);
    lit_model::Texels t;
    GLint w = 0, h = 0, d = 1;
    gl.glGetTexLevelParameteriv(face, 0, GL_TEXTURE_WIDTH, &w);
    gl.glGetTexLevelParameteriv(face, 0, GL_TEXTURE_HEIGHT, &h);
    if (target == GL_TEXTURE_3D) gl.glGetTexLevelParameteriv(face, 0, GL_TEXTURE_DEPTH, &d);
    t.width = w;
    t.height = h;
    t.depth = d;
    t.components = components;
    t.bytes.resize(size_t(w) * h * d * components);
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glGetTexImage(face, 0, format, GL_UNSIGNED_BYTE, t.bytes.data());
    return t;
}

struct Frame {
    std::vector<uint8_t> rgba;
    std::vector<float> depth;
    FrameCounters counters;
    Vec3 pixel(int x, int y) const {
        const uint8_t* p = &rgba[(size_t(y) * Width + x) * 4];
        return Vec3(p[0], p[1], p[2]) / 255.0f;
    }
};

class LitWorldPixels : public ::testing::Test {
protected:
    // Draws the scene and compares it with the model; specular tells which path the driver is
    // expected to offer.
    void drawAndCompare(bool specular, const char* imageName) {
        GlTestContext context(Width, Height);
        ASSERT_GL_CONTEXT(context);
        glExtensions = GlExtensions{};
        glExtensions.load(platform::glProcAddress);
        glExtensions.dropExtensionsWithoutEntryPoints();
        ASSERT_EQ(glExtensions.ATI_fragment_shader, specular);

        Renderer renderer;
        // Copies of the lookup textures the paths make for themselves, for reading back.
        const int cubeMap = renderer.addNormalizationCubeMap(32);
        const int attenuation = renderer.addAttenuationVolume(32);
        const int lightVectors = renderer.addLightVectorVolume(64);

        const int floorColour = addImage(renderer, "floor.png", 64, checker(64));
        const int wallColour = addImage(renderer, "wall.png", 16, uniform(16, 16, {150, 190, 230}));
        const int flatNormal = addImage(renderer, "flat.png", 16, uniform(16, 16, {128, 128, 255}));
        // A normal leaning towards +texU and -texV: (0.35, -0.2, 0.915).
        const int tiltedNormal = addImage(renderer, "tilted.png", 16, uniform(16, 16, {172, 102, 244}));
        ASSERT_GE(floorColour, 0);
        ASSERT_GE(tiltedNormal, 0);

        const int lit = PolySpecular;  // what the surfaces ask for; the path decides
        MaterialTextures materials;
        materials.set(0, {floorColour, flatNormal});
        materials.set(1, {wallColour, tiltedNormal});
        std::vector<Polygon> polygons;
        // The floor, 400 square at height 0, its colour cells 50 units wide.
        polygons.push_back(quad({{-200, 0, -200}, {-200, 0, 200}, {200, 0, 200}, {200, 0, -200}}, {0.01f, 0, 0},
                                {0, 0, 0.01f}, lit, 0));
        // The wall across the floor at z = -60, facing the camera.
        polygons.push_back(quad({{-200, 0, -60}, {200, 0, -60}, {200, 160, -60}, {-200, 160, -60}}, {0.01f, 0, 0},
                                {0, 0.01f, 0}, lit, 1));
        // A tile off to the right that neither light reaches.
        polygons.push_back(quad({{225, 0, -50}, {225, 0, 150}, {320, 0, 150}, {320, 0, -50}}, {0.01f, 0, 0},
                                {0, 0, 0.01f}, lit, 0));
        BspTree tree;
        tree.build(std::move(polygons), {1});
        renderer.uploadAll();
        const std::vector<Light> lights = sceneLights();

        // The combiner paths: the GLSL table is not loaded.
        Lighting lighting(renderer, askLightingDriver(renderer, Gl2Load{}));
        lighting.setLevel(tree, materials);
        const LightingChoice choice = lighting.choose(std::nullopt);
        ASSERT_EQ(choice.path, specular ? LightingPath::FragmentShader : LightingPath::TextureEnv) << choice.reason;

        const Camera camera;
        const View view(Mat4::fromColumns(camera.projection), Mat4::fromColumns(camera.view), Eye);
        gl.glClearColor(0.2f, 0.4f, 0.6f, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        Frame frame;
        for (const int pass : {0, 1}) lighting.drawPass(pass, view, lights, &frame.counters);
        gl.glFinish();
        frame.rgba = context.readPixels();
        frame.depth.resize(size_t(Width) * Height);
        gl.glReadPixels(0, 0, Width, Height, GL_DEPTH_COMPONENT, GL_FLOAT, frame.depth.data());
        ASSERT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));

        const std::string shot = testing_pictures::savePicture(imageName, frame.rgba, Width, Height);
        EXPECT_FALSE(shot.empty());
        std::printf("frame written to %s\n", shot.c_str());

        // Floor, wall and tile drawn, both lights on floor and wall, the tile filled black.
        EXPECT_EQ(frame.counters.polygonsDrawn, uint32_t(tree.nodeCount()));
        EXPECT_EQ(frame.counters.blackFills, 1u);
        EXPECT_EQ(frame.counters.lightPasses, 2 * (frame.counters.polygonsDrawn - 1));

        lit_model::Textures textures;
        textures.attenuation = readBack(renderer, attenuation, GL_TEXTURE_3D, GL_TEXTURE_3D, GL_LUMINANCE, 1);
        textures.lightVector = readBack(renderer, lightVectors, GL_TEXTURE_3D, GL_TEXTURE_3D, GL_RGB, 3);
        for (int f = 0; f < 6; ++f)
            textures.normalization.faces[size_t(f)] = readBack(renderer, cubeMap, GL_TEXTURE_CUBE_MAP_ARB,
                                                               GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X_ARB + f), GL_RGB, 3);
        textures.materials = materials;
        std::map<int, lit_model::Texels> images;
        for (const int index : {floorColour, wallColour, flatNormal, tiltedNormal})
            images[index] = readBack(renderer, index, GL_TEXTURE_2D, GL_TEXTURE_2D, GL_RGB, 3);
        textures.image = [&images](int index) -> const lit_model::Texels& { return images.at(index); };
        const lit_model::LitSceneModel model(tree, lights, Eye, specular, textures);

        comparePoints(camera, model, tree, frame, specular);
    }

    void comparePoints(const Camera& camera, const lit_model::LitSceneModel& model, const BspTree& tree,
                       const Frame& frame, bool specular) {
        enum Expect { Lit, Any, Black };  // Lit: clearly lit on both paths
        const struct {
            const char* name;
            Vec3 point;
            Expect expect;
        } samples[] = {
            {"floor under the white light", {-70, 0, 20}, Lit},
            {"floor at the white light's falloff edge", {-70, 0, 130}, Any},
            {"floor where the orange light's highlight falls", {25, 0, 70}, Lit},
            {"floor beyond both lights' reach", {190, 0, 110}, Black},
            {"wall lit by both lights", {10, 60, -60}, Lit},
            {"wall near the orange light", {90, 70, -60}, Any},
            {"tile no light reaches", {240, 0, 0}, Black},
        };
        // The program path raises a dot product of 8-bit texels to the eighth power: one step
        // in a cube-map texel moves a bright highlight by up to 8 steps.
        const float tolerance = (specular ? 10.0f : 6.0f) / 255;
        for (const auto& s : samples) {
            SCOPED_TRACE(s.name);
            int x, y;
            double depth;
            camera.project(s.point, x, y, depth);
            ASSERT_TRUE(x >= 0 && x < Width && y >= 0 && y < Height) << x << ", " << y;
            const std::optional<lit_model::Hit> hit = model.firstHit(camera.ray(x, y));
            ASSERT_TRUE(hit.has_value());
            const Polygon& p = tree.polygons()[size_t(hit->polygon)];
            const Vec3 expected = model.colourAt(p, hit->point);
            const Vec3 actual = frame.pixel(x, y);
            EXPECT_NEAR(actual.x, expected.x, tolerance) << "red at " << x << ", " << y;
            EXPECT_NEAR(actual.y, expected.y, tolerance) << "green";
            EXPECT_NEAR(actual.z, expected.z, tolerance) << "blue";
            if (s.expect == Black) {
                EXPECT_EQ(expected, Vec3(0, 0, 0));
            } else if (s.expect == Lit) {
                EXPECT_GT(expected.x + expected.y + expected.z, 0.15f) << "meant to be lit";
            }
            // The nearest polygon's depth, whatever lies behind it.
            EXPECT_NEAR(frame.depth[size_t(y) * Width + x], camera.windowDepth(hit->point), 2e-5);
        }

        // Where no polygon lies the clear colour and the cleared depth stay.
        ASSERT_FALSE(model.firstHit(camera.ray(2, Height - 3)).has_value());
        const Vec3 background = frame.pixel(2, Height - 3);
        EXPECT_NEAR(background.x, 0.2, 1.0 / 255);
        EXPECT_NEAR(background.y, 0.4, 1.0 / 255);
        EXPECT_NEAR(background.z, 0.6, 1.0 / 255);
        EXPECT_EQ(frame.depth[size_t(Height - 3) * Width + 2], 1.0f);

        // A grid over the whole frame, leaving out pixels next to a polygon's outline or a
        // colour cell's border, where a pixel's coverage decides.
        int compared = 0;
        float worst = 0;
        for (int y = 1; y < Height - 1; y += 3) {
            for (int x = 1; x < Width - 1; x += 3) {
                const std::optional<lit_model::Hit> hit = model.firstHit(camera.ray(x, y));
                if (!hit) continue;
                const Polygon& p = tree.polygons()[size_t(hit->polygon)];
                const Vec3 cell = model.colourTexel(p, hit->point);
                bool inside = true;
                for (int k = 0; k < 9 && inside; ++k) {
                    const std::optional<lit_model::Hit> near = model.firstHit(camera.ray(x + k % 3 - 1, y + k / 3 - 1));
                    inside = near && near->polygon == hit->polygon && model.colourTexel(p, near->point) == cell;
                }
                if (!inside) continue;
                const Vec3 expected = model.colourAt(p, hit->point), actual = frame.pixel(x, y);
                const float error = std::max({std::fabs(actual.x - expected.x), std::fabs(actual.y - expected.y),
                                              std::fabs(actual.z - expected.z)});
                worst = std::max(worst, error);
                ++compared;
                EXPECT_LE(error, tolerance) << "at " << x << ", " << y << ": " << actual.x << " " << actual.y << " "
                                            << actual.z << " against " << expected.x << " " << expected.y << " "
                                            << expected.z;
            }
        }
        std::printf("%d grid pixels compared, largest difference %.1f / 255\n", compared, double(worst * 255));
        EXPECT_GT(compared, 600);
    }
};

TEST_F(LitWorldPixels, FragmentShaderPath) { drawAndCompare(true, "lit_world_fragment_shader"); }

// Mesa reads the override when a context is made; the variable is gone again afterwards.
TEST_F(LitWorldPixels, TextureEnvironmentPath) {
    struct HiddenFragmentShader {
        HiddenFragmentShader() { setenv("MESA_EXTENSION_OVERRIDE", "-GL_ATI_fragment_shader", 1); }
        ~HiddenFragmentShader() { unsetenv("MESA_EXTENSION_OVERRIDE"); }
    } hidden;
    drawAndCompare(false, "lit_world_texture_environment");
}

}  // namespace
