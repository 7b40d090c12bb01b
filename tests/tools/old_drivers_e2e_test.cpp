// ppltool on drivers older than OpenGL 2.1 (Mesa's version override), where the 2.1 request
// is refused and the next one gets the driver's own version: gl-info's report, captures that
// are the 4.5 context's pictures bit for bit, timedemo; and on a driver that gives no
// context at all.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/support/golden_pictures.h"
#include "tests/support/test_paths.h"
#include "tests/support/test_pictures.h"
#include "tests/support/x_display.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;
    std::string output;  // standard output and standard error
};

ToolRun ppltool(const std::string& environment, const std::string& arguments) {
    ToolRun run;
    run.status = testing_paths::runCommand(
        "env " + environment + " '" + testing_paths::program("ppltool") + "' " + arguments + " 2>&1", &run.output);
    return run;
}

std::string versionOverride(const std::string& version) {
    return version.empty() ? "" : "MESA_GL_VERSION_OVERRIDE=" + version;
}

constexpr char refusedFirst[] =
    " compatibility context, asked for OpenGL 1.0 or later, no profile named; refused before it: OpenGL 2.1 or "
    "later, compatibility profile (Could not create GL context: GLXBadFBConfig)\n";

struct GlInfoCase {
    const char* name;
    const char* version;      // MESA_GL_VERSION_OVERRIDE; empty for the driver's own (4.5)
    const char* contextLine;  // after "GL context:  OpenGL <version>"; null: the 2.1 request was taken
    const char* lightingLine;
    const char* glslLine;
    bool combinerPathsOnly;  // the GLSL paths cannot run
};

class GlInfoOnOldDriver : public testing::TestWithParam<GlInfoCase> {};

