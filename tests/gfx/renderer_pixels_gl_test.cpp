// Both lighting set-ups drawn on Mesa through the Renderer, compared pixel by pixel with
// their formulas computed on the CPU from the very texels the lookups land on:
// - the texture environment: light-vector volume on unit 0 in Dot3NextUnit, a flat normal
//   map on unit 1 in ModulatePrimary: clamp(expand(tex0) · expand(tex1), 0, 1) × primary;
// - the specular bump program: attenuation volume, normal map, normalization cube map:
//   clamp(tex0 × primary × (expand(tex1) · expand(tex2))^8, 0, 1).
// The viewport is a 4 × 4 grid of patches, each drawn with constant texture coordinates at
// texel centres, so filtering returns the texel itself. The same draws with the cache off
// must give the same pixels. Each picture is written to test-pictures/ in the build tree.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/lookup_textures.h"
#include "gfx/renderer.h"
#include "tests/gfx/first_slots.h"
#include "gfx/specular_bump_program.h"
#include "gfx/texture.h"
#include "platform/gl_window.h"
#include "tests/gfx/test_textures.h"
#include "tests/support/gl_test_context.h"
#include "tests/support/test_pictures.h"

namespace {

constexpr int Grid = 4;
constexpr int PatchPixels = 32;
constexpr int Side = Grid * PatchPixels;

struct Rgb {
    double r, g, b;
};

// One patch: per-unit texture coordinates (unused units zero), the primary colour, and
// the colour the formula gives, 0 to 1.
struct Patch {
    std::array<std::array<float, 3>, 3> coordinates{};
    Rgb primary{};
    Rgb expected{};
};

double expand(uint8_t byte) { return 2.0 * byte / 255.0 - 1.0; }

double dot3(const uint8_t* a, const uint8_t* b) {
    return expand(a[0]) * expand(b[0]) + expand(a[1]) * expand(b[1]) + expand(a[2]) * expand(b[2]);
}

float texelCentre(int texel, int size) { return (float(texel) + 0.5f) / float(size); }

// The direction whose cube-map lookup lands on the centre of texel (s, t) of a face.
std::array<float, 3> cubeDirection(int face, int s, int t, int size) {
    const float sc = 2 * texelCentre(s, size) - 1, tc = 2 * texelCentre(t, size) - 1;
    switch (face) {
    case 0: return {1, -tc, -sc};
    case 1: return {-1, -tc, sc};
    case 2: return {sc, 1, tc};
    case 3: return {sc, -1, -tc};
    case 4: return {sc, -tc, 1};
    default: return {-sc, -tc, -1};
    }
}

Rgb patchColour(int i, int j) {
    const double levels[4] = {1.0, 0.75, 0.5, 0.25};
    return {levels[(i + j) % 4], levels[(i + 2 * j + 1) % 4], levels[(3 * i + j + 2) % 4]};
}

class RendererPixels : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_GL_CONTEXT(context);
        context.loadExtensions();
        ASSERT_TRUE(glExtensions.ATI_fragment_shader);
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadIdentity();
        gl.glOrtho(0, Grid, 0, Grid, -1, 1);
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadIdentity();
    }

    // Registers what both set-ups use, in start-up order, and uploads it.
    void registerTextures(Renderer& renderer) {
        ASSERT_EQ(renderer.addNormalizationCubeMap(CubeSize), NormalizationCubeMapTexture);
        ASSERT_EQ(renderer.addAttenuationVolume(AttenuationSize), AttenuationVolumeTexture);
        ASSERT_EQ(renderer.addLightVectorVolume(LightVectorSize), LightVectorVolumeTexture);
        flatNormals = renderer.addTexture(gfx_testing::writePngFile("flat-height.png", std::vector<uint8_t>(8 * 8 * 3, 90),
                                                                    8, 8, 3)
                                              .c_str());
        ASSERT_NE(flatNormals, -1);
        ASSERT_TRUE(renderer.makeNormalMap(flatNormals));
        tiltedNormals = renderer.addTexture(gfx_testing::writePngFile("tilted.png", tiltedNormalTexels(), Grid, Grid, 3)
                                                .c_str());
        ASSERT_NE(tiltedNormals, -1);
        ASSERT_TRUE(renderer.uploadAll());
    }

    // Normal (sx, sy, 1) normalised and packed, sx and sy from -0.6 to 0.6 over the grid.
    static std::vector<uint8_t> tiltedNormalTexels() {
        std::vector<uint8_t> texels;
        for (int row = 0; row < Grid; ++row)
            for (int column = 0; column < Grid; ++column) {
                const double sx = -0.6 + 0.4 * column, sy = 0.6 - 0.4 * row;
                const double length = std::sqrt(sx * sx + sy * sy + 1);
                for (const double v : {sx / length, sy / length, 1 / length}) texels.push_back(uint8_t((v + 1) * 127.5));
            }
        return texels;
    }

    // Draws every patch after one set of requests and an apply per patch; returns the frame.
    std::vector<uint8_t> draw(Renderer& renderer, const std::vector<Patch>& patches,
                              const std::function<void()>& request) {
        gl.glClearColor(0, 0, 0, 1);
        gl.glClear(GL_COLOR_BUFFER_BIT);
        for (int j = 0; j < Grid; ++j)
            for (int i = 0; i < Grid; ++i) {
                const Patch& patch = patches[size_t(j * Grid + i)];
                request();
                renderer.apply();
                gl.glBegin(GL_QUADS);
                const float corners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
                for (const auto& corner : corners) {
                    gl.glColor3f(float(patch.primary.r), float(patch.primary.g), float(patch.primary.b));
                    for (int unit = 0; unit < 3; ++unit) {
                        const auto& c = patch.coordinates[size_t(unit)];
                        glExtensions.glMultiTexCoord3fARB(GLenum(GL_TEXTURE0_ARB + unit), c[0], c[1], c[2]);
                    }
                    gl.glVertex2f(float(i) + corner[0], float(j) + corner[1]);
                }
                gl.glEnd();
            }
        // Release everything, as the end of a frame does, so the next renderer starts clean.
        renderer.apply();
        EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
        return context.readPixels();
    }

    void savePicture(const std::string& name, const std::vector<uint8_t>& rgba) {
        EXPECT_FALSE(testing_pictures::savePicture(name, rgba, Side, Side).empty());
    }

    // Every pixel inside each patch (its edges left out) against the patch's formula.
    void expectPatches(const std::vector<uint8_t>& rgba, const std::vector<Patch>& patches, double tolerance) {
        double worst = 0;
        for (int j = 0; j < Grid; ++j)
            for (int i = 0; i < Grid; ++i) {
                const Rgb& e = patches[size_t(j * Grid + i)].expected;
                const double expected[3] = {e.r * 255, e.g * 255, e.b * 255};
                for (int y = j * PatchPixels + 2; y < (j + 1) * PatchPixels - 2; ++y)
                    for (int x = i * PatchPixels + 2; x < (i + 1) * PatchPixels - 2; ++x)
                        for (int c = 0; c < 3; ++c) {
                            const double got = rgba[(size_t(y) * Side + x) * 4 + c];
                            worst = std::max(worst, std::fabs(got - expected[c]));
                            ASSERT_NEAR(got, expected[c], tolerance)
                                << "patch " << i << "," << j << " channel " << c << " pixel " << x << "," << y;
                        }
            }
        std::printf("largest difference from the formula: %.2f of 255\n", worst);
    }

    static constexpr int CubeSize = 32, AttenuationSize = 32, LightVectorSize = 64;
    GlTestContext context{Side, Side};
    int flatNormals = -1, tiltedNormals = -1;
};

