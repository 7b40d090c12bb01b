// The GL dialect: a context's kind and version from what it says of itself, the texel layouts
// each kind takes, the conversions they need, and the rows of `gl` each kind loads.

#include "gfx/gl/gl_dialect.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/gl/gl_core.h"
#include "tests/support/recording_gl.h"

namespace {

// Feeds describeGlDialect the version string, profile mask and context flags as plain arguments,
// so no context or gl table is needed, then checks the sentence describeGlContext makes from the
// result.
TEST(GlDialect, TheKindAndVersionFromTheContextsOwnWords) {
    struct Case {
        const char* version;
        GLint profileMask, flags;
        GlContextKind kind;
        VersionNumber number;
        const char* described;
    };
    // The ES rows pass zero for mask and flags, so the version text alone has to give the kind.
    // Where a string holds several numbers the first one counts: the WebGL row gives 3.0, not 2.0.
    // Desktop rows with neither a mask nor the forward-compatible flag are compatibility contexts.
    // Text without a number, or a null string, gives version 0.0, and the description then leaves
    // the number out.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, 0, GlContextKind::Compatibility,
         {4, 5}, "OpenGL 4.5 compatibility context"},
        {"4.5 (Core Profile) Mesa 22.3.6", GL_CONTEXT_CORE_PROFILE_BIT, 0, GlContextKind::Core, {4, 5},
         "OpenGL 4.5 core-profile context"},
        // 3.0 and 3.1 have no profiles: forward-compatible is what core is there.
        {"3.1 Mesa 10.0", 0, GL_CONTEXT_FLAG_FORWARD_COMPATIBLE_BIT, GlContextKind::Core, {3, 1},
         "OpenGL 3.1 core-profile context"},
        {"2.1 Mesa 7.0.4", 0, 0, GlContextKind::Compatibility, {2, 1}, "OpenGL 2.1 compatibility context"},
        {"1.3 Mesa 22.3.6", 0, 0, GlContextKind::Compatibility, {1, 3}, "OpenGL 1.3 compatibility context"},
        {"OpenGL ES 3.2 Mesa 22.3.6", 0, 0, GlContextKind::Es, {3, 2}, "OpenGL ES 3.2 context"},
        {"OpenGL ES 3.0 (WebGL 2.0 (OpenGL ES 3.0 Chromium))", 0, 0, GlContextKind::Es, {3, 0},
         "OpenGL ES 3.0 context"},
        {"OpenGL ES-CM 1.1 Mesa", 0, 0, GlContextKind::Es, {1, 1}, "OpenGL ES 1.1 context"},
        {"recording", 0, 0, GlContextKind::Compatibility, {0, 0}, "OpenGL compatibility context"},
        {nullptr, 0, 0, GlContextKind::Compatibility, {0, 0}, "OpenGL compatibility context"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "(null)");
        const GlDialect d = describeGlDialect(c.version, c.profileMask, c.flags);
        EXPECT_EQ(d.kind, c.kind);
        EXPECT_EQ(d.version, c.number);
        EXPECT_EQ(describeGlContext(d), c.described);
    }
}

TEST(GlDialect, WhatEachKindHas) {
    // The last two differ from the others by version and serve the 3D texture question alone: ES
    // has it at 3.0 but not at 2.0, and desktop GL 1.1 is too early.
    const GlDialect compatibility{GlContextKind::Compatibility, {4, 5}}, core{GlContextKind::Core, {4, 5}},
        es{GlContextKind::Es, {3, 0}}, es2{GlContextKind::Es, {2, 0}}, gl11{GlContextKind::Compatibility, {1, 1}};
    EXPECT_TRUE(compatibility.fixedFunction());
    EXPECT_FALSE(core.fixedFunction());
    EXPECT_FALSE(es.fixedFunction());
    EXPECT_EQ(compatibility.shaderLanguage(), ShaderLanguage::Glsl120);
    EXPECT_EQ(core.shaderLanguage(), ShaderLanguage::Glsl330Core);
    EXPECT_EQ(es.shaderLanguage(), ShaderLanguage::Glsl300Es);
    // A core profile no longer accepts GL_EXTENSIONS in glGetString, so its names have to be
    // fetched one at a time with glGetStringi.
    EXPECT_TRUE(core.listsExtensionsByIndex());
    EXPECT_FALSE(es.listsExtensionsByIndex());
    EXPECT_FALSE(compatibility.listsExtensionsByIndex());
    // Core profiles have no default vertex array object, and drawing without one bound is an
    // error. ES keeps the default object 0.
    EXPECT_TRUE(core.needsVertexArrayObject());
    EXPECT_FALSE(es.needsVertexArrayObject());
    // ES 3.0 always filters across cube map edges, while desktop GL does so only after
    // GL_TEXTURE_CUBE_MAP_SEAMLESS is enabled.
    EXPECT_TRUE(es.filtersCubeMapsAcrossFaces());
    EXPECT_FALSE(core.filtersCubeMapsAcrossFaces());
    EXPECT_TRUE(es.texture3DCore());
    EXPECT_FALSE(es2.texture3DCore());
    EXPECT_FALSE(gl11.texture3DCore());
    // Where this is false, grey data has to go up in another format, as the layouts in the next
    // test show.
    EXPECT_TRUE(compatibility.takesLuminanceData());
    EXPECT_FALSE(core.takesLuminanceData());
    EXPECT_FALSE(es.takesLuminanceData());
}