TEST_P(GlInfoOnOldDriver, ReportsTheContextAndThePaths) {
    const GlInfoCase& c = GetParam();
    const ToolRun run = ppltool(versionOverride(c.version), "gl-info");
    ASSERT_EQ(run.status, 0) << run.output;
    const std::string version = *c.version ? c.version : "4.5";
    const std::string contextLine =
        "\nGL context:  OpenGL " + version +
        (c.contextLine ? c.contextLine : " compatibility context, asked for OpenGL 2.1 or later, compatibility profile\n");
    EXPECT_NE(run.output.find(contextLine), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.lightingLine), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(c.glslLine), std::string::npos) << run.output;
    for (const char* path : {"glsl ", "glsl_full "}) {
        const std::string verdict = c.combinerPathsOnly ? "cannot run: GLSL not offered: OpenGL " : "can run";
        EXPECT_NE(run.output.find(std::string(path) + std::string(19 - std::strlen(path), ' ') + " " + verdict),
                  std::string::npos)
            << path << "\n"
            << run.output;
    }
    EXPECT_NE(run.output.find("fragment_shader     can run: "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("texture_env         can run: "), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, GlInfoOnOldDriver,
    testing::Values(
        GlInfoCase{"gl13", "1.3", refusedFirst,
                   "Lighting path: fragment_shader (GLSL not offered: OpenGL 1.3 (GL_VERSION \"1.3 ",
                   "GL version:  1.3 ", true},
        GlInfoCase{"gl15", "1.5", refusedFirst,
                   "Lighting path: fragment_shader (GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 ",
                   "GL version:  1.5 ", true},
        GlInfoCase{"gl20", "2.0", refusedFirst, "Lighting path: glsl (GLSL programs linked (OpenGL 2.0, GLSL ",
                   "GLSL:        loaded (OpenGL 2.0, GLSL ", false},
        GlInfoCase{"own", "", nullptr, "Lighting path: glsl (GLSL programs linked (OpenGL 4.5, GLSL ",
                   "GL version:  4.5 ", false}),
    [](const auto& row) { return std::string(row.param.name); });

// 3D textures are core from GL 1.2; below it only the extension's token says they are there
// (GLX hands out an entry point for any name). Mesa cannot hide GL_EXT_texture3D alone: the
// string then lacks its other always-on extensions too, so the other required ones are missing
// as well.
TEST(GlInfo3DTextures, FromTheExtensionStringOrOpenGl12NeverFromAPointer) {
    struct Case {
        const char* environment;
        bool supported;
    };
    const Case cases[] = {
        {"MESA_GL_VERSION_OVERRIDE=1.1 MESA_EXTENSION_OVERRIDE=-GL_EXT_texture3D", false},
        {"MESA_GL_VERSION_OVERRIDE=1.1", true},
        {"MESA_GL_VERSION_OVERRIDE=1.2 MESA_EXTENSION_OVERRIDE=-GL_EXT_texture3D", true},
        {"MESA_EXTENSION_OVERRIDE=-GL_EXT_texture3D", true},
    };
    for (const Case& c : cases) {
        const ToolRun run = ppltool(c.environment, "gl-info");
        const std::string line =
            std::string("GL_EXT_texture3D:                ") + (c.supported ? "Supported\n" : "Not supported\n");
        EXPECT_NE(run.output.find(line), std::string::npos) << c.environment << "\n" << run.output;
        const size_t missing = run.output.find("Missing extensions:\n");
        const bool missing3D =
            missing != std::string::npos && run.output.find("\nGL_EXT_texture3D\n", missing) != std::string::npos;
        EXPECT_EQ(missing3D, !c.supported) << c.environment << "\n" << run.output;
        EXPECT_TRUE(c.supported || run.status == 1) << c.environment << ": status " << run.status;
    }
    EXPECT_EQ(ppltool("MESA_GL_VERSION_OVERRIDE=1.1", "gl-info").status, 0);
}

struct CaptureCase {
    const char* name;
    const char* version;
    const char* view;      // a golden view of tests/golden/views.txt
    const char* lighting;  // in place of the view's path; empty keeps it
};

class CaptureOnOldDriver : public testing::TestWithParam<CaptureCase> {};

// The picture of a path is the one the 4.5 context draws, bit for bit: the old context
// changes which paths can run, never what one draws.
TEST_P(CaptureOnOldDriver, IsThePictureOfTheNewContext) {
    const CaptureCase& c = GetParam();
    const std::vector<golden::View> views = golden::views();
    const golden::View* view = golden::findView(views, c.view);
    ASSERT_TRUE(view) << c.view;
    const std::string arguments =
        view->arguments + (*c.lighting ? std::string(" --lighting ") + c.lighting : std::string());
    const std::string run = testing_paths::binaryDir() + "/out/run";
    const auto captureWith = [&](const std::string& version, const std::string& file) {
        fs::remove(file);
        const ToolRun made =
            ppltool(versionOverride(version), "capture --run-dir '" + run + "' " + arguments + " '" + file + "'");
        EXPECT_EQ(made.status, 0) << version << ": " << made.output;
        return golden::readPicture(file);
    };
    const std::string name = std::string("old-driver-") + c.name;
    const golden::Picture old = captureWith(c.version, testing_pictures::picturePath(name));
    const golden::Picture current = captureWith("", testing_pictures::picturePath(name + "-on-4.5"));
    ASSERT_FALSE(old.empty());
    ASSERT_FALSE(current.empty());
    EXPECT_EQ(old.rgb, current.rgb) << golden::describe(golden::compare(old, current));
    // Not a black frame on both: the view's reference is what they show.
    const golden::Picture reference = golden::readPicture(view->reference());
    if (!*c.lighting) {
        const golden::Difference d = golden::compare(old, reference);
        EXPECT_TRUE(golden::matches(d)) << golden::describe(d);
    }
    int lit = 0;
    for (size_t i = 0; i < old.rgb.size(); i += 3) lit += old.rgb[i] + old.rgb[i + 1] + old.rgb[i + 2] > 60;
    EXPECT_GT(lit, int(old.rgb.size() / 3 / 4)) << "a quarter of the picture lit";
}

INSTANTIATE_TEST_SUITE_P(
    Paths, CaptureOnOldDriver,
    testing::Values(CaptureCase{"gl13-fragment-shader", "1.3", "fragment-shader", ""},
                    CaptureCase{"gl13-texture-environment", "1.3", "texture-environment", ""},
                    CaptureCase{"gl15-fragment-shader", "1.5", "fragment-shader", ""},
                    CaptureCase{"gl15-texture-environment", "1.5", "texture-environment", ""},
                    CaptureCase{"gl20-fragment-shader", "2.0", "fragment-shader", ""},
                    CaptureCase{"gl20-texture-environment", "2.0", "texture-environment", ""},
                    CaptureCase{"gl20-glsl-full", "2.0", "glsl-full", ""},
                    CaptureCase{"gl20-glsl", "2.0", "fragment-shader", "glsl"}),
    [](const auto& row) {
        std::string name = row.param.name;
        for (char& ch : name)
            if (ch == '-') ch = '_';
        return name;
    });

// Without --lighting auto takes the best path the context can do, and says why.
TEST(CaptureAutoOnOldDriver, TakesTheBestPathTheVersionAllows) {
    struct Case {
        const char* version;
        const char* said;
    };
    const Case cases[] = {
        {"1.3", "ppltool capture: lighting path fragment_shader (GLSL not offered: OpenGL 1.3 (GL_VERSION \"1.3 "},
        {"1.3", "), GLSL needs 2.0), OpenGL 1.3 compatibility context\n"},
        {"1.5", "ppltool capture: lighting path fragment_shader (GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 "},
        {"2.0", "ppltool capture: lighting path glsl (GLSL programs linked (OpenGL 2.0, GLSL "},
    };
    const std::string out = testing_paths::makeTempDir() + "/auto.png";
    for (const Case& c : cases) {
        const ToolRun run = ppltool(versionOverride(c.version), "capture --run-dir '" + testing_paths::binaryDir() +
                                                                     "/out/run' --key 36 --size 64x48 '" + out + "'");
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << c.version << "\n" << run.output;
    }
    fs::remove_all(fs::path(out).parent_path());
}

TEST(TimedemoOnOldDriver, PlaysWithAutosPath) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const ToolRun run = ppltool("DISPLAY=" + display.name() + " " + versionOverride("1.3"),
                                "timedemo --frames 3 --size 64x48");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("ppltool timedemo: lighting path fragment_shader (GLSL not offered: OpenGL 1.3 "),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("frames:"), std::string::npos) << run.output;
}