std::vector<uint8_t> volumeTexels(void (*fill)(uint8_t*, int), int size, int components) {
    std::vector<uint8_t> texels(size_t(size) * size * size * components);
    fill(texels.data(), size);
    return texels;
}

TEST_F(RendererPixels, TextureEnvironmentDiffuseMatchesTheFormula) {
    const std::vector<uint8_t> lightVectors = volumeTexels(fillLightVectorVolume, LightVectorSize, 3);
    const uint8_t flat[3] = {127, 127, 255};  // what a constant height map becomes
    std::vector<Patch> patches;
    for (int j = 0; j < Grid; ++j)
        for (int i = 0; i < Grid; ++i) {
            // From above the surface to below it (dot product clamped to 0), leaning
            // sideways, near the centre (the falloff's cap) and further out.
            const int x = 24 + 4 * i, y = 26 + 3 * j - i, z = 36 + 5 * j - 3 * i;
            Patch patch;
            patch.coordinates[0] = {texelCentre(x, LightVectorSize), texelCentre(y, LightVectorSize),
                                    texelCentre(z, LightVectorSize)};
            patch.coordinates[1] = {0.5f, 0.5f, 0};
            patch.primary = patchColour(i, j);
            const uint8_t* texel = &lightVectors[((size_t(z) * LightVectorSize + y) * LightVectorSize + x) * 3];
            const double diffuse = std::clamp(dot3(texel, flat), 0.0, 1.0);
            patch.expected = {diffuse * patch.primary.r, diffuse * patch.primary.g, diffuse * patch.primary.b};
            patches.push_back(patch);
        }

    std::vector<uint8_t> frames[2];
    for (const Renderer::StateCache cache : {Renderer::StateCache::On, Renderer::StateCache::Off}) {
        Renderer renderer(cache);
        registerTextures(renderer);
        const int normals = flatNormals;
        frames[cache == Renderer::StateCache::Off] = draw(renderer, patches, [&renderer, normals] {
            renderer.requestTextures(LightVectorVolumeTexture, normals);
            renderer.requestModes(Dot3NextUnit, ModulatePrimary);
        });
        if (cache == Renderer::StateCache::On) {
            EXPECT_GT(renderer.counters().callsSkipped, 0u);
        }
        renderer.shutdown();
    }
    savePicture("texture-environment", frames[0]);
    expectPatches(frames[0], patches, 2);
    EXPECT_TRUE(frames[0] == frames[1]) << "the cache changed the picture";
}

