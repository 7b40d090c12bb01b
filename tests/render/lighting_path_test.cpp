// The lighting paths' choice as a table: what the driver offers (each path's own probe) and
// what setting up each path gives in, the path and its reason out; and the names the
// settings and the command lines take.

#include "render/lighting_path.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "render/lighting_backend.h"

namespace {

// Runs the choice of a lighting path against made-up drivers, with the outcome of each set-up
// played from a table. caps builds the drivers, and a ChoiceCase joins one to the set-ups to
// refuse, the request and the expected result. The parametrised test hands chooseLightingPath a
// trial function that asks a path's real probe first and only then applies the case's refusals, so
// probe texts and set-up texts both reach the expected reason. The remaining tests cover what that
// choice leans on: stepping to the next path that can run, parsing names, and the table whose row
// positions must match the path values.
constexpr LightingPath GL = LightingPath::Glsl;
constexpr LightingPath FS = LightingPath::FragmentShader;
constexpr LightingPath RC = LightingPath::RegisterCombiners;
constexpr LightingPath TE = LightingPath::TextureEnv;
constexpr LightingPath GF = LightingPath::GlslFull;

// One row of the choice table. The strings are compared whole, so rewording a probe's reason or a
// joining "; " shows up here as a failed case.
struct ChoiceCase {
    // Becomes the last part of the test's name in GoogleTest, so it must be unique in the table
    // and made of letters and digits.
    const char* name;
    LightingDriver driver;
    // Looked up only after the probe has said the path is usable; an entry for a path the driver
    // does not offer changes nothing.
    std::map<LightingPath, std::string> refused;  // paths whose set-up GL refuses, and why
    // std::nullopt stands for auto.
    LightingRequest request;
    LightingPath path;
    // For auto, the reasons of the paths passed over, joined by "; ", or the set-up's own reason
    // when the first path is taken. For a request that was met, "requested; " and then the
    // set-up's reason.
    const char* reason;
    const char* refusal;  // empty: the request (if any) was met
};

// What a set-up that goes well says.
std::string setUpReason(LightingPath path) {
    // Both GLSL modes give the same text, which has to stay equal to glslLinked below. TextureEnv
    // leaves the switch for the closing return, so a value without a case still gets a string.
    switch (path) {
    case LightingPath::Glsl:
    case LightingPath::GlslFull: return "GLSL programs linked (OpenGL 4.5, GLSL 4.50)";
    case LightingPath::FragmentShader: return "GL_ATI_fragment_shader program recorded";
    case LightingPath::RegisterCombiners: return "GL_NV_register_combiners program recorded";
    case LightingPath::TextureEnv: break;
    }
    return "texture-environment dot3";
}

// Holds no state: the record of set-ups and the remembered answers live in the test body, so one
// case cannot affect the next.
class LightingChoiceTable : public testing::TestWithParam<ChoiceCase> {};

TEST_P(LightingChoiceTable, GivesThePathAndWhy) {
    const ChoiceCase& c = GetParam();
    // The paths set up, in order. A request is tried out of auto's order, so the check below
    // leaves out the first pair when there is one: fullModeRefused records GF and then GL, a step
    // backwards that is right there and would be wrong later on.
    std::vector<LightingPath> setUps;
    // The answers given so far. A path asked about twice, once as the request and once in auto's
    // turn, gets the same answer and is entered in setUps only once.
    std::map<LightingPath, LightingSupport> known;
    const LightingTrial trial = [&](LightingPath path) {
        if (const auto found = known.find(path); found != known.end()) return found->second;
        // The path's value is used as its row number, which holds only while the table keeps the
        // order that LightingPathTable checks. The probe sees just the case's driver.
        LightingSupport support = lightingPathTable()[size_t(path)].make()->probe(c.driver);
        if (support.usable) {
            setUps.push_back(path);
            const auto refused = c.refused.find(path);
            // The probe's answer is replaced by the set-up's, so a path that is offered but
            // refused ends up unusable, with the refusal as its reason.
            support = refused == c.refused.end() ? LightingSupport{true, setUpReason(path)}
                                                 : LightingSupport{false, refused->second};
        }
        // Stores the answer and returns a copy of it; both returns of the lambda therefore deduce
        // LightingSupport.
        return known[path] = support;
    };
    const LightingChoice choice = chooseLightingPath(c.request, trial);
    // Only paths the driver offers are set up, the one asked for first, then auto's in order,
    // up to the first that can run; never the full GLSL path unless asked for.
    for (size_t i = 1 + (c.request ? 1 : 0); i < setUps.size(); ++i) EXPECT_LT(int(setUps[i - 1]), int(setUps[i]));
    const bool fullSetUp = std::find(setUps.begin(), setUps.end(), GF) != setUps.end();
    // An empty request never equals GF, so under auto this demands that the full path was not even
    // tried.
    EXPECT_TRUE(!fullSetUp || c.request == GF);
    EXPECT_EQ(choice.path, c.path);
    EXPECT_EQ(choice.reason, c.reason);
    // The flag and the text have to agree: a refused request sets both, and any other case sets
    // neither.
    EXPECT_EQ(choice.requestRefused, c.refusal[0] != 0);
    EXPECT_EQ(choice.refusal, c.refusal);
    // The report names the path that draws and why, not the refused request:
    // forcedMissingCombiners reports fragment_shader with the GLSL reason, and its refusal stays
    // in choice.refusal.
    EXPECT_EQ(lightingReportLine(choice, "OpenGL 3.3 core-profile context"),
              std::string("Lighting path: ") + lightingPathName(c.path) + " (" + c.reason +
                  "), OpenGL 3.3 core-profile context\n");
}

// GLSL offered or not (with the units the GLSL passes bind), then the combiner extensions;
// the rest of what the paths draw with is there.
LightingDriver caps(bool glsl, int units, bool fragmentShader, bool registerCombiners, int combiners) {
    LightingDriver c;
    // Held constant so that the texture environment can run in every case and auto has somewhere
    // to end; the outcome then turns on the arguments alone.
    c.multitexture = c.textureEnvCombine = c.textureEnvDot3 = c.dot3OfTheNextUnit = true;
    c.texture3D = c.cubeMap = true;
    c.glsl = glsl;
    // Without GLSL this text comes back after "GLSL not offered: " in the reason, so it must match
    // noGl2 and the literals in the cases.
    c.glslVersions = glsl ? "OpenGL 4.5, GLSL 4.50" : "OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0";
    c.textureUnits = units;
    c.fragmentShader = fragmentShader;
    c.registerCombiners = registerCombiners;
    // Counts only when the extension is offered: none has 0 combiners, yet its reason says "not
    // offered" and gives no count.
    c.generalCombiners = combiners;
    return c;
}

const LightingDriver none = caps(false, 4, false, false, 0);
const LightingDriver ati = caps(false, 4, true, false, 0);
const LightingDriver nv8 = caps(false, 4, false, true, 8);
// The smallest count that is enough; nv6 below is the first that is not.
const LightingDriver nv7 = caps(false, 4, false, true, 7);
const LightingDriver nv6 = caps(false, 4, false, true, 6);
const LightingDriver both = caps(false, 4, true, true, 8);
const LightingDriver glslAti = caps(true, 8, true, false, 0);
const LightingDriver glslAlone = caps(true, 8, false, false, 0);
// Offers the fragment shader too, so that the case shows both paths turned down for want of units:
// 2 against the 4 and the 3 they need.
const LightingDriver glslTwoUnits = caps(true, 2, true, false, 0);

// Strings for the refused map, fed in as a set-up's reason and expected back word for word, inside
// the choice's reason or after "cannot run: " in its refusal.
const std::string compileFailure = "GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile";
const std::string linkFailure = "GLSL program refused: program lit dot3, 1 light (lit_surface.vert (dot3, 1 light), "
                                "faithful_light.frag (dot3, 1 light)) failed to link";
const std::string fullCompileFailure =
    "full-interaction GLSL program refused: full_light.frag (full, 1 light) failed to compile";
const std::string refusedFragmentShader = "fragment-shader program refused: GL_INVALID_OPERATION";
const std::string refusedCombiners = "register-combiner program refused: GL_INVALID_OPERATION";
// A plain pointer to a literal, since ChoiceCase keeps its expected texts as const char* and does
// not own them.
const char* const glslLinked = "GLSL programs linked (OpenGL 4.5, GLSL 4.50)";
const char* const noGl2 = "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0";

// To follow a case, walk auto's order and collect reasons until a path can run. With nv6, GLSL is
// not offered, the fragment shader is not offered and 6 combiners fall short of 7, so the texture
// environment is taken and its reason is those three joined. A request that fails puts its own
// reason in the refusal, and auto then starts from the top: a refused GF ends at GL. The closing
// function turns a case's name into the test's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, LightingChoiceTable,
    testing::Values(
        ChoiceCase{"atiAuto", ati, {}, std::nullopt, FS,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0", ""},
        ChoiceCase{"bothAutoTakesTheFragmentShader", both, {}, std::nullopt, FS, noGl2, ""},
        ChoiceCase{"bothForcedCombiners", both, {}, RC, RC, "requested; GL_NV_register_combiners program recorded", ""},
        ChoiceCase{"nvEightCombiners", nv8, {}, std::nullopt, RC,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered",
                   ""},
        ChoiceCase{"nvSevenCombinersAreEnough", nv7, {}, std::nullopt, RC,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered",
                   ""},
        ChoiceCase{"nvSixCombinersAreTooFew", nv6, {}, std::nullopt, TE,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered; GL_NV_register_combiners offers 6 general combiners, 7 needed",
                   ""},
        ChoiceCase{"neither", none, {}, std::nullopt, TE,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered; GL_NV_register_combiners not offered",
                   ""},
        ChoiceCase{"refusedFragmentShaderFallsBack", ati, {{FS, refusedFragmentShader}}, std::nullopt, TE,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "fragment-shader program refused: GL_INVALID_OPERATION; GL_NV_register_combiners not offered",
                   ""},
        ChoiceCase{"refusedFragmentShaderFallsBackToCombiners", both, {{FS, refusedFragmentShader}}, std::nullopt,
                   RC, "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "fragment-shader program refused: GL_INVALID_OPERATION", ""},
        ChoiceCase{"refusedCombiners", nv8, {{RC, refusedCombiners}}, std::nullopt, TE,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered; register-combiner program refused: GL_INVALID_OPERATION",
                   ""},
        ChoiceCase{"forcedTextureEnvironment", ati, {}, TE, TE, "requested; texture-environment dot3", ""},
        ChoiceCase{"forcedMissingCombiners", ati, {}, RC, FS, noGl2,
                   "register_combiners cannot run: GL_NV_register_combiners not offered"},
        ChoiceCase{"forcedMissingFragmentShader", nv8, {}, FS, RC,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "GL_ATI_fragment_shader not offered",
                   "fragment_shader cannot run: GL_ATI_fragment_shader not offered"},
        ChoiceCase{"forcedRefusedProgram", ati, {{FS, refusedFragmentShader}}, FS, TE,
                   "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0; "
                   "fragment-shader program refused: GL_INVALID_OPERATION; GL_NV_register_combiners not offered",
                   "fragment_shader cannot run: fragment-shader program refused: GL_INVALID_OPERATION"},
        // GLSL: auto's first choice when its programs link, never its full mode.
        ChoiceCase{"glslAuto", glslAti, {}, std::nullopt, GL, glslLinked, ""},
        ChoiceCase{"glslAloneAuto", glslAlone, {}, std::nullopt, GL, glslLinked, ""},
        ChoiceCase{"glslCompileFailureFallsBack", glslAti, {{GL, compileFailure}, {GF, fullCompileFailure}},
                   std::nullopt, FS, "GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile",
                   ""},
        ChoiceCase{"glslLinkFailureFallsBack", glslAlone, {{GL, linkFailure}}, std::nullopt, TE,
                   "GLSL program refused: program lit dot3, 1 light (lit_surface.vert (dot3, 1 light), "
                   "faithful_light.frag (dot3, 1 light)) failed to link; GL_ATI_fragment_shader not offered; "
                   "GL_NV_register_combiners not offered",
                   ""},
        ChoiceCase{"autoNeverTakesTheFullMode", glslAlone, {{GL, compileFailure}}, std::nullopt, TE,
                   "GLSL program refused: faithful_light.frag (dot3, 1 light) failed to compile; "
                   "GL_ATI_fragment_shader not offered; GL_NV_register_combiners not offered",
                   ""},
        ChoiceCase{"fullModeWhenAskedFor", glslAti, {}, GF, GF, "requested; GLSL programs linked (OpenGL 4.5, GLSL 4.50)",
                   ""},
        ChoiceCase{"fullModeRefused", glslAti, {{GF, fullCompileFailure}}, GF, GL, glslLinked,
                   "glsl_full cannot run: full-interaction GLSL program refused: full_light.frag (full, 1 light) "
                   "failed to compile"},
        ChoiceCase{"glslForcedBelowGl2", ati, {}, GL, FS, noGl2,
                   "glsl cannot run: GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0"},
        // Two units are too few for the GLSL passes and for the specular program's passes too.
        ChoiceCase{"glslNeedsFourUnits", glslTwoUnits, {}, std::nullopt, TE,
                   "GLSL needs 4 texture units, the driver offers 2; the specular passes need 3 texture units, the "
                   "driver offers 2; GL_NV_register_combiners not offered",
                   ""},
        ChoiceCase{"combinersForcedBesideGlsl", glslAti, {}, FS, FS,
                   "requested; GL_ATI_fragment_shader program recorded", ""}),
    [](const testing::TestParamInfo<ChoiceCase>& c) { return std::string(c.param.name); });

TEST(LightingPathCycle, TheNextPathThatCanRunInTheNamesOrderAndRoundAgain) {
    // Rows not set below must start out unusable; the combiners' row is left that way on purpose.
    LightingSupportTable support;
    for (const LightingPath path : {GL, FS, TE, GF}) support[size_t(path)].usable = true;
    EXPECT_EQ(nextLightingPath(GL, support), FS);
    EXPECT_EQ(nextLightingPath(FS, support), TE) << "the combiners cannot run";
    EXPECT_EQ(nextLightingPath(TE, support), GF);
    // The full path is last in the order, so the search wraps to the front. Unlike auto, cycling
    // does stop at it.
    EXPECT_EQ(nextLightingPath(GF, support), GL);
    LightingSupportTable alone;
    alone[size_t(TE)].usable = true;
    // With a single usable path the search comes round to where it began and returns that path.
    EXPECT_EQ(nextLightingPath(TE, alone), TE);
}

TEST(LightingRequestNames, AutoAndEveryPathWithHyphensOrUnderscores) {
    struct Case {
        const char* text;
        bool accepted;
        // What the request holds after the call; for a refused text that is the TE it was given
        // beforehand.
        LightingRequest request;
    };
    // Case is ignored and a hyphen counts as an underscore, but the whole text must match: a mere
    // beginning ("texture") or a trailing space is refused.
    const Case cases[] = {
        {"auto", true, std::nullopt},          {"AUTO", true, std::nullopt},
        {"fragment_shader", true, FS},         {"fragment-shader", true, FS},
        {"register_combiners", true, RC},      {"register-combiners", true, RC},
        {"texture_env", true, TE},             {"Texture-Env", true, TE},
        {"texture", false, TE},                {"", false, TE},
        {"texture_env ", false, TE},           {"glsl", true, GL},
        {"GLSL-full", true, GF},               {"glsl_fast", false, TE},
    };
    for (const Case& c : cases) {
        // A real path and not an empty request, so that accepting "auto" has to clear it and a
        // refusal has to leave it alone.
        LightingRequest request = TE;  // untouched on refusal
        EXPECT_EQ(parseLightingRequest(c.text, request), c.accepted) << c.text;
        EXPECT_EQ(request, c.request) << c.text;
    }
    // Every name the program prints must also be one it accepts. The request starts empty here, so
    // a parse that wrote nothing would not compare equal to the path.
    for (const LightingPath path : allLightingPaths) {
        LightingRequest request;
        ASSERT_TRUE(parseLightingRequest(lightingPathName(path), request));
        EXPECT_EQ(request, path);
        EXPECT_NE(std::string(lightingPathChoices()).find(lightingPathName(path)), std::string::npos);
    }
    // Pins the order as well: auto first, then the paths as they stand in the table.
    EXPECT_STREQ(lightingPathChoices(), "auto|glsl|fragment_shader|register_combiners|texture_env|glsl_full");
}

// One table gives every path its name, its place and whether auto takes it; a value it has no
// row for is no path at all.
TEST(LightingPathTable, OneRowAPathInAutosOrder) {
    // An ASSERT, because the loop reads one row per path and must not run past a shorter table.
    ASSERT_EQ(lightingPathTable().size(), allLightingPaths.size());
    for (size_t i = 0; i < allLightingPaths.size(); ++i) {
        const LightingPathRow& row = lightingPathTable()[i];
        // Row i must belong to path i; the trial above looks rows up by casting the path to an
        // index.
        EXPECT_EQ(row.path, allLightingPaths[i]);
        EXPECT_STREQ(lightingPathName(row.path), row.name);
        EXPECT_EQ(autoMayTake(row.path), row.path != GF) << row.name;
        EXPECT_TRUE(row.make() != nullptr);
    }
    // The first value past the last row. Names and auto's rule must check the range before
    // indexing, and the -1 below tries the other end.
    EXPECT_STREQ(lightingPathName(LightingPath(LightingPathCount)), "unknown");
    EXPECT_FALSE(autoMayTake(LightingPath(-1)));
}

}  // namespace
