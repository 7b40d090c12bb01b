/*
 * Feeds the GlExtensions registry made-up extension strings and versions, and checks which flags
 * and entry points come out. Two drivers stand behind it: FakeExtensionDriver, which notes each
 * name the lookup is asked for, and RecordingGl, for contexts whose tokens are read one at a time.
 * A driver's answers have to be in place before load(), which turns them into flags and pointers.
 * A flag can be set while its pointer is null; dropExtensionsWithoutEntryPoints(), called after
 * load(), settles that by clearing the flag and reporting the token.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gfx/gl/gl_extensions.h"
#include "tests/gfx/fake_extension_driver.h"
#include "tests/support/recording_gl.h"

namespace {

// Tokens of the rows whose flag a string can set.
std::vector<std::string> flagsSet(const GlExtensions& registry) {
    // Tokens come out in the order of glExtensionRows, whatever the order in the driver's string,
    // so expected lists in the tests below must follow the table's order.
    std::vector<std::string> set;
    for (const GlExtensionRow& row : glExtensionRows)
        if (registry.*row.flag) set.push_back(row.token);
    return set;
}

using Tokens = std::vector<std::string>;

// A hit counts when a space or an end of the list bounds it on both sides, and a rejected hit must
// not end the search: in the list "GL_EXT_texture3Dx GL_EXT_texture3D" the first occurrence fails
// on its x and the second one matches.
TEST(ExtensionToken, WholeTokensOnly) {
    struct Case {
        const char* list;
        const char* name;
        bool expected;
    };
    const Case cases[] = {
        {"GL_EXT_texture3D GL_ARB_multitexture", "GL_EXT_texture", false},  // prefix of a token
        {"GL_EXT_texture3D GL_ARB_multitexture", "GL_EXT_texture3D", true},  // first token
        {"GL_EXT_texture3D GL_ARB_multitexture", "GL_ARB_multitexture", true},  // last token
        {"GL_EXT_texture3D GL_ARB_multitexture", "EXT_texture3D", false},  // suffix of a token
        {"GL_EXT_texture3D GL_ARB_multitexture", "GL_ARB_multi", false},
        {"GL_EXT_texture3Dx GL_EXT_texture3D", "GL_EXT_texture3D", true},  // found after a rejected one
        {"xGL_EXT_texture3D GL_EXT_texture3Dx", "GL_EXT_texture3D", false},
        {"GL_A  GL_B ", "GL_B", true},  // doubled and trailing spaces
        {"GL_A", "GL_A", true},
        {"", "GL_A", false},
        {"GL_A", "", false},
        {"X GL_A GL_B", "GL_A GL_B", false},  // names with spaces are never tokens
    };
    for (const Case& c : cases)
        EXPECT_EQ(extensionListHasToken(c.list, c.name), c.expected) << '"' << c.list << "\" / " << c.name;
}

// There is no load() here: the first query fetches the string itself. The two after it, the WGL
// one included, reuse that string, so the count stays at 1.
TEST(GlExtensions, QueriesFetchTheStringOnce) {
    FakeExtensionDriver driver("GL_EXT_texture3D GL_ARB_multitexture");
    GlExtensions registry;
    EXPECT_TRUE(registry.isSupported("GL_ARB_multitexture"));
    EXPECT_FALSE(registry.isSupported("GL_EXT_texture"));
    EXPECT_TRUE(registry.isWglSupported("GL_EXT_texture3D"));
    EXPECT_EQ(driver.getStringCalls(), 1);
}

// Names that can't be a single token (empty, null or containing a space) are turned down before
// the string is fetched, hence the count of 0.
TEST(GlExtensions, BadNamesDoNotTouchTheDriver) {
    FakeExtensionDriver driver("GL_A GL_B");
    GlExtensions registry;
    // The cast gives the null entry the same type as the decayed literals; a bare nullptr would
    // keep the braced list from deducing one element type.
    for (const char* name : {"", "GL_A GL_B", " GL_A", "GL_A ", static_cast<const char*>(nullptr)})
        EXPECT_FALSE(registry.isSupported(name));
    EXPECT_EQ(driver.getStringCalls(), 0);
}

// A null string has to behave like an empty one, and the null answer must be remembered: one
// request serves the whole load. Version 1.1 is below 1.2, so the core rule for 3D textures can't
// set a flag either.
TEST(GlExtensions, NoStringMeansNothingListed) {
    FakeExtensionDriver driver("");
    driver.answerNull();
    GlExtensions registry;
    driver.answerVersion("1.1 Mesa 3.0");
    registry.load(FakeExtensionDriver::lookup);
    EXPECT_EQ(flagsSet(registry), Tokens{});
    EXPECT_EQ(driver.askedFor(), Tokens{});
    EXPECT_EQ(driver.getStringCalls(), 1);
}

// Guards against a fixed-size copy of the string. Each padding name takes 35 characters, its
// digits and a space, so 1500 of them make 58890 characters; the one real extension comes last,
// where truncation would lose it.
TEST(GlExtensions, VeryLongString) {
    std::string list;
    for (int i = 0; i < 1500; ++i) list += "GL_VENDOR_padding_extension_number_" + std::to_string(i) + " ";
    list += "GL_ARB_multitexture";
    ASSERT_GT(list.size(), 50000u);
    FakeExtensionDriver driver(list);
    GlExtensions registry;
    registry.load(FakeExtensionDriver::lookup);
    EXPECT_TRUE(registry.ARB_multitexture);
    EXPECT_TRUE(registry.isSupported("GL_VENDOR_padding_extension_number_1499"));
    EXPECT_FALSE(registry.isSupported("GL_VENDOR_padding_extension_number_1500"));
}

// Each row's token stands between two unknown ones and gets a fresh driver and registry, so a flag
// wired to a neighbour's token shows up as a wrong or an extra entry.
TEST(GlExtensions, EachRowSetsOnlyItsOwnFlag) {
    for (const GlExtensionRow& row : glExtensionRows) {
        FakeExtensionDriver driver(std::string("GL_SOMETHING_else ") + row.token + " GL_OTHER");
        driver.answerVersion("1.1");  // no core 3D entry point
        GlExtensions registry;
        registry.load(FakeExtensionDriver::lookup);
        EXPECT_EQ(flagsSet(registry), Tokens{row.token}) << row.token;
    }
}

// Both names of the combine extension are in this list, yet they share one row, so the number of
// flags set still equals the number of rows.
TEST(GlExtensions, EveryEntryPointIsLoadedWhenEverythingIsListed) {
    std::string list = "GL_EXT_texture_env_combine";
    for (const GlExtensionRow& row : glExtensionRows) list += std::string(" ") + row.token;
    FakeExtensionDriver driver(list);
    GlExtensions registry;
    registry.load(FakeExtensionDriver::lookup);
    EXPECT_EQ(flagsSet(registry).size(), std::size(glExtensionRows));
// The row macro pastes each flag onto PPL_GL_PROCS_ to reach that row's entry points, so a row
// added to the table is checked here without editing the test.
#define CHECK_ENTRY_POINT(type, name) EXPECT_NE(registry.name, nullptr) << #name;
#define CHECK_ROW(flag, token, test) PPL_GL_PROCS_##flag(CHECK_ENTRY_POINT)
    PPL_GL_EXTENSION_ROWS(CHECK_ROW)
#undef CHECK_ROW
#undef CHECK_ENTRY_POINT
    EXPECT_TRUE(registry.dropExtensionsWithoutEntryPoints().empty());
    // Looked up by name exactly once each, the 3D one under its extension name.
    size_t entryPointCount = 0;
// The same expansion, now counting: a name looked up twice would make askedFor() longer than this
// total, a skipped one shorter.
#define COUNT_ENTRY_POINT(type, name) ++entryPointCount;
#define COUNT_ROW(flag, token, test) PPL_GL_PROCS_##flag(COUNT_ENTRY_POINT)
    PPL_GL_EXTENSION_ROWS(COUNT_ROW)
#undef COUNT_ROW
#undef COUNT_ENTRY_POINT
    EXPECT_EQ(driver.askedFor().size(), entryPointCount);
    EXPECT_TRUE(driver.wasAskedFor("glTexImage3DEXT"));
    EXPECT_FALSE(driver.wasAskedFor("glTexImage3D"));
}

// Comparing the whole vector pins three things: the names, their order, and that nothing is asked
// for on behalf of an extension the driver doesn't list.
TEST(GlExtensions, EntryPointsOnlyForListedExtensionsInTableOrder) {
    FakeExtensionDriver driver("GL_ARB_multitexture GL_EXT_compiled_vertex_array");
    GlExtensions registry;
    registry.load(FakeExtensionDriver::lookup);
    const Tokens expected = {"glActiveTextureARB",   "glMultiTexCoord2fARB", "glMultiTexCoord2fvARB",
                             "glMultiTexCoord3fARB", "glMultiTexCoord3fvARB", "glLockArraysEXT",
                             "glUnlockArraysEXT"};
    EXPECT_EQ(driver.askedFor(), expected);
    EXPECT_EQ(registry.glGenFragmentShadersATI, nullptr);
}

TEST(GlExtensions, DerivedFlags) {
    struct Case {
        const char* what;
        const char* list;
        std::optional<std::string> version;  // GL_VERSION; none when unset
        Tokens flags;
        Tokens askedFor;  // every name the lookup is asked for, in order
    };
    // Flags are in table order, so "GL_EXT_blend_subtract GL_EXT_blend_minmax" expects minmax
    // first. Empty braces in the version column mean the driver is given no version. The 10.0 case
    // needs the whole major number read: its first digit alone would make it 1.0 and lose 3D
    // textures.
    const Case cases[] = {
        {"combine under its ARB name", "GL_ARB_texture_env_combine", {}, {"GL_ARB_texture_env_combine"}, {}},
        {"combine under its EXT name", "GL_EXT_texture_env_combine", {}, {"GL_ARB_texture_env_combine"}, {}},
        {"blend equation for min/max alone", "GL_EXT_blend_minmax", {}, {"GL_EXT_blend_minmax"},
         {"glBlendEquationEXT"}},
        {"blend equation for subtract", "GL_EXT_blend_subtract", {}, {"GL_EXT_blend_subtract"},
         {"glBlendEquationEXT"}},
        {"blend equation once for both", "GL_EXT_blend_subtract GL_EXT_blend_minmax", {},
         {"GL_EXT_blend_minmax", "GL_EXT_blend_subtract"}, {"glBlendEquationEXT"}},
        {"WGL rows answer from the GL string", "WGL_ARB_pbuffer", {}, {"WGL_ARB_pbuffer"},
         {"wglCreatePbufferARB", "wglGetPbufferDCARB", "wglReleasePbufferDCARB", "wglDestroyPbufferARB",
          "wglQueryPbufferARB"}},
        {"the WGL string entry point is never asked for", "WGL_EXT_extensions_string", {},
         {"WGL_EXT_extensions_string"}, {}},
        // The 3D row: listed, or core from GL 1.2 on; never a pointer alone, which the
        // lookup, like GLX, hands out for any name.
        {"3D listed", "GL_EXT_texture3D", {}, {"GL_EXT_texture3D"}, {"glTexImage3DEXT"}},
        {"3D listed on 1.1", "GL_EXT_texture3D", "1.1 Mesa 3.0", {"GL_EXT_texture3D"}, {"glTexImage3DEXT"}},
        {"3D listed on 4.5 takes the extension's name", "GL_EXT_texture3D", "4.5 (Compatibility Profile) Mesa 22.3.6",
         {"GL_EXT_texture3D"}, {"glTexImage3DEXT"}},
        {"3D core on 1.2", "GL_ARB_multitexture_not_quite", "1.2", {"GL_EXT_texture3D"}, {"glTexImage3D"}},
        {"3D core on 1.2.1", "", "1.2.1 Mesa 4.0", {"GL_EXT_texture3D"}, {"glTexImage3D"}},
        {"3D core on 2.0", "", "2.0 Mesa", {"GL_EXT_texture3D"}, {"glTexImage3D"}},
        {"3D core on 10.0", "", "10.0", {"GL_EXT_texture3D"}, {"glTexImage3D"}},
        {"no 3D on 1.1", "GL_EXT_texture3Dx", "1.1 Mesa 3.0", {}, {}},
        {"no 3D on 1.0", "", "1.0", {}, {}},
        {"no 3D without a version", "", {}, {}, {}},
        {"no 3D from a version that is no number", "", "OpenGL ES 1.2", {}, {}},
    };
    for (const Case& c : cases) {
        FakeExtensionDriver driver(c.list);
        if (c.version) driver.answerVersion(*c.version);
        GlExtensions registry;
        registry.load(FakeExtensionDriver::lookup);
        EXPECT_EQ(flagsSet(registry), c.flags) << c.what;
        EXPECT_EQ(driver.askedFor(), c.askedFor) << c.what;
        // Either lookup name fills the same glTexImage3D member, so pointer and flag must agree in
        // each case, whether the extension or the version set the flag.
        EXPECT_EQ(registry.glTexImage3D != nullptr, registry.EXT_texture3D) << c.what;
        // One pointer serves two flags: it must be there if either is set and null if neither is.
        EXPECT_EQ(registry.glBlendEquationEXT != nullptr, registry.EXT_blend_minmax || registry.EXT_blend_subtract)
            << c.what;
    }
}

// load() sets the flag from version 1.2 even though the lookup returned null; the later drop
// notices. The token reported is the row's own, GL_EXT_texture3D, although the driver never listed
// it.
TEST(GlExtensions, CoreThreeDWithoutItsEntryPointIsDropped) {
    FakeExtensionDriver driver("GL_ARB_multitexture");
    driver.answerVersion("1.2");
    driver.withhold("glTexImage3D");
    GlExtensions registry;
    registry.load(FakeExtensionDriver::lookup);
    EXPECT_TRUE(registry.EXT_texture3D);
    const std::vector<const char*> dropped = registry.dropExtensionsWithoutEntryPoints();
    // Converted to strings so that the comparison is by text and not by pointer address.
    EXPECT_EQ(Tokens(dropped.begin(), dropped.end()), Tokens{"GL_EXT_texture3D"});
    EXPECT_FALSE(registry.EXT_texture3D);
}

// One withheld entry point is enough to drop its extension. Losing the shared blend equation drops
// both blend rows, reported with subtract first, the reverse of the order flagsSet() gives; the
// comparison depends on that order.
TEST(GlExtensions, ListedWithoutEntryPointIsDropped) {
    struct Case {
        const char* list;
        const char* withheld;
        Tokens dropped;
    };
    const Case cases[] = {
        {"GL_ARB_multitexture", "glMultiTexCoord3fvARB", {"GL_ARB_multitexture"}},
        {"GL_EXT_texture3D", "glTexImage3DEXT", {"GL_EXT_texture3D"}},
        {"GL_ATI_fragment_shader", "glColorFragmentOp2ATI", {"GL_ATI_fragment_shader"}},
        {"GL_NV_register_combiners", "glFinalCombinerInputNV", {"GL_NV_register_combiners"}},
        {"GL_ARB_texture_compression", "glCompressedTexImage2DARB", {"GL_ARB_texture_compression"}},
        {"GL_EXT_blend_minmax", "glBlendEquationEXT", {"GL_EXT_blend_minmax"}},
        {"GL_EXT_blend_minmax GL_EXT_blend_subtract", "glBlendEquationEXT",
         {"GL_EXT_blend_subtract", "GL_EXT_blend_minmax"}},
        {"WGL_ARB_pbuffer", "wglQueryPbufferARB", {"WGL_ARB_pbuffer"}},
        {"GL_ARB_multitexture", "glLockArraysEXT", {}},  // an unlisted extension's entry point
    };
    for (const Case& c : cases) {
        // The added dot3 extension is a control: it is listed in each case and must survive
        // whatever else is dropped.
        FakeExtensionDriver driver(std::string(c.list) + " GL_ARB_texture_env_dot3");
        driver.withhold(c.withheld);
        GlExtensions registry;
        registry.load(FakeExtensionDriver::lookup);
        const std::vector<const char*> dropped = registry.dropExtensionsWithoutEntryPoints();
        EXPECT_EQ(Tokens(dropped.begin(), dropped.end()), c.dropped) << c.list << " / " << c.withheld;
        EXPECT_TRUE(registry.ARB_texture_env_dot3);
    }
}

// Four of the five multitexture pointers do load, and the drop must clear those too, so code that
// tests a pointer instead of the flag also finds the extension absent. The two assertions first
// show there was something to clear.
TEST(GlExtensions, DroppedExtensionKeepsNoEntryPoints) {
    FakeExtensionDriver driver("GL_ARB_multitexture");
    driver.withhold("glMultiTexCoord3fvARB");
    GlExtensions registry;
    registry.load(FakeExtensionDriver::lookup);
    ASSERT_TRUE(registry.ARB_multitexture);
    ASSERT_NE(registry.glActiveTextureARB, nullptr);
    registry.dropExtensionsWithoutEntryPoints();
    EXPECT_FALSE(registry.ARB_multitexture);
    EXPECT_EQ(registry.glActiveTextureARB, nullptr);
    EXPECT_EQ(registry.glMultiTexCoord2fARB, nullptr);
}

// A core context has no extension string (glGetString(GL_EXTENSIONS) is an error there): the
// registry reads the tokens one by one. Its 3D textures and WebGL's S3TC name count too.
TEST(GlExtensions, ACoreContextsTokensComeOneByOne) {
    RecordingGl recording("GL_ARB_texture_env_combine GL_EXT_texture_compression_s3tc GL_EXT_texture_filter_anisotropic");
    recording.answerVersions("4.5 (Core Profile) Mesa 22.3.6", "4.50");
    recording.answerInteger(GL_CONTEXT_PROFILE_MASK, GL_CONTEXT_CORE_PROFILE_BIT);
    ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
    // Forgets the calls loadGlCore() made, so the glGetStringi count below covers the registry's
    // own load alone: three tokens, three calls.
    recording.clear();
    GlExtensions registry;
    registry.load(RecordingGl::lookup);
    EXPECT_TRUE(registry.ARB_texture_env_combine);
    EXPECT_TRUE(registry.EXT_texture_compression_s3tc);
    EXPECT_TRUE(registry.EXT_texture_filter_anisotropic);
    // Unlisted means unset, even at version 4.5; the 3D flag just below is set by version instead.
    EXPECT_FALSE(registry.ARB_multitexture);
    EXPECT_TRUE(registry.EXT_texture3D) << "core since 1.2";
    EXPECT_EQ(recording.named("glGetStringi").size(), 3u);
    for (const GlCall& call : recording.named("glGetString")) EXPECT_NE(call.args[0], GL_EXTENSIONS);
    EXPECT_EQ(driverExtensionList(),
              "GL_ARB_texture_env_combine GL_EXT_texture_compression_s3tc GL_EXT_texture_filter_anisotropic");
}

// No case lists GL_EXT_texture3D, so that flag comes from the version alone: ES 3.0 and 3.2 have
// it, ES 2.0 doesn't. The dxt1 extension is a different token and must not count as S3TC.
TEST(GlExtensions, WebGlsS3tcNameAndEsThreeDTextures) {
    struct Case {
        const char* version;
        const char* extensions;
        bool s3tc, texture3D;
    };
    const Case cases[] = {
        {"OpenGL ES 3.0 (WebGL 2.0)", "GL_WEBGL_compressed_texture_s3tc", true, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", "GL_EXT_texture_compression_s3tc", true, true},
        {"OpenGL ES 2.0 Mesa", "GL_EXT_texture_compression_dxt1", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingGl recording(c.extensions);
        recording.answerVersions(c.version, "");
        ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
        GlExtensions registry;
        registry.load(RecordingGl::lookup);
        EXPECT_EQ(registry.EXT_texture_compression_s3tc, c.s3tc);
        EXPECT_EQ(registry.EXT_texture3D, c.texture3D);
        EXPECT_EQ(registry.glTexImage3D != nullptr, c.texture3D);
    }
}

}  // namespace
