// The lighting paths' choice as a table: what the driver offers and what recording each
// program gives in, the path and its reason out; and the names the settings and the command
// lines take.

#include "render/lighting_path.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

constexpr LightingPath FS = LightingPath::FragmentShader;
constexpr LightingPath RC = LightingPath::RegisterCombiners;
constexpr LightingPath TE = LightingPath::TextureEnv;

struct ChoiceCase {
    const char* name;
    LightingCapabilities capabilities;
    std::set<LightingPath> refused;  // programs GL refuses to record
    LightingRequest request;
    LightingPath path;
    const char* reason;
    const char* refusal;  // empty: the request (if any) was met
};

class LightingChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LightingChoiceTable, GivesThePathAndWhy) {
    const ChoiceCase& c = GetParam();
    std::vector<LightingPath> recordings;
    const LightingSupportTable support = probeLightingPaths(c.capabilities, [&](LightingPath path, std::string& why) {
        recordings.push_back(path);
        if (!c.refused.count(path)) return true;
        why = "GL_INVALID_OPERATION";
        return false;
    });
    // Only paths the driver offers get their program recorded, in auto's order.
    for (size_t i = 1; i < recordings.size(); ++i) EXPECT_LT(int(recordings[i - 1]), int(recordings[i]));
    EXPECT_TRUE(support[size_t(TE)].usable);

    const LightingChoice choice = chooseLightingPath(c.request, support);
    EXPECT_EQ(choice.path, c.path);
    EXPECT_EQ(choice.reason, c.reason);
    EXPECT_EQ(choice.requestRefused, c.refusal[0] != 0);
    EXPECT_EQ(choice.refusal, c.refusal);
    EXPECT_EQ(lightingReportLine(choice),
              std::string("Lighting path: ") + lightingPathName(c.path) + " (" + c.reason + ")\n");
}

const LightingCapabilities none{};
const LightingCapabilities ati{true, false, 0};
const LightingCapabilities nv8{false, true, 8};
const LightingCapabilities nv7{false, true, 7};
const LightingCapabilities nv6{false, true, 6};
const LightingCapabilities both{true, true, 8};

INSTANTIATE_TEST_SUITE_P(
    Cases, LightingChoiceTable,
    testing::Values(
        ChoiceCase{"atiAuto", ati, {}, std::nullopt, FS, "GL_ATI_fragment_shader program recorded", ""},
        ChoiceCase{"bothAutoTakesTheFragmentShader", both, {}, std::nullopt, FS,
                   "GL_ATI_fragment_shader program recorded", ""},
        ChoiceCase{"bothForcedCombiners", both, {}, RC, RC, "requested; GL_NV_register_combiners program recorded", ""},
        ChoiceCase{"nvEightCombiners", nv8, {}, std::nullopt, RC,
                   "GL_ATI_fragment_shader not offered", ""},
        ChoiceCase{"nvSevenCombinersAreEnough", nv7, {}, std::nullopt, RC, "GL_ATI_fragment_shader not offered", ""},
        ChoiceCase{"nvSixCombinersAreTooFew", nv6, {}, std::nullopt, TE,
                   "GL_ATI_fragment_shader not offered; GL_NV_register_combiners offers 6 general combiners, 7 needed",
                   ""},
        ChoiceCase{"neither", none, {}, std::nullopt, TE,
                   "GL_ATI_fragment_shader not offered; GL_NV_register_combiners not offered", ""},
        ChoiceCase{"refusedFragmentShaderFallsBack", ati, {FS}, std::nullopt, TE,
                   "fragment-shader program refused: GL_INVALID_OPERATION; GL_NV_register_combiners not offered", ""},
        ChoiceCase{"refusedFragmentShaderFallsBackToCombiners", both, {FS}, std::nullopt, RC,
                   "fragment-shader program refused: GL_INVALID_OPERATION", ""},
        ChoiceCase{"refusedCombiners", nv8, {RC}, std::nullopt, TE,
                   "GL_ATI_fragment_shader not offered; register-combiner program refused: GL_INVALID_OPERATION", ""},
        ChoiceCase{"forcedTextureEnvironment", ati, {}, TE, TE, "requested; texture-environment dot3", ""},
        ChoiceCase{"forcedMissingCombiners", ati, {}, RC, FS, "GL_ATI_fragment_shader program recorded",
                   "register_combiners cannot run: GL_NV_register_combiners not offered"},
        ChoiceCase{"forcedMissingFragmentShader", nv8, {}, FS, RC, "GL_ATI_fragment_shader not offered",
                   "fragment_shader cannot run: GL_ATI_fragment_shader not offered"},
        ChoiceCase{"forcedRefusedProgram", ati, {FS}, FS, TE,
                   "fragment-shader program refused: GL_INVALID_OPERATION; GL_NV_register_combiners not offered",
                   "fragment_shader cannot run: fragment-shader program refused: GL_INVALID_OPERATION"}),
    [](const testing::TestParamInfo<ChoiceCase>& c) { return std::string(c.param.name); });

TEST(LightingRequestNames, AutoAndEveryPathWithHyphensOrUnderscores) {
    struct Case {
        const char* text;
        bool accepted;
        LightingRequest request;
    };
    const Case cases[] = {
        {"auto", true, std::nullopt},          {"AUTO", true, std::nullopt},
        {"fragment_shader", true, FS},         {"fragment-shader", true, FS},
        {"register_combiners", true, RC},      {"register-combiners", true, RC},
        {"texture_env", true, TE},             {"Texture-Env", true, TE},
        {"texture", false, TE},                {"", false, TE},
        {"texture_env ", false, TE},           {"glsl", false, TE},
    };
    for (const Case& c : cases) {
        LightingRequest request = TE;  // untouched on refusal
        EXPECT_EQ(parseLightingRequest(c.text, request), c.accepted) << c.text;
        EXPECT_EQ(request, c.request) << c.text;
    }
    for (const LightingPath path : allLightingPaths) {
        LightingRequest request;
        ASSERT_TRUE(parseLightingRequest(lightingPathName(path), request));
        EXPECT_EQ(request, path);
        EXPECT_NE(std::string(lightingPathChoices()).find(lightingPathName(path)), std::string::npos);
    }
}

}  // namespace
