/*
 * Checks the texts made from a GlExtensions value and the check that fills such a value from a
 * driver. The first tests set flags by hand and compare the report, the list of missing
 * requirements and the exit message built from them. The ExtensionCheck tests first put a fake or
 * recording GL in place, then let checkExtensions fill a registry through a lookup function. They
 * compare the returned report, dropped names and missing names with the flags and pointers left in
 * that registry. The fake driver must exist and be set up before the check runs, because its
 * static functions reach it through one current instance.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gfx/gl/extension_report.h"
#include "tests/gfx/fake_extension_driver.h"
#include "tests/support/recording_gl.h"

namespace {

// The whole report for a value with no flag set, and the template the per-flag test edits. The
// status starts in the same column on each line, 33 characters in, which is the longest name (31),
// its colon and a space. The blank line belongs to the expected text.
const char* const NothingSupported =
    "Relevant OpenGL extensions:\n"
    "GL_ARB_multitexture:             Not supported\n"
    "GL_ARB_texture_compression:      Not supported\n"
    "GL_EXT_texture_compression_s3tc: Not supported\n"
    "GL_EXT_texture_env_dot3:         Not supported\n"
    "GL_ARB_texture_env_combine:      Not supported\n"
    "GL_ARB_texture_env_crossbar:     Not supported\n"
    "GL_ARB_texture_cube_map:         Not supported\n"
    "GL_EXT_texture_edge_clamp:       Not supported\n"
    "GL_EXT_texture3D:                Not supported\n"
    "\n"
    "GL_ATI_fragment_shader:          Not supported\n"
    "GL_NV_texture_env_combine4:      Not supported\n"
    "GL_NV_register_combiners:        Not supported\n";

// Six lines stand for seven flags: the last names two alternatives, and either one satisfies it.
// That pair comes after the 3D line here, although the report lists crossbar before the cube map.
const char* const AllMissing =
    "GL_ARB_multitexture\n"
    "GL_EXT_texture_env_dot3\n"
    "GL_ARB_texture_env_combine\n"
    "GL_EXT_texture_edge_clamp\n"
    "GL_EXT_texture3D\n"
    "GL_ARB_texture_env_crossbar/GL_NV_texture_env_combine4\n";

// Sets one flag for each line of AllMissing, so that clearing any of them makes a line appear. The
// last requirement is met by crossbar, and combine4 stays false: clearing crossbar alone leaves
// neither alternative.
GlExtensions withRequiredFlags() {
    GlExtensions flags;
    flags.ARB_multitexture = flags.EXT_texture_env_dot3 = flags.ARB_texture_env_combine = true;
    flags.EXT_texture_edge_clamp = flags.EXT_texture3D = flags.ARB_texture_env_crossbar = true;
    return flags;
}

TEST(ExtensionReport, NothingSupported) {
    EXPECT_EQ(extensionReport(GlExtensions()), NothingSupported);
}

TEST(ExtensionReport, EachFlagTurnsItsOwnLine) {
    struct Case {
        bool GlExtensions::*flag;
        const char* line;
    };
    const Case cases[] = {
        {&GlExtensions::ARB_multitexture, "GL_ARB_multitexture:             Supported\n"},
        {&GlExtensions::ARB_texture_compression, "GL_ARB_texture_compression:      Supported\n"},
        {&GlExtensions::EXT_texture_compression_s3tc, "GL_EXT_texture_compression_s3tc: Supported\n"},
        {&GlExtensions::EXT_texture_env_dot3, "GL_EXT_texture_env_dot3:         Supported\n"},
        {&GlExtensions::ARB_texture_env_combine, "GL_ARB_texture_env_combine:      Supported\n"},
        {&GlExtensions::ARB_texture_env_crossbar, "GL_ARB_texture_env_crossbar:     Supported\n"},
        {&GlExtensions::ARB_texture_cube_map, "GL_ARB_texture_cube_map:         Supported\n"},
        {&GlExtensions::EXT_texture_edge_clamp, "GL_EXT_texture_edge_clamp:       Supported\n"},
        {&GlExtensions::EXT_texture3D, "GL_EXT_texture3D:                Supported\n"},
        {&GlExtensions::ATI_fragment_shader, "GL_ATI_fragment_shader:          Supported\n"},
        {&GlExtensions::NV_texture_env_combine4, "GL_NV_texture_env_combine4:      Supported\n"},
        {&GlExtensions::NV_register_combiners, "GL_NV_register_combiners:        Supported\n"},
    };
    for (const Case& c : cases) {
        // A fresh value each round, so that a flag from an earlier case cannot change a second
        // line.
        GlExtensions flags;
        flags.*c.flag = true;
        std::string expected = NothingSupported;
        const std::string name = std::string(c.line).substr(0, std::string(c.line).find(':'));
        const size_t at = expected.find(name + ":");
        ASSERT_NE(at, std::string::npos);
        // Cuts from the name through its newline, since c.line brings a newline of its own. For
        // GL_EXT_texture3D, 47 characters give way to 43, and the rest of the report has to match
        // unchanged.
        expected.replace(at, expected.find('\n', at) + 1 - at, c.line);
        EXPECT_EQ(extensionReport(flags), expected) << name;
    }
}

// The ARB dot3 flag must not switch on the EXT dot3 line, so the comparison is with the full text
// and not with single lines.
TEST(ExtensionReport, FlagsOutsideTheReportDoNotShow) {
    GlExtensions flags;
    flags.ARB_texture_env_dot3 = flags.EXT_blend_minmax = flags.WGL_ARB_pbuffer = true;
    EXPECT_EQ(extensionReport(flags), NothingSupported);
}

TEST(RequiredExtensions, MissingLines) {
    struct Case {
        const char* what;
        GlExtensions flags;
        std::string missing;
    };
    GlExtensions neitherCombiner = withRequiredFlags();
    neitherCombiner.ARB_texture_env_crossbar = false;
    // Copied after crossbar was cleared, so combine4 is the only one of the two alternatives set.
    GlExtensions combine4Only = neitherCombiner;
    combine4Only.NV_texture_env_combine4 = true;
    // Clears the first and the fifth requirement, to show that the remaining lines keep the order
    // of AllMissing with no gap between them.
    GlExtensions noMultitextureNo3D = withRequiredFlags();
    noMultitextureNo3D.ARB_multitexture = noMultitextureNo3D.EXT_texture3D = false;
    GlExtensions arbDot3Only = withRequiredFlags();
    arbDot3Only.EXT_texture_env_dot3 = false;
    arbDot3Only.ARB_texture_env_dot3 = true;  // the EXT one is the one required
    const Case cases[] = {
        {"nothing at all", GlExtensions(), AllMissing},
        {"everything required", withRequiredFlags(), ""},
        {"neither crossbar nor combine4", neitherCombiner, "GL_ARB_texture_env_crossbar/GL_NV_texture_env_combine4\n"},
        {"combine4 instead of crossbar", combine4Only, ""},
        {"two missing keep their order", noMultitextureNo3D, "GL_ARB_multitexture\nGL_EXT_texture3D\n"},
        {"only the ARB dot3", arbDot3Only, "GL_EXT_texture_env_dot3\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(missingRequiredExtensions(c.flags), c.missing) << c.what;
}

TEST(RequiredExtensions, Message) {
    // An empty message means that nothing is missing, so callers can test for emptiness alone.
    EXPECT_EQ(missingExtensionsMessage(withRequiredFlags()), "");
    GlExtensions flags = withRequiredFlags();
    flags.EXT_texture3D = false;
    EXPECT_EQ(missingExtensionsMessage(flags),
              "The following required OpenGL extensions isn't supported by the graphic card and driver you're "
              "using:\n\nGL_EXT_texture3D\n\nThis application will now exit.");
    EXPECT_STREQ(MissingExtensionsCaption, "Missing extensions");
}

// Separates what the driver claims from what can be called. Two listed extensions each lose an
// entry point: the report still says Supported, while the registry flags are cleared and the names
// land in dropped.
TEST(ExtensionCheck, ReportShowsWhatTheDriverListsAndTheTestWhatCanBeCalled) {
    FakeExtensionDriver driver(
        "GL_ARB_multitexture GL_EXT_texture_env_dot3 GL_ARB_texture_env_combine GL_EXT_texture_edge_clamp "
        "GL_EXT_texture3D GL_NV_texture_env_combine4 GL_NV_register_combiners");
    // Withheld names have to be set before the check, because the lookup answers from this set at
    // the moment it is asked.
    driver.withhold("glActiveTextureARB");
    driver.withhold("glCombinerInputNV");
    GlExtensions registry;
    const ExtensionCheck check = checkExtensions(registry, FakeExtensionDriver::lookup);
    EXPECT_NE(check.report.find("GL_ARB_multitexture:             Supported\n"), std::string::npos);
    EXPECT_NE(check.report.find("GL_NV_register_combiners:        Supported\n"), std::string::npos);
    EXPECT_EQ(std::vector<std::string>(check.dropped.begin(), check.dropped.end()),
              (std::vector<std::string>{"GL_ARB_multitexture", "GL_NV_register_combiners"}));
    // Register combiners were dropped too, but they are not a requirement. Crossbar is not listed
    // either, and combine4 stands in for it.
    EXPECT_EQ(check.missing, "GL_ARB_multitexture\n");
    EXPECT_FALSE(registry.ARB_multitexture);
    EXPECT_FALSE(registry.NV_register_combiners);
    // This entry point was not withheld, yet it is null: one missing function takes the
    // extension's other pointers with it.
    EXPECT_EQ(registry.glCombinerParameterfvNV, nullptr);
}

// WebGL 2 lists S3TC under its own name: the report says that name, and only there.
TEST(ExtensionCheck, ReportNamesS3tcAsTheContextListsIt) {
    // With both names listed the EXT one is reported, and with neither the line falls back to the
    // EXT name as not supported.
    struct Case {
        const char* listing;
        const char* line;
    } cases[] = {
        {"GL_WEBGL_compressed_texture_s3tc WEBGL_compressed_texture_s3tc", "GL_WEBGL_compressed_texture_s3tc: Supported\n"},
        {"GL_EXT_texture_compression_s3tc", "GL_EXT_texture_compression_s3tc: Supported\n"},
        {"GL_EXT_texture_compression_s3tc GL_WEBGL_compressed_texture_s3tc", "GL_EXT_texture_compression_s3tc: Supported\n"},
        {"GL_ARB_multitexture", "GL_EXT_texture_compression_s3tc: Not supported\n"},
    };
    for (const Case& c : cases) {
        // Lives for one round only; its destructor puts the saved gl table back before the next
        // round saves it again.
        FakeExtensionDriver driver(c.listing);
        // None of the listings names GL_EXT_texture3D, so this version alone accounts for the 3D
        // line checked below.
        driver.answerVersion("OpenGL ES 3.0 (WebGL 2.0)");
        GlExtensions registry;
        const ExtensionCheck check = checkExtensions(registry, FakeExtensionDriver::lookup);
        EXPECT_NE(check.report.find(c.line), std::string::npos) << c.listing << "\n" << check.report;
        // Every other line as on any context.
        EXPECT_NE(check.report.find("GL_EXT_texture3D:                Supported\n"), std::string::npos) << c.listing;
    }
}

// The list has the EXT spelling of texture_env_combine, not the ARB one, and the requirement still
// counts as met.
TEST(ExtensionCheck, CompleteDriverPasses) {
    FakeExtensionDriver driver(
        "GL_ARB_multitexture GL_EXT_texture_env_dot3 GL_EXT_texture_env_combine GL_EXT_texture_edge_clamp "
        "GL_ARB_texture_env_crossbar");
    driver.answerVersion("1.2 Mesa 4.0");  // 3D textures are core
    GlExtensions registry;
    const ExtensionCheck check = checkExtensions(registry, FakeExtensionDriver::lookup);
    EXPECT_TRUE(check.dropped.empty());
    EXPECT_EQ(check.missing, "");
    EXPECT_NE(check.report.find("GL_EXT_texture3D:                Supported\n\n"), std::string::npos);
}

// A plain function has nowhere to keep state, so the names go into this shared vector, which must
// be cleared before each check.
std::vector<std::string> lookedUp;
void* lookUpAndNote(const char* name) {
    lookedUp.push_back(name);
    return RecordingGl::lookup(name);
}

// The recording GL, like GLX, answers every name with an entry point: only the extension
// string and the version may decide the 3D flag, in the report and in the required test.
TEST(ExtensionCheck, ThreeDTexturesFromTheListOrTheVersionNeverFromAPointer) {
    // Everything required except 3D textures, so the missing list can hold the 3D line or nothing.
    const std::string required =
        "GL_ARB_multitexture GL_EXT_texture_env_dot3 GL_ARB_texture_env_combine GL_EXT_texture_edge_clamp "
        "GL_ARB_texture_env_crossbar";
    struct Case {
        const char* version;
        std::string list;
        bool supported;
        const char* entryPointAskedFor;  // null: none
    };
    const Case cases[] = {
        {"1.1 Mesa 3.0", required, false, nullptr},
        {"1.1 Mesa 3.0", required + " GL_EXT_texture3D", true, "glTexImage3DEXT"},
        {"1.2 Mesa 4.0", required, true, "glTexImage3D"},
    };
    for (const Case& c : cases) {
        RecordingGl recording(c.list);
        recording.answerVersions(c.version, "");
        GlExtensions registry;
        lookedUp.clear();
        const ExtensionCheck check = checkExtensions(registry, lookUpAndNote);
        const std::vector<std::string>& askedFor = lookedUp;
        const std::string what = std::string(c.version) + " / " + c.list;
        EXPECT_NE(check.report.find(c.supported ? "GL_EXT_texture3D:                Supported\n"
                                                : "GL_EXT_texture3D:                Not supported\n"),
                  std::string::npos)
            << what;
        EXPECT_EQ(check.missing, c.supported ? "" : "GL_EXT_texture3D\n") << what;
        EXPECT_EQ(missingExtensionsMessage(registry).empty(), c.supported) << what;
        EXPECT_EQ(registry.EXT_texture3D, c.supported) << what;
        // The registry has one pointer for both spellings: it is also set when the function was
        // fetched as glTexImage3DEXT.
        EXPECT_EQ(registry.glTexImage3D != nullptr, c.supported) << what;
        // Adding both spellings shows that one lookup at most was made, and none when 3D is
        // unsupported. The count below then pins which spelling it was.
        const auto asked3D = std::count(askedFor.begin(), askedFor.end(), "glTexImage3D") +
                             std::count(askedFor.begin(), askedFor.end(), "glTexImage3DEXT");
        EXPECT_EQ(asked3D, c.entryPointAskedFor ? 1 : 0) << what;
        if (c.entryPointAskedFor) {
            EXPECT_EQ(std::count(askedFor.begin(), askedFor.end(), c.entryPointAskedFor), 1) << what;
        }
    }
}

}  // namespace