TEST_F(RendererPixels, SpecularBumpProgramMatchesTheFormula) {
    const std::vector<uint8_t> attenuation = volumeTexels(fillAttenuationVolume, AttenuationSize, 1);
    const std::vector<uint8_t> normals = tiltedNormalTexels();
    std::vector<Patch> patches;
    for (int j = 0; j < Grid; ++j)
        for (int i = 0; i < Grid; ++i) {
            const int x = 15 + i, y = 13 + 2 * j, z = 16 - i + j;  // 240 at the centre, less further out
            // Mostly +Z texels near and less near each tilted normal; the last row looks up
            // -Z: a negative dot product gives the same light, the power being even.
            const int face = j == 3 ? 5 : 4;
            const int s = 6 + 6 * i, t = (face == 4 ? 6 + 6 * j : 25 - 6 * j) + 3 * ((i + j) % 4);
            Patch patch;
            patch.coordinates[0] = {texelCentre(x, AttenuationSize), texelCentre(y, AttenuationSize),
                                    texelCentre(z, AttenuationSize)};
            patch.coordinates[1] = {texelCentre(i, Grid), texelCentre(j, Grid), 0};
            patch.coordinates[2] = cubeDirection(face, s, t, CubeSize);
            patch.primary = patchColour(i, j);
            std::vector<uint8_t> cubeFace(size_t(CubeSize) * CubeSize * 3);
            fillNormalizationFace(cubeFace.data(), CubeSize, face);
            const double specular = std::pow(dot3(&normals[(size_t(j) * Grid + i) * 3],
                                                  &cubeFace[(size_t(t) * CubeSize + s) * 3]),
                                              8);
            const double tex0 = attenuation[(size_t(z) * AttenuationSize + y) * AttenuationSize + x] / 255.0;
            auto channel = [&](double primary) { return std::clamp(tex0 * primary * specular, 0.0, 1.0); };
            patch.expected = {channel(patch.primary.r), channel(patch.primary.g), channel(patch.primary.b)};
            patches.push_back(patch);
        }

    std::vector<uint8_t> frames[2];
    for (const Renderer::StateCache cache : {Renderer::StateCache::On, Renderer::StateCache::Off}) {
        Renderer renderer(cache);
        GLenum error = GL_NO_ERROR;
        ASSERT_EQ(recordFragmentShaderBumpProgram(renderer, error), SpecularBumpProgram);
        registerTextures(renderer);
        const int normalMap = tiltedNormals;
        frames[cache == Renderer::StateCache::Off] = draw(renderer, patches, [&renderer, normalMap] {
            renderer.requestTextures(AttenuationVolumeTexture, normalMap, NormalizationCubeMapTexture);
            renderer.requestProgram(SpecularBumpProgram);
        });
        renderer.shutdown();
    }
    savePicture("specular-bump-program", frames[0]);
    expectPatches(frames[0], patches, 2);
    EXPECT_TRUE(frames[0] == frames[1]) << "the cache changed the picture";
}