// A driver that gives no context for any request (Mesa's EGL for a version below 1.0; its
// GLX ends the process instead): every tool names each request with the driver's refusal
// and fails, writing nothing.
TEST(NoContext, EveryToolNamesEachRequestAndFails) {
    const std::string environment = "SDL_VIDEODRIVER=offscreen MESA_GL_VERSION_OVERRIDE=0.9";
    const std::string refusal =
        "Could not create EGL context (call to eglCreateContext failed, reporting an error of EGL_BAD_MATCH)";
    const std::string lines = ": no OpenGL context: SDL's offscreen video driver refused each request:\n"
                              "  OpenGL 2.1 or later, compatibility profile: " +
                              refusal + "\n  OpenGL 1.0 or later, no profile named: " + refusal + "\n";
    const std::string dir = testing_paths::makeTempDir();
    const std::string runDir = testing_paths::binaryDir() + "/out/run";
    struct Case {
        const char* tool;
        std::string arguments;
        std::string output;  // a file it must not write
    };
    const Case cases[] = {
        {"gl-info", "", ""},
        {"capture", "--run-dir '" + runDir + "' '" + dir + "/shot.png'", dir + "/shot.png"},
        {"timedemo", "--run-dir '" + runDir + "' --frames 2 --csv '" + dir + "/frames.csv'", dir + "/frames.csv"},
    };
    for (const Case& c : cases) {
        const ToolRun run = ppltool(environment, std::string(c.tool) + " " + c.arguments);
        EXPECT_EQ(run.status, 1) << c.tool << ": " << run.output;
        EXPECT_NE(run.output.find(std::string("ppltool ") + c.tool + lines), std::string::npos)
            << c.tool << ": " << run.output;
        EXPECT_TRUE(c.output.empty() || !fs::exists(c.output)) << c.output;
    }
    fs::remove_all(dir);
}

}  // namespace
