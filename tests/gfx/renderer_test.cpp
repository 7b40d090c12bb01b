// The Renderer's request/apply cycle against the recording GL: what an apply sends for
// each transition, what the cache saves, the reset after every apply, the checks on
// indices and units, the debugging mode without cache, and shutdown.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "gfx/combiner_program.h"
#include "gfx/lookup_textures.h"
#include "gfx/renderer.h"
#include "tests/gfx/first_slots.h"
#include "gfx/texture.h"
#include "image/image.h"
#include "tests/gfx/test_textures.h"
#include "tests/support/recording_gl.h"

namespace {

using Calls = std::vector<GlCall>;

// Every Renderer built on this list gets multitexture, all three texture targets and the combine
// modes. Its only fragment program extension is GL_ATI_fragment_shader, so the program calls
// expected below are glBindFragmentShaderATI and GL_FRAGMENT_SHADER_ATI switches.
const char* const everyExtensionUsed =
    "GL_ARB_multitexture GL_EXT_texture3D GL_ARB_texture_cube_map GL_ARB_texture_env_combine "
    "GL_ARB_texture_env_dot3 GL_ARB_texture_env_crossbar GL_ATI_fragment_shader";

// The full glTexEnvi sequence for a unit entering a mode while GL holds none of its combine
// settings. No unit switch is included, so a caller puts glActiveTextureARB in front where one is
// due. The order matters, since the tests compare whole call lists.
Calls modeCalls(int mode, int unit) {
    auto env = [](GLenum name, double value) { return glCall("glTexEnvi", GL_TEXTURE_ENV, name, value); };
    switch (mode) {
    case Modulate: return {env(GL_TEXTURE_ENV_MODE, GL_MODULATE)};
    case Replace: return {env(GL_TEXTURE_ENV_MODE, GL_REPLACE)};
    case ModulatePrimary:
        return {env(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),     env(GL_COMBINE_RGB_ARB, GL_MODULATE),
                env(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB),      env(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR),
                env(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB), env(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR),
                env(GL_RGB_SCALE_ARB, 1)};
    // Dot3NextUnit ends here. Its two sources name units explicitly, not the previous stage: for
    // unit 0 they are GL_TEXTURE0_ARB and GL_TEXTURE1_ARB. Reading another unit's texture is what
    // the crossbar extension in the list above permits.
    default:
        return {env(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),       env(GL_COMBINE_RGB_ARB, 0x86AF),
                env(GL_SOURCE0_RGB_ARB, GL_TEXTURE0_ARB + unit), env(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR),
                env(GL_SOURCE1_RGB_ARB, GL_TEXTURE0_ARB + unit + 1), env(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR),
                env(GL_RGB_SCALE_ARB, 1)};
    }
}

// The left side is taken by value, so the append changes a copy and neither operand. Chains of
// literal lists and modeCalls() can therefore be written in the order GL should see them.
Calls operator+(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A renderer on the recording GL holding the three lookup textures and two 2D textures,
// all uploaded: GL names 1 (cube map) to 5 (second 2D texture).
class RendererTest : public ::testing::Test {
protected:
    // Registry indices are given in order of registration. The three lookup textures take 0 to 2,
    // so the first 2D texture is 3. The constructor checks each returned index against these
    // constants.
    static constexpr int Flat = 3;  // 2D textures
    static constexpr int Bumps = 4;

    // The cache mode is a parameter so that a derived fixture can turn the cache off, while the
    // default lets TEST_F build this one without arguments. The checks are EXPECT and not ASSERT
    // because ASSERT returns from the function, which a constructor does not allow.
    explicit RendererTest(Renderer::StateCache cache = Renderer::StateCache::On)
        : recording(everyExtensionUsed), renderer(std::make_unique<Renderer>(cache)) {
        EXPECT_EQ(renderer->addNormalizationCubeMap(2), NormalizationCubeMapTexture);
        EXPECT_EQ(renderer->addAttenuationVolume(2), AttenuationVolumeTexture);
        EXPECT_EQ(renderer->addLightVectorVolume(2), LightVectorVolumeTexture);
        EXPECT_EQ(renderer->addTexture(gfx_testing::writeTestPng("flat.png", 2, 2, 3).c_str()), Flat);
        EXPECT_EQ(renderer->addTexture(gfx_testing::writeTestPng("bumps.png", 2, 2, 3).c_str()), Bumps);
        EXPECT_TRUE(renderer->uploadAll());
        // Drops the calls made by set-up and upload, so that a test's first expected list starts
        // with its own apply.
        recording.clear();
    }
    // The GL name of a registry index: names were handed out from 1 in upload order, so Flat,
    // index 3, has name 4. It is a double to go straight into glCall's arguments.
    static double name(int index) { return index + 1; }
    // Applies the pending requests and takes the recorded calls out, leaving the recording empty.
    // Successive applied() calls thus see only their own traffic, but a bare renderer->apply()
    // leaves its calls behind and needs a recording.clear() before the next comparison.
    Calls applied() {
        EXPECT_TRUE(renderer->apply());
        return recording.take();
    }

    RecordingGl recording;  // outlives the renderer, whose destructor still calls GL
    std::unique_ptr<Renderer> renderer;
};

TEST_F(RendererTest, FirstApplySendsEachUnitThenTheSameRequestSendsNothing) {
    renderer->requestTextures(LightVectorVolumeTexture, Bumps);
    renderer->requestModes(Dot3NextUnit, ModulatePrimary);
    // Unit 0 gets no glActiveTextureARB because it is already the active unit. The list has 2 + 7
    // + 3 + 7 = 19 calls.
    const Calls expected =
        Calls{glCall("glEnable", GL_TEXTURE_3D), glCall("glBindTexture", GL_TEXTURE_3D, name(LightVectorVolumeTexture))} +
        modeCalls(Dot3NextUnit, 0) +
        Calls{glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glEnable", GL_TEXTURE_2D),
              glCall("glBindTexture", GL_TEXTURE_2D, name(Bumps))} +
        modeCalls(ModulatePrimary, 1);
    EXPECT_EQ(applied(), expected);
    // Equality with the list size shows that the counter takes each GL call singly, the seven
    // glTexEnvi of a mode included, and that the fixture's uploads were not counted.
    EXPECT_EQ(renderer->counters().callsSent, expected.size());

    // The counters run on over the renderer's life, so a copy is kept to measure the second apply
    // alone. Skips are counted per piece of state, not per GL call: an unchanged mode is one skip
    // although it would have been seven calls.
    const RenderStateCounters before = renderer->counters();
    renderer->requestTextures(LightVectorVolumeTexture, Bumps);
    renderer->requestModes(Dot3NextUnit, ModulatePrimary);
    EXPECT_EQ(applied(), Calls{});
    EXPECT_EQ(renderer->counters().callsSent, before.callsSent);
    EXPECT_EQ(renderer->counters().callsSkipped - before.callsSkipped, 4u);  // two textures, two modes
    EXPECT_EQ(renderer->counters().applies, 2u);
}

// Uses three units, one for each kind of target, plus a program and blending, so that a single
// empty apply has something of every kind to release.
TEST_F(RendererTest, AnEmptyApplyReleasesEverythingTheLastOneUsed) {
    ASSERT_EQ(renderer->addFragmentShaderProgram(), 0);
    ASSERT_TRUE(renderer->endProgram(0));
    renderer->requestTextures(AttenuationVolumeTexture, Bumps, NormalizationCubeMapTexture);
    renderer->requestProgram(SpecularBumpProgram);
    renderer->requestBlend(GL_ONE, GL_ONE);
    renderer->apply();
    recording.clear();
    // The units are worked through upwards, so the last one used stays selected. The expected list
    // relies on this: it must begin by switching back from unit 2 to unit 0.
    ASSERT_EQ(renderer->activeUnit(), 2);

    // Nothing requested: the requests were reset by the last apply.
    const Calls expected = {
        glCall("glActiveTextureARB", GL_TEXTURE0_ARB), glCall("glDisable", GL_TEXTURE_3D),
        glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glDisable", GL_TEXTURE_2D),
        glCall("glActiveTextureARB", GL_TEXTURE2_ARB), glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB),
        glCall("glDisable", GL_FRAGMENT_SHADER_ATI),   glCall("glDisable", GL_BLEND),
    };
    EXPECT_EQ(applied(), expected);
    // boundTexture() reports what a unit is using, not what GL still holds. No glBindTexture was
    // sent to unbind anything, yet each unit now answers -1.
    for (int unit = 0; unit < renderer->unitCount(); ++unit) EXPECT_EQ(renderer->boundTexture(unit), -1);
    EXPECT_EQ(renderer->boundProgram(), -1);
    EXPECT_FALSE(renderer->blendingEnabled());
}

TEST_F(RendererTest, ReplacingATextureSwitchesTargetsOnlyWhenTheyDiffer) {
    renderer->requestTextures(Flat);
    renderer->apply();
    recording.clear();

    // Both textures are 2D, so the enabled target stays as it is and one bind is enough.
    renderer->requestTextures(Bumps);
    EXPECT_EQ(applied(), Calls{glCall("glBindTexture", GL_TEXTURE_2D, name(Bumps))});
    // Going from 2D to 3D, the old target is switched off as well as the new one on.
    // Fixed-function GL picks one by precedence when several targets of a unit are enabled, so a
    // leftover 3D or cube map target would hide a 2D texture.
    renderer->requestTextures(AttenuationVolumeTexture);
    EXPECT_EQ(applied(), (Calls{glCall("glDisable", GL_TEXTURE_2D), glCall("glEnable", GL_TEXTURE_3D),
                                glCall("glBindTexture", GL_TEXTURE_3D, name(AttenuationVolumeTexture))}));
}

TEST_F(RendererTest, AUnitWithoutTextureKeepsItsMode) {
    renderer->requestTextures(Flat);
    renderer->requestModes(Replace);
    renderer->apply();
    // A mode asked for on a unit without texture is not sent, and boundMode() must go on saying
    // Replace, which is what GL still has. Had ModulatePrimary been noted here, the next request
    // for Replace would send a glTexEnvi that GL does not need.
    renderer->requestTextures(-1);
    renderer->requestModes(ModulatePrimary);
    EXPECT_EQ(renderer->apply(), true);
    EXPECT_EQ(renderer->boundMode(0), Replace);
    recording.clear();
    renderer->requestTextures(Flat);
    renderer->requestModes(Replace);
    // Its texture is still bound to the disabled target, too.
    EXPECT_EQ(applied(), (Calls{glCall("glEnable", GL_TEXTURE_2D)}));
}

// GL keeps what a disabled target is bound to, the combine settings of a unit in another mode
// and the program of a disabled kind: enabling them again sends only what GL lacks.
TEST_F(RendererTest, EnablingAgainSendsOnlyWhatGlDoesNotHold) {
    ASSERT_EQ(renderer->addFragmentShaderProgram(), 0);
    ASSERT_TRUE(renderer->endProgram(0));
    // Only sets requests. Each apply resets them, so the pass has to be requested again before
    // every apply that should draw it.
    auto lightPass = [this] {
        renderer->requestTextures(LightVectorVolumeTexture, Bumps);
        renderer->requestModes(Dot3NextUnit, ModulatePrimary);
    };
    lightPass();
    renderer->apply();
    renderer->requestTextures(Flat);  // a colour pass: unit 0 in Modulate, unit 1 off
    renderer->apply();
    recording.clear();
    lightPass();
    // The colour pass touched unit 1 last, hence the switch to unit 0. There the 3D target still
    // holds the light vector volume, and only GL_TEXTURE_ENV_MODE had changed, so one glTexEnvi
    // replaces seven. Unit 1 kept both its texture and its mode while it was off, and needs just
    // its target enabled.
    EXPECT_EQ(applied(), (Calls{glCall("glActiveTextureARB", GL_TEXTURE0_ARB), glCall("glDisable", GL_TEXTURE_2D),
                                glCall("glEnable", GL_TEXTURE_3D),
                                glCall("glTexEnvi", GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB),
                                glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glEnable", GL_TEXTURE_2D)}));
    EXPECT_EQ(renderer->boundTexture(0), LightVectorVolumeTexture);
    EXPECT_EQ(renderer->boundMode(0), Dot3NextUnit);

    renderer->requestProgram(SpecularBumpProgram);
    renderer->apply();
    renderer->apply();  // the program's kind disabled
    recording.clear();
    renderer->requestProgram(SpecularBumpProgram);
    // No glBindFragmentShaderATI is expected: disabling the kind left the program bound, and the
    // cache remembers that.
    EXPECT_EQ(applied(), Calls{glCall("glEnable", GL_FRAGMENT_SHADER_ATI)});

    // An upload binds its texture to the active unit: what that unit held is sent again.
    renderer->apply();
    ASSERT_EQ(renderer->addTexture(gfx_testing::writeTestPng("late.png", 2, 2, 3).c_str()), 5);
    renderer->uploadAll();
    // The upload used whichever unit was active, so the test asks for it and puts Bumps on that
    // same unit. Unit 1's 2D target held Bumps from the light pass. If the cache still believed so
    // after the upload, only glEnable would be sent and the unit would draw with the new texture.
    const int unit = renderer->activeUnit();
    recording.clear();
    if (unit == 0) renderer->requestTextures(Bumps);
    else renderer->requestTextures(-1, Bumps);
    const Calls calls = applied();
    EXPECT_NE(std::find(calls.begin(), calls.end(), glCall("glBindTexture", GL_TEXTURE_2D, name(Bumps))), calls.end())
        << "unit " << unit;
}

// A shadow cube is made with its texture, bound on the active unit as an upload is: the
// renderer owns it, binds it like any other texture and forgets what that unit held.
TEST_F(RendererTest, AShadowCubeMapIsTheRenderersAndLeavesNoStaleBinding) {
    recording.answerInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 2048);
    // Puts a cube map on the active unit first, so that making the shadow cube has a binding of
    // the same target to disturb.
    renderer->requestTextures(NormalizationCubeMapTexture);
    renderer->apply();
    ASSERT_EQ(renderer->activeUnit(), 0);
    recording.clear();
    std::string failure;
    // Five textures are registered already, so the shadow cube gets index 5 and, by name(), GL
    // name 6.
    const int map = renderer->addShadowCubeMap(ShadowCubeStorage::DistanceR16, 16, failure);
    ASSERT_EQ(map, 5) << failure;
    ASSERT_NE(renderer->shadowCubeMap(map), nullptr);
    EXPECT_EQ(renderer->shadowCubeMap(map)->faceSize(), 16);
    EXPECT_EQ(renderer->shadowCubeMap(Flat), nullptr) << "no other kind of texture";
    EXPECT_EQ(renderer->shadowCubeMap(-1), nullptr);
    // The unit's cube map went back in place as the map's own was unbound.
    const Calls made = recording.take();
    // Counted and not compared as a list, because making the map sends other calls too. Exactly
    // one bind of the normalization cube map means that it was put back once.
    EXPECT_EQ(std::count(made.begin(), made.end(), glCall("glBindTexture", GL_TEXTURE_CUBE_MAP, name(NormalizationCubeMapTexture))), 1);
    // Another unit takes it by one unit's request; the first unit's cube map, put back at
    // once, needs nothing more.
    renderer->requestTextures(NormalizationCubeMapTexture);
    // Sets the request of unit 1 alone and leaves the one just made for unit 0 standing.
    EXPECT_TRUE(renderer->requestTexture(1, map));
    EXPECT_EQ(applied(), (Calls{glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glEnable", GL_TEXTURE_CUBE_MAP),
                                glCall("glBindTexture", GL_TEXTURE_CUBE_MAP, name(map))}));
    EXPECT_EQ(renderer->boundTexture(1), map);
    EXPECT_FALSE(renderer->requestTexture(-1, map)) << "no such unit";
    // Refused: no index, and why.
    recording.answerInteger(GL_MAX_CUBE_MAP_TEXTURE_SIZE, 8);
    // The size limit is read again for each map: the same side of 16 that passed under 2048 is
    // refused under 8. The caller gets -1 and finds the reason in failure.
    EXPECT_EQ(renderer->addShadowCubeMap(ShadowCubeStorage::DistanceR16, 16, failure), -1);
    EXPECT_NE(failure.find("beyond the driver's GL_MAX_CUBE_MAP_TEXTURE_SIZE of 8"), std::string::npos) << failure;
}

TEST_F(RendererTest, UnitsAreSelectedOnlyForWhatIsSent) {
    renderer->requestTextures(Flat, Bumps);
    renderer->apply();
    // The one-switch count below holds only if unit 1 is active beforehand. From unit 0 the change
    // would need no switch at all.
    ASSERT_EQ(renderer->activeUnit(), 1);
    recording.clear();
    // Unit 1 unchanged, unit 0 changed: one switch back to unit 0, none to unit 1.
    renderer->requestTextures(AttenuationVolumeTexture, Bumps);
    const Calls calls = applied();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front(), glCall("glActiveTextureARB", GL_TEXTURE0_ARB));
    size_t switches = 0;
    for (const GlCall& call : calls) switches += call.name == "glActiveTextureARB";
    EXPECT_EQ(switches, 1u);
}

TEST_F(RendererTest, BlendFactorsAreSentOnlyForANewPair) {
    struct Step {
        GLenum source, destination;
        Calls expected;
    };
    // The steps run on one renderer, so each expectation depends on the steps before it and their
    // order must be kept. GL_ONE, GL_ZERO yields the source unchanged, which is why that pair is
    // sent as blending switched off, not as new factors.
    const Step steps[] = {
        {GL_ONE, GL_ONE, {glCall("glBlendFunc", GL_ONE, GL_ONE), glCall("glEnable", GL_BLEND)}},
        {GL_ONE, GL_ONE, {}},
        {GL_ONE, GL_ZERO, {glCall("glDisable", GL_BLEND)}},
        {GL_ONE, GL_ZERO, {}},
        {GL_ONE, GL_ONE, {glCall("glEnable", GL_BLEND)}},  // the factors are still set
        {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, {glCall("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        renderer->requestBlend(steps[i].source, steps[i].destination);
        EXPECT_EQ(applied(), steps[i].expected) << "step " << i;
    }
    // applyBlend between applies, as the lighting does for its second and later lights.
    EXPECT_TRUE(renderer->applyBlend(GL_ONE, GL_ONE));
    // applyBlend sends at once, without an apply. Blending is still on from the last step, so only
    // the factors go out.
    EXPECT_EQ(recording.take(), Calls{glCall("glBlendFunc", GL_ONE, GL_ONE)});
    // The cache also tracks what applyBlend did: this apply knows that blending is on and turns it
    // off.
    EXPECT_EQ(applied(), Calls{glCall("glDisable", GL_BLEND)});  // the apply's request was reset
}

TEST_F(RendererTest, TheColourIsSentOnlyWhenItChanges) {
    // The two differ only in alpha, so a cache comparing just red, green and blue would wrongly
    // skip the second. 0.5 is exact in binary, which lets the recorded value be compared for
    // equality.
    const float opaqueRed[4] = {1, 0, 0, 1}, halfRed[4] = {1, 0, 0, 0.5f};
    struct Step {
        const float* rgba;  // null: the three-component form with red
        Calls expected;
    };
    const Step steps[] = {
        {nullptr, {glCall("glColor3f", 1, 0, 0)}},  // unknown at the start
        {nullptr, {}},
        {opaqueRed, {}},  // the three-component form meant alpha 1
        {halfRed, {glCall("glColor4fv", 1, 0, 0, 0.5)}},
        {nullptr, {glCall("glColor3f", 1, 0, 0)}},
    };
    const RenderStateCounters before = renderer->counters();
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].rgba)
            renderer->applyColour(steps[i].rgba);
        else
            renderer->applyColour(1, 0, 0);
        EXPECT_EQ(recording.take(), steps[i].expected) << "step " << i;
    }
    // Sent are the first, fourth and fifth steps. The fifth repeats the red of the fourth, but
    // glColor3f sets alpha back to 1, so it cannot be skipped.
    EXPECT_EQ(renderer->counters().callsSent - before.callsSent, 3u);
    EXPECT_EQ(renderer->counters().callsSkipped - before.callsSkipped, 2u);
}

TEST_F(RendererTest, ProgramBoundOnceAndReleasedWithItsTarget) {
    recording.clear();
    ASSERT_EQ(renderer->addFragmentShaderProgram(), 0);
    ASSERT_TRUE(renderer->endProgram(0));
    recording.clear();
    renderer->requestProgram(SpecularBumpProgram);
    // The program is bound before its kind is enabled. The last apply below, with nothing
    // requested, only disables the kind and does not unbind the program.
    EXPECT_EQ(applied(), (Calls{glCall("glBindFragmentShaderATI", 1), glCall("glEnable", GL_FRAGMENT_SHADER_ATI)}));
    renderer->requestProgram(SpecularBumpProgram);
    EXPECT_EQ(applied(), Calls{});
    EXPECT_EQ(applied(), Calls{glCall("glDisable", GL_FRAGMENT_SHADER_ATI)});
}

TEST_F(RendererTest, OutOfRangeRequestsAreNone) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas capture nothing and get the renderer
        // as their argument.
        bool (*request)(Renderer&);
    };
    const Case cases[] = {
        {"texture past the registry", [](Renderer& r) { return r.requestTextures(5); }},
        {"negative texture", [](Renderer& r) { return r.requestTextures(-7); }},
        {"texture on a fifth unit", [](Renderer& r) { return r.requestTextures(-1, -1, -1, 99); }},
        {"program past the registry", [](Renderer& r) { return r.requestProgram(0); }},
        {"unknown mode", [](Renderer& r) { return r.requestModes(5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Five textures are registered, so 5 is the first index past the end. Of the negative
        // values only -1 means no texture, hence the refusal of -7. For the mode case this result
        // is the only sign, since a unit without texture would send no mode anyway.
        EXPECT_FALSE(c.request(*renderer));
        EXPECT_EQ(applied(), Calls{});
        EXPECT_EQ(renderer->boundTexture(0), -1);
        EXPECT_EQ(renderer->boundProgram(), -1);
    }
    // Four units here, so a fourth request reaches a unit; asking units past the count for
    // nothing is no fault.
    EXPECT_TRUE(renderer->requestTextures(-1, -1, -1, Flat));
    renderer->apply();
    EXPECT_EQ(renderer->boundTexture(3), Flat);
    // Asking about a unit past the count answers -1, the same as for an unused unit.
    EXPECT_EQ(renderer->boundTexture(4), -1);
}

TEST_F(RendererTest, ATextureWithoutGlTextureLeavesTheUnitDisabled) {
    // Registered after the upload: it has no GL texture yet.
    const int late = renderer->addTexture(gfx_testing::writeTestPng("late.png", 2, 2, 3).c_str());
    ASSERT_EQ(late, 5);
    renderer->requestTextures(Flat);
    renderer->apply();
    recording.clear();
    // The request succeeds because the index is valid. That the texture has no GL name yet matters
    // only at the apply, which treats the unit as having none and switches Flat's target off, so
    // the unit does not go on drawing with Flat.
    EXPECT_TRUE(renderer->requestTextures(late));
    EXPECT_EQ(applied(), Calls{glCall("glDisable", GL_TEXTURE_2D)});
    EXPECT_EQ(renderer->boundTexture(0), -1);
    renderer->requestTextures(late);
    EXPECT_EQ(applied(), Calls{});
}

// Leaves unit 1 unused between two used ones. Shutdown must skip it, and must switch to each used
// unit before disabling its target, because glDisable of a texture target acts on the active unit
// alone.
TEST_F(RendererTest, ShutdownReleasesEachUnitOnItsUnitThenDeletesInRegistryOrder) {
    ASSERT_EQ(renderer->addFragmentShaderProgram(), 0);
    ASSERT_TRUE(renderer->endProgram(0));
    renderer->requestTextures(AttenuationVolumeTexture, -1, NormalizationCubeMapTexture);
    renderer->requestProgram(SpecularBumpProgram);
    renderer->apply();
    recording.clear();

    EXPECT_TRUE(renderer->shutdown());
    Calls expected = {glCall("glActiveTextureARB", GL_TEXTURE0_ARB), glCall("glDisable", GL_TEXTURE_3D),
                      glCall("glActiveTextureARB", GL_TEXTURE2_ARB), glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB)};
    // One glDeleteTextures per texture is expected, for names 1 to 5, and only after the units
    // have let go of them.
    for (int index = 0; index < renderer->textureCount(); ++index)
        expected.push_back(glCall("glDeleteTextures", 1, name(index)));
    EXPECT_EQ(recording.take(), expected);
    for (int index = 0; index < renderer->textureCount(); ++index)
        EXPECT_EQ(renderer->texture(index)->name(), Texture::NoName);

    // The destructor deletes the programs; the textures' GL names are gone already.
    renderer.reset();
    EXPECT_EQ(recording.take(), Calls{glCall("glDeleteFragmentShaderATI", 1)});
}

TEST_F(RendererTest, DestructorWithoutShutdownStillDeletesTheNames) {
    renderer.reset();
    // The three lookup textures and the two 2D ones. The recording can still be read here because
    // it is a member of the fixture, separate from the renderer.
    EXPECT_EQ(recording.count("glDeleteTextures"), 5u);
}

TEST(RendererUnits, CountFromTheDriver) {
    struct Case {
        const char* extensions;
        GLint reported;
        int expected;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", 4, 4},
        {"GL_ARB_multitexture", 8, 8},
        {"GL_ARB_multitexture", 0, 1},    // nonsense from the driver: one unit still works
        {"GL_ARB_multitexture", 500, 32},  // GL names no more units than that
        {"", 8, 1},                       // not asked without multitexture
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extensions);
        RecordingGl recording(c.extensions);
        // The answer must be in place before the Renderer is built. The count it derives is held
        // between 1 and 32: a reported 0 gives 1, and 500 gives 32.
        recording.answerInteger(GL_MAX_TEXTURE_UNITS_ARB, c.reported);
        Renderer renderer;
        EXPECT_EQ(renderer.unitCount(), c.expected);
        // One query in all for the constructor and unitCount() together.
        EXPECT_EQ(recording.count("glGetIntegerv"), c.extensions[0] ? 1u : 0u);
    }
}

// The list lacks GL_ARB_multitexture, so there is one unit, and glActiveTextureARB must not be
// called over the renderer's whole life: uploads, applies, activateUnit and shutdown.
TEST(RendererUnits, OneUnitNeverSwitchesUnits) {
    RecordingGl recording("GL_EXT_texture3D GL_ARB_texture_cube_map");
    Renderer renderer;
    ASSERT_EQ(renderer.addNormalizationCubeMap(2), 0);
    ASSERT_EQ(renderer.addAttenuationVolume(2), 1);
    renderer.uploadAll();
    // The false concerns unit 1 only. Unit 0's part of the same request stands, as boundTexture(0)
    // shows after the apply.
    EXPECT_FALSE(renderer.requestTextures(0, 1));  // unit 1 does not exist
    renderer.apply();
    EXPECT_EQ(renderer.boundTexture(0), 0);
    renderer.requestTextures(1);
    renderer.apply();
    renderer.activateUnit(0);
    // Unit 1 is out of range here, and the call must pass without sending anything.
    renderer.activateUnit(1);
    renderer.shutdown();
    EXPECT_EQ(recording.count("glActiveTextureARB"), 0u);
}

// A texture that cannot be loaded or generated is refused when it is added and takes up no index,
// so the registry stays empty. The volume sides tried are 0 and one more than the maximum. Methods
// taking an index then answer false or null for index 0.
TEST(RendererRegistry, FailuresGiveNoIndex) {
    RecordingGl recording(everyExtensionUsed);
    Renderer renderer;
    EXPECT_EQ(renderer.addTexture((gfx_testing::textureDir() + "/missing.png").c_str()), -1);
    EXPECT_EQ(renderer.addAttenuationVolume(0), -1);
    EXPECT_EQ(renderer.addLightVectorVolume(MaxLookupVolumeSide + 1), -1);
    EXPECT_EQ(renderer.textureCount(), 0);
    EXPECT_FALSE(renderer.makeNormalMap(0));
    EXPECT_FALSE(renderer.setTextureInternalFormat(0, GL_RGB5));
    EXPECT_EQ(renderer.texture(0), nullptr);
    EXPECT_EQ(renderer.texture(-1), nullptr);
}

TEST(RendererRegistry, UploadAllSaysWhetherEveryTextureWentUp) {
    RecordingGl recording("GL_ARB_multitexture GL_ARB_texture_cube_map");
    glExtensions.EXT_texture3D = false;  // GLX answers the core name: only a driver without it
    Renderer renderer;
    ASSERT_EQ(renderer.addNormalizationCubeMap(2), 0);
    ASSERT_EQ(renderer.addAttenuationVolume(2), 1);
    // False means that not every texture went up. It undoes nothing: the cube map keeps its GL
    // texture.
    EXPECT_FALSE(renderer.uploadAll());
    EXPECT_TRUE(renderer.texture(0)->hasGlTexture());
    EXPECT_FALSE(renderer.texture(1)->hasGlTexture());
    // The volume that could not go up is no texture: requesting it sends nothing.
    recording.clear();
    EXPECT_TRUE(renderer.requestTextures(1));
    renderer.apply();
    EXPECT_EQ(recording.calls(), Calls{});
    EXPECT_EQ(renderer.boundTexture(0), -1);
}

TEST(RendererRegistry, NormalMapAndInternalFormatByIndex) {
    RecordingGl recording(everyExtensionUsed);
    Renderer renderer;
    // The volume comes first to give makeNormalMap a valid index of the wrong kind, so its refusal
    // rests on the kind of texture and not on the range check.
    ASSERT_EQ(renderer.addAttenuationVolume(2), 0);
    const int bump = renderer.addTexture(gfx_testing::writeTestPng("height.png", 4, 4, 3).c_str());
    ASSERT_EQ(bump, 1);
    EXPECT_FALSE(renderer.makeNormalMap(0));  // not a 2D texture
    EXPECT_TRUE(renderer.makeNormalMap(bump));
    // Compared for equality, so no other flag may be set along with it.
    EXPECT_EQ(renderer.texture(bump)->flags(), NormalMapFlag);
    EXPECT_TRUE(renderer.setTextureInternalFormat(bump, GL_RGB5));
    EXPECT_EQ(renderer.texture(bump)->internalFormat(), GL_RGB5);
}

// Without the cache, every apply sends the whole requested state, the same each time.
class RendererWithoutCacheTest : public RendererTest {
protected:
    // Reuses the base fixture's textures and helpers with the cache off. The tests declared on
    // RendererTest are not run again for this class.
    RendererWithoutCacheTest() : RendererTest(Renderer::StateCache::Off) {}
};

TEST_F(RendererWithoutCacheTest, EveryApplySendsTheWholeState) {
    ASSERT_EQ(renderer->addFragmentShaderProgram(), 0);
    ASSERT_TRUE(renderer->endProgram(0));
    recording.clear();
    auto request = [this] {
        renderer->requestTextures(LightVectorVolumeTexture, Bumps);
        renderer->requestModes(Dot3NextUnit, ModulatePrimary);
        renderer->requestBlend(GL_ONE, GL_ONE);
    };
    request();
    const Calls first = applied();
    request();
    // The first apply ends on unit 3, yet the second must send the same list. That works because
    // every unit is selected explicitly, even when it is already active.
    EXPECT_EQ(applied(), first);

    // A unit with a texture is selected, has its two other targets disabled, then its own enabled
    // and bound, and gets its full mode: 5 + 7 = 12 calls.
    Calls expected = Calls{glCall("glActiveTextureARB", GL_TEXTURE0_ARB), glCall("glDisable", GL_TEXTURE_2D),
                           glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB), glCall("glEnable", GL_TEXTURE_3D),
                           glCall("glBindTexture", GL_TEXTURE_3D, name(LightVectorVolumeTexture))} +
                     modeCalls(Dot3NextUnit, 0) +
                     Calls{glCall("glActiveTextureARB", GL_TEXTURE1_ARB), glCall("glDisable", GL_TEXTURE_3D),
                           glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB), glCall("glEnable", GL_TEXTURE_2D),
                           glCall("glBindTexture", GL_TEXTURE_2D, name(Bumps))} +
                     modeCalls(ModulatePrimary, 1);
    // The recording GL gives four units. Units 2 and 3 have no texture, so all their targets go
    // off and no mode is sent, in 4 calls each.
    for (const int unit : {2, 3})
        expected = expected + Calls{glCall("glActiveTextureARB", GL_TEXTURE0_ARB + unit),
                                    glCall("glDisable", GL_TEXTURE_2D), glCall("glDisable", GL_TEXTURE_3D),
                                    glCall("glDisable", GL_TEXTURE_CUBE_MAP_ARB)};
    // The program kind is disabled although none was ever enabled. With these three calls an apply
    // comes to 12 + 12 + 4 + 4 + 3 = 35, so callsSent must be 70 after two.
    expected = expected + Calls{glCall("glDisable", GL_FRAGMENT_SHADER_ATI), glCall("glBlendFunc", GL_ONE, GL_ONE),
                                glCall("glEnable", GL_BLEND)};
    EXPECT_EQ(first, expected);
    EXPECT_EQ(renderer->counters().callsSkipped, 0u);
    EXPECT_EQ(renderer->counters().callsSent, 2 * expected.size());

    // The colour goes around the cache as well: the repeated white is sent twice, where the cached
    // renderer would skip it.
    renderer->applyColour(1, 1, 1);
    renderer->applyColour(1, 1, 1);
    EXPECT_EQ(recording.take(), (Calls{glCall("glColor3f", 1, 1, 1), glCall("glColor3f", 1, 1, 1)}));
}

}  // namespace