// What the cache claims, asked of GL itself after a mixed sequence of applies.
TEST_F(RendererPixels, TheCacheAgreesWithGl) {
    Renderer renderer;
    GLenum error = GL_NO_ERROR;
    ASSERT_EQ(recordFragmentShaderBumpProgram(renderer, error), SpecularBumpProgram);
    registerTextures(renderer);
    renderer.requestTextures(AttenuationVolumeTexture, tiltedNormals, NormalizationCubeMapTexture);
    renderer.requestProgram(SpecularBumpProgram);
    renderer.requestBlend(GL_ONE, GL_ONE);
    renderer.apply();
    renderer.requestTextures(LightVectorVolumeTexture, flatNormals);
    renderer.requestModes(Dot3NextUnit, ModulatePrimary);
    renderer.requestBlend(GL_DST_COLOR, GL_ZERO);
    renderer.apply();

    const GLenum targets[] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARB};
    const GLenum bindings[] = {GL_TEXTURE_BINDING_2D, GL_TEXTURE_BINDING_3D, GL_TEXTURE_BINDING_CUBE_MAP_ARB};
    for (int unit = 0; unit < 3; ++unit) {
        SCOPED_TRACE(unit);
        glExtensions.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        const int bound = renderer.boundTexture(unit);
        for (size_t k = 0; k < 3; ++k) {
            const bool expected = bound != -1 && renderer.texture(bound)->target() == targets[k];
            EXPECT_EQ(gl.glIsEnabled(targets[k]) == GL_TRUE, expected) << k;
            if (expected) {
                GLint name = 0;
                gl.glGetIntegerv(bindings[k], &name);
                EXPECT_EQ(name, renderer.texture(bound)->name());
            }
        }
        if (bound != -1) {
            GLint mode = 0;
            gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &mode);
            EXPECT_EQ(mode, renderer.boundMode(unit) == Modulate ? GL_MODULATE : GL_COMBINE_ARB);
        }
    }
    EXPECT_EQ(renderer.boundTexture(2), -1);
    EXPECT_FALSE(gl.glIsEnabled(GL_FRAGMENT_SHADER_ATI));
    EXPECT_TRUE(gl.glIsEnabled(GL_BLEND));
    GLint source = 0;
    gl.glGetIntegerv(GL_BLEND_SRC, &source);
    EXPECT_EQ(source, GL_DST_COLOR);
    glExtensions.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + renderer.activeUnit()));

    // Shutdown leaves every unit disabled on its own unit.
    renderer.shutdown();
    for (int unit = 0; unit < 3; ++unit) {
        glExtensions.glActiveTextureARB(GLenum(GL_TEXTURE0_ARB + unit));
        for (const GLenum target : targets) EXPECT_FALSE(gl.glIsEnabled(target)) << unit;
    }
    EXPECT_EQ(gl.glGetError(), GLenum(GL_NO_ERROR));
}

}  // namespace
