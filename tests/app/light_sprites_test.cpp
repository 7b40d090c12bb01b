// Light sprites and coronas: their quads as the fixed-function stages draw them, through the
// recording GL, and the visibility times the corona step keeps.

#include "app/light_sprites.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/camera_motion.h"
#include "gfx/renderer.h"
#include "render/view.h"
#include "tests/support/recording_gl.h"

namespace {

// Looking along +z from the origin: right is +x, up +y, back -z.
const View straightAhead(Mat4::identity(), viewMatrix(CameraPose{}), {0, 0, 0});

Light light(Vec3 position, float radius, Vec4 colour) {
    Light l;
    l.position = position;
    l.radius = radius;
    l.colour = colour;
    return l;
}

// A corona light 700 units ahead, facing the eye at the origin, long visible.
Light coronaLight(float scale) {
    Light l = light({0, 0, 700}, 250, {1, 0.5f, 0.25f, 1});
    l.hasCorona = true;
    l.coronaDirection = Vec3(0, 0, -1);
    l.coronaScale = scale;
    return l;
}

std::vector<GlCall> quad(const Vec3& c, float s) {
    return {glCall("glBegin", GL_QUADS),
            glCall("glTexCoord2f", 0, 0),
            glCall("glVertex3f", c.x - s, c.y - s, c.z),
            glCall("glTexCoord2f", 1, 0),
            glCall("glVertex3f", c.x + s, c.y - s, c.z),
            glCall("glTexCoord2f", 1, 1),
            glCall("glVertex3f", c.x + s, c.y + s, c.z),
            glCall("glTexCoord2f", 0, 1),
            glCall("glVertex3f", c.x - s, c.y + s, c.z),
            glCall("glEnd")};
}

// The calls after the renderer's state: from the first colour or quad on (a colour already
// current is not sent again).
std::vector<GlCall> drawing(const std::vector<GlCall>& calls) {
    auto first = std::find_if(calls.begin(), calls.end(),
                              [](const GlCall& c) { return c.name == "glColor3f" || c.name == "glBegin"; });
    return {first, calls.end()};
}

class LightsDrawn : public testing::Test {
protected:
    void drawLightSprites(int texture, std::span<const Light> shown, bool all, const View& view) {
        FixedFunctionQuads(renderer).draw(lightSpriteQuads(texture, shown, all, view));
    }
    void drawCoronas(int texture, std::span<Light> shown, const View& view, double time, const SightBlocked& blocked) {
        FixedFunctionQuads(renderer).draw(coronaQuads(texture, shown, view, time, blocked));
    }

    RecordingGl recording{"GL_ARB_multitexture GL_ARB_texture_env_combine GL_EXT_texture_env_dot3"};
    Renderer renderer;
    std::vector<Light> lights = {light({0, 0, 100}, 700, {1, 1, 1, 1}), light({50, 10, 200}, 200, {1, 0, 0, 1}),
                                 light({-50, 0, 300}, 0, {0, 1, 0, 1})};
};

TEST_F(LightsDrawn, OnlyTheFirstLightHasASpriteUnlessAllAreShown) {
    recording.clear();
    drawLightSprites(-1, lights, false, straightAhead);
    std::vector<GlCall> expected = {glCall("glColor3f", 1, 1, 1)};
    const std::vector<GlCall> first = quad({0, 0, 100}, 35);
    expected.insert(expected.end(), first.begin(), first.end());
    EXPECT_EQ(drawing(recording.calls()), expected);
    EXPECT_EQ(recording.named("glBlendFunc"), std::vector<GlCall>{glCall("glBlendFunc", GL_ONE, GL_ONE)});

    recording.clear();
    drawLightSprites(-1, lights, true, straightAhead);
    const std::vector<GlCall> all = drawing(recording.calls());
    EXPECT_EQ(std::count(all.begin(), all.end(), glCall("glBegin", GL_QUADS)), 3);
    const std::vector<GlCall> second = quad({50, 10, 200}, 10);
    EXPECT_NE(std::search(all.begin(), all.end(), second.begin(), second.end()), all.end());
    // The light that is off has a sprite of size 0.
    const std::vector<GlCall> off = quad({-50, 0, 300}, 0);
    EXPECT_NE(std::search(all.begin(), all.end(), off.begin(), off.end()), all.end());
}

TEST_F(LightsDrawn, CoronasRecordSightAndDimWhenSmall) {
    std::vector<Light> coronas = {coronaLight(1.0f), light({0, 0, 50}, 300, {1, 1, 1, 1}), coronaLight(0.4f)};
    coronas[2].position = Vec3(10, 0, 700);
    std::vector<Vec3> asked;
    const SightBlocked blocked = [&](const Vec3& from, const Vec3& to) {
        EXPECT_EQ(from, Vec3(0, 0, 0));
        asked.push_back(to);
        return false;
    };
    recording.clear();
    drawCoronas(-1, coronas, straightAhead, 50000, blocked);
    // Only the lights with a corona are looked for.
    EXPECT_EQ(asked, (std::vector<Vec3>{coronas[0].position, coronas[2].position}));
    EXPECT_EQ(coronas[0].lastVisibleTime, 50000);
    EXPECT_EQ(coronas[0].lastHiddenTime, 0);
    const std::vector<GlCall> colours = recording.named("glColor3f");
    ASSERT_EQ(colours.size(), 2u);
    // Full colour at 120 and above; K - 20 hundredths of it below.
    EXPECT_EQ(colours[0], glCall("glColor3f", 1, 0.5f, 0.25f));
    const float k = coronas[2].coronaSize({0, 0, 0}, 50000);
    ASSERT_LT(k, 120);
    ASSERT_GT(k, 20);
    const Vec4 dimmed = (coronas[2].colour * 0.01f) * (k - 20);
    EXPECT_EQ(colours[1], glCall("glColor3f", dimmed.x, dimmed.y, dimmed.z));
}

TEST_F(LightsDrawn, AHiddenCoronaFadesOut) {
    std::vector<Light> coronas = {coronaLight(1.0f)};
    coronas[0].lastVisibleTime = 100000;  // seen until a moment ago
    const SightBlocked wall = [](const Vec3&, const Vec3&) { return true; };
    drawCoronas(-1, coronas, straightAhead, 110000, wall);
    EXPECT_EQ(coronas[0].lastHiddenTime, 110000);
    EXPECT_EQ(coronas[0].lastVisibleTime, 100000);
    EXPECT_NEAR(coronas[0].coronaSize({0, 0, 0}, 110000), 125, 1e-3) << "half way out";
    recording.clear();
    drawCoronas(-1, coronas, straightAhead, 130000, wall);
    EXPECT_EQ(recording.count("glBegin"), 0u) << "gone after 0.2 s";
}

}  // namespace