// Each texture the scene makes, as each kind takes it: what compatibility contexts were always
// sent; the same texels elsewhere, in the formats and data layouts those take.
TEST(GlDialect, TexelLayoutsKeepTheTexelsEveryKindSamples) {
    // The internal format and component count are what the caller has; expected is what must be
    // sent instead. When its component count differs from the caller's, the texels need converting
    // first: a grey image of 1 component becomes GL_RGB with 3 on core and ES, so each byte is
    // sent three times.
    struct Case {
        const char* what;
        GlContextKind kind;
        GLint internal;
        int components;
        TexelLayout expected;
    };
    const Case cases[] = {
        {"grey image", GlContextKind::Compatibility, GL_RGB8, 1, {GL_RGB8, GL_LUMINANCE, 1}},
        {"grey image", GlContextKind::Core, GL_RGB8, 1, {GL_RGB8, GL_RGB, 3}},
        {"grey image", GlContextKind::Es, GL_RGB8, 1, {GL_RGB8, GL_RGB, 3}},
        {"colour image", GlContextKind::Es, GL_RGB8, 3, {GL_RGB8, GL_RGB, 3}},
        // An RGB8 texture of RGBA data drops the alpha: ES takes only RGB data for it.
        {"colour image with alpha", GlContextKind::Compatibility, GL_RGB8, 4, {GL_RGB8, GL_RGBA, 4}},
        {"colour image with alpha", GlContextKind::Core, GL_RGB8, 4, {GL_RGB8, GL_RGBA, 4}},
        {"colour image with alpha", GlContextKind::Es, GL_RGB8, 4, {GL_RGB8, GL_RGB, 3}},
        // The normal maps: 5-5-5 on desktop GL, the same bits with an alpha of 1 on ES.
        {"normal map", GlContextKind::Compatibility, GL_RGB5, 3, {GL_RGB5, GL_RGB, 3}},
        {"normal map", GlContextKind::Core, GL_RGB5, 3, {GL_RGB5, GL_RGB, 3}},
        {"normal map", GlContextKind::Es, GL_RGB5, 3, {GL_RGB5_A1, GL_RGBA, 4}},
        {"decoded blocks with alpha", GlContextKind::Es, GL_RGBA4, 4, {GL_RGBA4, GL_RGBA, 4}},
        {"RGB data for an RGBA texture", GlContextKind::Es, GL_RGBA8, 3, {GL_RGBA8, GL_RGBA, 4}},
        {"RGB4", GlContextKind::Es, GL_RGB4, 3, {GL_RGBA4, GL_RGBA, 4}},
        // The attenuation volume: luminance beside the fixed-function stages, red elsewhere.
        {"attenuation volume", GlContextKind::Compatibility, GL_LUMINANCE, 1, {GL_LUMINANCE, GL_LUMINANCE, 1}},
        {"attenuation volume", GlContextKind::Core, GL_R8, 1, {GL_R8, GL_RED, 1}},
        {"attenuation volume", GlContextKind::Es, GL_R8, 1, {GL_R8, GL_RED, 1}},
        {"luminance asked for", GlContextKind::Core, GL_LUMINANCE8, 1, {GL_RGB8, GL_RGB, 3}},
        {"luminance asked for", GlContextKind::Es, GL_LUMINANCE8, 1, {GL_RGB8, GL_RGB, 3}},
        {"grey and alpha", GlContextKind::Core, GL_RGBA8, 2, {GL_RGBA8, GL_RGBA, 4}},
        {"grey and alpha", GlContextKind::Es, GL_LUMINANCE_ALPHA, 2, {GL_RGBA8, GL_RGBA, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " on " + glContextKindName(c.kind));
        // The version is 3.3 for each kind, so differences between rows come from the kind, the
        // internal format and the component count.
        const TexelLayout layout = texelLayoutFor({c.kind, {3, 3}}, c.internal, c.components);
        EXPECT_EQ(layout.internalFormat, c.expected.internalFormat);
        EXPECT_EQ(layout.format, c.expected.format);
        EXPECT_EQ(layout.components, c.expected.components);
    }
}

TEST(GlDialect, TexelsWidenAndNarrowAsTheFormatsSampleThem) {
    struct Case {
        std::vector<uint8_t> in;
        int from, to;
        std::vector<uint8_t> out;
    };
    // Grey fills red, green and blue, and a missing alpha becomes 255. Alpha is the last of 2 or 4
    // components and is dropped when the target has 1 or 3. Narrowing to grey takes the first
    // component without averaging: {1, 2, 3, 4} from 4 to 2 gives {1, 4}, and {9, 8, 7} from 3 to
    // 1 gives {9}.
    const Case cases[] = {
        {{10, 200}, 1, 3, {10, 10, 10, 200, 200, 200}},
        {{10}, 1, 4, {10, 10, 10, 255}},
        {{10, 77}, 2, 4, {10, 10, 10, 77}},
        {{10, 77}, 2, 3, {10, 10, 10}},
        {{1, 2, 3}, 3, 4, {1, 2, 3, 255}},
        {{1, 2, 3, 4, 5, 6, 7, 8}, 4, 3, {1, 2, 3, 5, 6, 7}},
        {{1, 2, 3, 4}, 4, 2, {1, 4}},
        {{9, 8, 7}, 3, 1, {9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // Filled with a value that no expected result contains, so a byte the conversion fails to
        // write shows up as a difference.
        std::vector<uint8_t> out(c.out.size(), 0xee);
        // The last argument counts texels, not bytes: 8 bytes of 4 components are 2 texels, which
        // come out as 6 bytes of 3. The output buffer must already have room for them.
        convertTexels(c.in.data(), c.from, out.data(), c.to, c.in.size() / size_t(c.from));
        EXPECT_EQ(out, c.out);
    }
}

// loadGlCore reads the dialect and loads the rows it has: a core or ES context loads
// although it has no fixed-function rows, which stay null there (GLX would hand out a
// pointer for each all the same).
TEST(GlDialectRows, EachKindLoadsItsRowsAndLeavesTheOthersNull) {
    struct Case {
        const char* version;
        GLint profileMask;
        GlContextKind kind;
        // Each flag stands for a group of gl pointers, probed below through a few members. The
        // groups overlap: a 4.5 compatibility context has the fixed-function, desktop and GL 3
        // rows together, while 2.1 lacks the last.
        bool fixedFunctionRows, desktopRows, esRows, gl3Rows;
    };
    const Case cases[] = {
        {"2.1 Mesa 7.0.4", 0, GlContextKind::Compatibility, true, true, false, false},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", GL_CONTEXT_COMPATIBILITY_PROFILE_BIT, GlContextKind::Compatibility,
         true, true, false, true},
        {"4.5 (Core Profile) Mesa 22.3.6", GL_CONTEXT_CORE_PROFILE_BIT, GlContextKind::Core, false, true, false, true},
        {"OpenGL ES 3.2 Mesa 22.3.6", 0, GlContextKind::Es, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordingGl recording;
        // The answers must be in place before loadGlCore, which decides from them which rows to
        // load.
        recording.answerVersions(c.version, "");
        recording.answerInteger(GL_CONTEXT_PROFILE_MASK, c.profileMask);
        // Stops the test on failure, since the checks below read the global dialect and table that
        // this call fills.
        ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
        EXPECT_EQ(glDialect.kind, c.kind);
        EXPECT_NE(gl.glDrawElements, nullptr);
        EXPECT_NE(gl.glReadPixels, nullptr);
        EXPECT_EQ(gl.glBegin != nullptr, c.fixedFunctionRows);
        EXPECT_EQ(gl.glTexEnvi != nullptr, c.fixedFunctionRows);
        EXPECT_EQ(gl.glLoadMatrixf != nullptr, c.fixedFunctionRows);
        EXPECT_EQ(gl.glPushAttrib != nullptr, c.fixedFunctionRows);
        EXPECT_EQ(gl.glClearDepth != nullptr, c.desktopRows);
        EXPECT_EQ(gl.glGetTexImage != nullptr, c.desktopRows);
        // Stays null on desktop contexts, even at 4.5, so exactly one of the two depth-clearing
        // pointers is set for each kind.
        EXPECT_EQ(gl.glClearDepthf != nullptr, c.esRows);
        EXPECT_EQ(gl.glGetStringi != nullptr, c.gl3Rows);
        // The profile mask is asked only of a version that has it.
        EXPECT_EQ(recording.count("glGetIntegerv") > 0, c.gl3Rows && c.kind != GlContextKind::Es);
    }
}

// Desktop glClearDepth takes a double and ES has only the float version, so setClearDepth has to
// choose by the loaded dialect. Calling the other one would go through a null pointer.
TEST(GlDialectRows, TheDepthIsClearedThroughTheKindsEntryPoint) {
    for (const char* version : {"4.5 (Core Profile) Mesa 22.3.6", "OpenGL ES 3.2 Mesa 22.3.6"}) {
        RecordingGl recording;
        recording.answerVersions(version, "");
        // Given in both rounds for simplicity of the loop; it matters for the desktop string
        // alone, as an ES context is not asked for its mask.
        recording.answerInteger(GL_CONTEXT_PROFILE_MASK, GL_CONTEXT_CORE_PROFILE_BIT);
        ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
        // Drops the calls made while loading, so that the list below holds just what setClearDepth
        // does. Comparing the whole list also rules out a second call.
        recording.clear();
        setClearDepth(0.5f);
        EXPECT_EQ(recording.names(), std::vector<std::string>{glDialect.es() ? "glClearDepthf" : "glClearDepth"});
    }
}

}  // namespace
