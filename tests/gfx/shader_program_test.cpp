// GLSL programs against the recording GL: the version strings that decide whether the GL 2.0
// table is loaded, a program's build and its failures (the shader's name, the driver's log
// or word that there is none, the numbered lines the log names), and the renderer's binding
// of programs through its cache.

#include "gfx/shader_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/renderer.h"
#include "tests/support/recording_gl.h"

namespace {

using Calls = std::vector<GlCall>;

// Each row goes through parseVersionNumber with its own shadingLanguage flag, because the same
// digits can mean different minors: as GLSL "1.2" gives {1, 20}, while as a GL version "2.1" gives
// {2, 1}.
TEST(VersionNumbers, TheLeadingMajorAndMinorOfEachString) {
    struct Case {
        const char* text;
        bool shadingLanguage;
        bool parsed;
        VersionNumber version;
    };
    // The number must open the string, so "OpenGL ES 3.2 Mesa" is refused, and only the first pair
    // counts: "1.5.0 NVIDIA 2.8" gives {1, 5}. Digits are needed on both sides of the dot, which
    // rules out "3", "3." and ".5"; a null pointer is refused like an empty string.
    const Case cases[] = {
        {"4.5 (Compatibility Profile) Mesa 22.3.6", false, true, {4, 5}},
        {"2.1 Mesa 7.0.4", false, true, {2, 1}},
        {"1.5.0 NVIDIA 2.8", false, true, {1, 5}},
        {"2.0", false, true, {2, 0}},
        {"4.50", true, true, {4, 50}},
        {"1.20 NVIDIA via Cg compiler", true, true, {1, 20}},
        {"1.2", true, true, {1, 20}},
        {"1.10", true, true, {1, 10}},
        {"OpenGL ES 3.2 Mesa", false, false, {}},
        {"", false, false, {}},
        {"3", false, false, {}},
        {"3.", false, false, {}},
        {".5", false, false, {}},
        {nullptr, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // 9.9 appears in no row, so finding it again after a refused string shows that a failed
        // parse leaves the caller's version untouched.
        VersionNumber version{9, 9};
        EXPECT_EQ(parseVersionNumber(c.text, c.shadingLanguage, version), c.parsed);
        const VersionNumber expected = c.parsed ? c.version : VersionNumber{9, 9};
        EXPECT_EQ(version, expected);
    }
    // Minors compare as whole numbers, not as decimal fractions, which is why a GLSL "1.2" has to
    // become 20: as {1, 2} it would rank below {1, 10}.
    EXPECT_LT((VersionNumber{1, 10}), Gl2RequiredGlsl);
    EXPECT_LT((VersionNumber{1, 5}), Gl2RequiredGl);
    EXPECT_GE((VersionNumber{4, 5}), Gl2RequiredGl);
}

// GLX hands out a pointer for any name, so only the strings decide; the shading-language
// string is asked for only from GL 2.0 on (an older context answers it with an error).
TEST(Gl2Table, LoadedOnlyForGl2AndGlsl120) {
    struct Case {
        const char* gl;
        const char* glsl;
        bool loaded;
        const char* reason;
        // Whether the load gets as far as the shading-language string; a GL version that is too
        // old or unreadable ends it before that.
        bool glslAsked;
    };
    // The rows cover each way out: both versions good, GL too old, GLSL too old, GLSL unreadable,
    // GL unreadable. A refusal quotes the driver's raw string in its reason, while a success gives
    // only the parsed numbers.
    const Case cases[] = {
        {"2.1 Mesa 7.0.4", "1.20", true, "OpenGL 2.1, GLSL 1.20", true},
        {"4.5 (Compatibility Profile) Mesa 22.3.6", "4.50", true, "OpenGL 4.5, GLSL 4.50", true},
        {"1.5 Mesa 6.5", "1.20", false, "OpenGL 1.5 (GL_VERSION \"1.5 Mesa 6.5\"), GLSL needs 2.0", false},
        {"2.0 Some Driver", "1.10", false, "GLSL 1.10 (GL_SHADING_LANGUAGE_VERSION \"1.10\"), 1.20 needed", true},
        {"2.0", "", false, "no GLSL version in GL_SHADING_LANGUAGE_VERSION \"\"", true},
        {"recording", "recording", false, "no OpenGL version in GL_VERSION \"recording\"", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gl);
        // A fresh recording for each row keeps the call counts below to one load, and its end
        // empties the table again, so no row sees pointers left by the one before.
        RecordingGl recording;
        recording.answerVersions(c.gl, c.glsl);
        const Gl2Load load = loadGl2Core(RecordingGl::lookup);
        EXPECT_EQ(load.loaded, c.loaded);
        EXPECT_EQ(load.reason, c.reason);
        // One pointer used for drawing and one used for building stand for the table: both are set
        // on success and both are null after a refusal.
        EXPECT_EQ(gl2.glUseProgram != nullptr, c.loaded);
        EXPECT_EQ(gl2.glCreateShader != nullptr, c.loaded);
        const Calls strings = recording.named("glGetString");
        // GL_VERSION is asked for in every row, so one call means the load stopped there and two
        // mean it went on to GLSL.
        EXPECT_EQ(strings.size(), c.glslAsked ? 2u : 1u);
        if (c.glslAsked) {
            EXPECT_EQ(strings[1], glCall("glGetString", GL_SHADING_LANGUAGE_VERSION));
        }
    }
    EXPECT_EQ(gl2.glUseProgram, nullptr) << "the recording GL gives the table back as it was";
}

// On core and ES contexts the table needs the versions its programs are written for (330 core,
// 300 es); the vertex array objects come only where one must be bound (core).
TEST(Gl2Table, CoreAndEsContextsNeedTheirLanguagesVersions) {
    struct Case {
        const char* gl;
        const char* glsl;
        // The answer to GL_CONTEXT_PROFILE_MASK. The ES rows leave it 0, as their version string
        // already says what they are.
        GLint profileMask;
        bool loaded;
        const char* reason;
        bool vertexArrays;
    };
    // The two refused core rows fail at different steps: 3.2 falls short of GL 3.3, so its GLSL is
    // not judged, while 3.3 passes and is then refused for GLSL 1.50. The ES rows also show that
    // the "OpenGL ES" and "OpenGL ES GLSL ES" prefixes are accepted here, though
    // parseVersionNumber alone refuses a string that opens with words.
    const Case cases[] = {
        {"4.5 (Core Profile) Mesa 22.3.6", "4.50", GL_CONTEXT_CORE_PROFILE_BIT, true,
         "OpenGL 4.5 core profile, GLSL 4.50", true},
        {"3.2 (Core Profile) Mesa 22.3.6", "1.50", GL_CONTEXT_CORE_PROFILE_BIT, false,
         "OpenGL 3.2 core profile (GL_VERSION \"3.2 (Core Profile) Mesa 22.3.6\"), GLSL needs 3.3", false},
        {"3.3 (Core Profile) Some Driver", "1.50", GL_CONTEXT_CORE_PROFILE_BIT, false,
         "GLSL 1.50 (GL_SHADING_LANGUAGE_VERSION \"1.50\"), 3.30 needed", false},
        {"OpenGL ES 3.2 Mesa 22.3.6", "OpenGL ES GLSL ES 3.20", 0, true, "OpenGL ES 3.2, GLSL ES 3.20", false},
        {"OpenGL ES 3.0 (WebGL 2.0)", "OpenGL ES GLSL ES 3.00 (WebGL GLSL ES 3.00)", 0, true,
         "OpenGL ES 3.0, GLSL ES 3.00", false},
        {"OpenGL ES 2.0 Mesa", "OpenGL ES GLSL ES 1.00", 0, false,
         "OpenGL ES 2.0 (GL_VERSION \"OpenGL ES 2.0 Mesa\"), GLSL needs 3.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gl);
        RecordingGl recording;
        recording.answerVersions(c.gl, c.glsl);
        // The strings and the mask are set before either load, so both loads see the same context.
        recording.answerInteger(GL_CONTEXT_PROFILE_MASK, c.profileMask);
        ASSERT_TRUE(loadGlCore(RecordingGl::lookup));
        const Gl2Load load = loadGl2Core(RecordingGl::lookup);
        EXPECT_EQ(load.loaded, c.loaded);
        EXPECT_EQ(load.reason, c.reason);
        // This follows its own column rather than loaded: on the ES 3.x rows the table loads and
        // the pointer still stays null.
        EXPECT_EQ(gl2.glBindVertexArray != nullptr, c.vertexArrays);
        EXPECT_EQ(gl2.glActiveTexture != nullptr, c.loaded);
    }
}

TEST(ShaderLogs, TheLinesEachDriversLogNames) {
    EXPECT_EQ(linesNamedInLog("0:12(5): error: `foo' undeclared\n0:3(1): warning: unused\n0:12(9): error: again\n"),
              (std::vector<int>{12, 3}));
    // Here the line stands in the parentheses, after the source string's number; the digits of
    // C1008 are not picked up.
    EXPECT_EQ(linesNamedInLog("0(7) : error C1008: undefined variable \"x\"\n"), std::vector<int>{7});
    EXPECT_EQ(linesNamedInLog("ERROR: 0:21: 'y' : undeclared identifier\nERROR: 1 compilation errors.\n"),
              std::vector<int>{21});
    EXPECT_EQ(linesNamedInLog("WARNING: 0:4: something\n"), std::vector<int>{4});
    EXPECT_EQ(linesNamedInLog("error: linking failed: varying x not written\n"), std::vector<int>{});
    EXPECT_EQ(linesNamedInLog(""), std::vector<int>{});
    // Near misses name nothing: a number with no source string before it, a source string with no
    // line after it, and a parenthesis that is never closed.
    EXPECT_EQ(linesNamedInLog("12:\n0:\n0(3\n"), std::vector<int>{});
}

// Each line's text carries its own number, so a report that pairs a line number with the wrong
// text fails the comparison.
std::string numbered(int lines) {
    std::string text;
    for (int i = 1; i <= lines; ++i) text += "line " + std::to_string(i) + "\n";
    return text;
}

TEST(ShaderLogs, TheReportShowsTheLogAndTheLinesAroundEachNamedOne) {
    const ShaderSource source{"light.frag (2 lights)", numbered(20)};
    // Two lines are shown either side of each named one: 4 gives 2 to 6 and 15 gives 13 to 17,
    // with "..." for the gap between. The log has no final newline here, and the report adds one
    // before the source's heading.
    EXPECT_EQ(describeShaderFailure("light.frag (2 lights) failed to compile", "0:4(2): error: one\n0:15(1): error: two",
                                    {&source, 1}),
              "light.frag (2 lights) failed to compile:\n"
              "0:4(2): error: one\n0:15(1): error: two\n"
              "light.frag (2 lights):\n"
              "    2 | line 2\n    3 | line 3\n>   4 | line 4\n    5 | line 5\n    6 | line 6\n"
              "  ...\n"
              "   13 | line 13\n   14 | line 14\n>  15 | line 15\n   16 | line 16\n   17 | line 17\n");
    // Nearby lines run together; a line beyond the source is left out.
    EXPECT_EQ(describeShaderFailure("x", "0:1(1): a\n0:3(1): b\n0:99(1): c\n", {&source, 1}),
              "x:\n0:1(1): a\n0:3(1): b\n0:99(1): c\nlight.frag (2 lights):\n"
              ">   1 | line 1\n    2 | line 2\n>   3 | line 3\n    4 | line 4\n    5 | line 5\n");
    // A log of nothing but white space counts as no log, and as it names no line, no source is
    // shown.
    EXPECT_EQ(describeShaderFailure("x failed to compile", "  \n", {&source, 1}),
              "x failed to compile:\n(the driver gave no log)\n");
}

const char* const Gl21 = "2.1 Mesa 7.0.4";

// Loads the GL 2.0 table from a recording that answers as GL 2.1 with GLSL 1.20, then builds one
// small program whose shaders the tests can make fail by a piece of their text.
class ShaderProgramBuild : public testing::Test {
protected:
    void SetUp() override {
        recording.answerVersions(Gl21, "1.20");
        // A fatal failure in SetUp keeps the test body from running, so no test calls through an
        // empty table.
        ASSERT_TRUE(loadGl2Core(RecordingGl::lookup).loaded);
        // Drops the calls made by the load, so that the tests count only their own.
        recording.clear();
    }
    // Gives null when the build fails, with the reason left in failure.
    std::unique_ptr<ShaderProgram> build(std::string& failure) {
        const ShaderAttribute attributes[] = {{1, "colourCoordinates"}};
        return ShaderProgram::build("lit", vertex, fragment, attributes, failure);
    }
    RecordingGl recording;
    ShaderSource vertex{"lit.vert", "#version 120\nvoid main() { gl_Position = ftransform(); }\n"};
    ShaderSource fragment{"lit.frag", "#version 120\nuniform vec3 colour;\nvoid main() {\n  broken here\n}\n"};
};

TEST_F(ShaderProgramBuild, CompilesBindsTheAttributesAndLinks) {
    std::string failure;
    const std::unique_ptr<ShaderProgram> program = build(failure);
    ASSERT_TRUE(program) << failure;
    EXPECT_EQ(failure, "");
    EXPECT_EQ(recording.shaderSources(), (std::vector<std::string>{vertex.text, fragment.text}));
    EXPECT_EQ(recording.named("glCreateShader"),
              (Calls{glCall("glCreateShader", GL_VERTEX_SHADER), glCall("glCreateShader", GL_FRAGMENT_SHADER)}));
    // The arguments are the program, the location and the name. The name is expected as 0, so this
    // checks that attribute 1 was bound once on program 1, not which name was sent.
    EXPECT_EQ(recording.named("glBindAttribLocation"), Calls{glCall("glBindAttribLocation", 1, 1, 0)});
    EXPECT_EQ(recording.count("glLinkProgram"), 1u);
    // The shaders go with the program.
    EXPECT_EQ(recording.count("glDeleteShader"), 2u);
    EXPECT_EQ(program->name(), "lit");
    // A uniform's location is the driver's answer for this program.
    const GLint colour = program->uniformLocation("colour");
    // 0 is a valid location; only -1 means that the program has no such uniform.
    EXPECT_GE(colour, 0);
    EXPECT_EQ(recording.named("glGetUniformLocation"), Calls{glCall("glGetUniformLocation", program->id())});
    recording.lackUniform("absent");
    EXPECT_EQ(program->uniformLocation("absent"), -1);
}

TEST_F(ShaderProgramBuild, ACompileFailureNamesTheShaderAndShowsTheLinesTheLogNames) {
    // Chooses the shader to fail by its text, so the vertex shader still compiles first and has to
    // be cleaned up too.
    recording.failCompileOf("broken here", "0:4(3): error: syntax error, unexpected IDENTIFIER\n");
    std::string failure;
    EXPECT_FALSE(build(failure));
    EXPECT_EQ(failure,
              "lit.frag failed to compile:\n"
              "0:4(3): error: syntax error, unexpected IDENTIFIER\n"
              "lit.frag:\n"
              "    2 | uniform vec3 colour;\n    3 | void main() {\n>   4 |   broken here\n    5 | }\n");
    // Nothing is left behind: both shaders deleted, no program made.
    EXPECT_EQ(recording.count("glDeleteShader"), 2u);
    EXPECT_EQ(recording.count("glCreateProgram"), 0u);
}

TEST_F(ShaderProgramBuild, AFailureWithAnEmptyLogSaysSo) {
    // The vertex shader is compiled first, so its failure ends the build before a fragment shader
    // is created.
    recording.failCompileOf("ftransform", "");
    std::string failure;
    EXPECT_FALSE(build(failure));
    EXPECT_EQ(failure, "lit.vert failed to compile:\n(the driver gave no log)\n");
    EXPECT_EQ(recording.count("glCreateShader"), 1u) << "the fragment shader is not tried";
}

TEST_F(ShaderProgramBuild, ALinkFailureNamesTheProgramAndItsShaders) {
    recording.failLink(0, "error: fragment shader uses varying `x', which the vertex shader does not write\n");
    std::string failure;
    EXPECT_FALSE(build(failure));
    // A link failure belongs to no single shader, so the message gives the program and both
    // shaders; this log names no line, so no source follows.
    EXPECT_EQ(failure,
              "program lit (lit.vert, lit.frag) failed to link:\n"
              "error: fragment shader uses varying `x', which the vertex shader does not write\n");
    // Unlike a compile failure, a link failure comes when the program object already exists, so
    // the build has to delete it.
    EXPECT_EQ(recording.count("glDeleteProgram"), 1u);
}

// A GLSL program is bound once, kept while asked for, and given up by the next apply that
// does not ask for it, so that fixed-function drawing after a GLSL batch is what it was.
TEST_F(ShaderProgramBuild, TheRendererBindsItThroughItsCache) {
    for (const Renderer::StateCache cache : {Renderer::StateCache::On, Renderer::StateCache::Off}) {
        SCOPED_TRACE(cache == Renderer::StateCache::On ? "cache" : "no cache");
        // A new renderer for each mode starts with no programs, which is why the index is 0 both
        // times.
        Renderer renderer(cache);
        std::string failure;
        const int index = renderer.addShaderProgram(build(failure));
        ASSERT_EQ(index, 0) << failure;
        const GLuint id = renderer.shaderProgram(index)->id();
        // A null program is refused with -1, so the result of a failed build can be passed
        // straight in, as the call above does.
        EXPECT_EQ(renderer.addShaderProgram(nullptr), -1);
        EXPECT_FALSE(renderer.requestShaderProgram(5));
        recording.clear();
        // Applies the state and returns every glUseProgram since the last clear, so the recording
        // has to be cleared before each step.
        auto sent = [&] {
            renderer.apply();
            return recording.named("glUseProgram");
        };
        EXPECT_TRUE(renderer.requestShaderProgram(index));
        EXPECT_EQ(sent(), Calls{glCall("glUseProgram", id)});
        EXPECT_EQ(renderer.boundShaderProgram(), index);
        recording.clear();
        renderer.requestShaderProgram(index);
        // Asking again for the bound program sends nothing with the cache on; with it off, the
        // same bind goes out again.
        EXPECT_EQ(sent(), cache == Renderer::StateCache::On ? Calls{} : Calls{glCall("glUseProgram", id)});
        recording.clear();
        // No request was made since the last apply, so this one unbinds the program by sending 0.
        EXPECT_EQ(sent(), Calls{glCall("glUseProgram", 0)});
        EXPECT_EQ(renderer.boundShaderProgram(), -1);
        recording.clear();
        // A second apply without a request has nothing to change: the cache stays silent, while
        // without it the 0 is sent each time.
        EXPECT_EQ(sent(), cache == Renderer::StateCache::On ? Calls{} : Calls{glCall("glUseProgram", 0)});
        recording.clear();
    }
}

// Without the GL 2.0 table there is no program and nothing to unbind, even with the cache off.
TEST(ShaderProgramRenderer, NothingIsSentWithoutTheGl2Table) {
    RecordingGl recording;
    // With the cache off, an apply without a request would send glUseProgram(0) if the table were
    // loaded, so a count of 0 here comes from the empty table and not from the cache.
    Renderer renderer(Renderer::StateCache::Off);
    recording.clear();
    renderer.apply();
    EXPECT_EQ(recording.count("glUseProgram"), 0u);
}

}  // namespace
