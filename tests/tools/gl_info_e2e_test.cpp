/*
 * Runs ppltool gl-info as a child process and checks its exit status and printed text. glInfo puts
 * environment settings in front of the command, and parse sorts the --all listing into registry
 * rows, driver tokens and missing lines. flagsOf turns the rows back into a GlExtensions, so that
 * extensionReport and missingRequiredExtensions, called in the test process, can be held against
 * what the tool printed. Tests that hide extensions, lower the GL version or take the display away
 * do it through the child's environment, so they leave the other tests alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl_extensions.h"
#include "tests/support/test_paths.h"

namespace {

// In Mesa's override list a leading minus takes an extension away. The single quotes keep the
// three names one shell word, and the space at the end separates the assignment from whatever is
// appended.
constexpr char Override[] =
    "MESA_EXTENSION_OVERRIDE='-GL_ATI_fragment_shader -GL_ARB_texture_env_crossbar -GL_NV_texture_env_combine4' ";

struct ToolRun {
    int status;
    std::string output;
};

enum class Stderr { Dropped, Merged };

// The driver and SDL may talk on stderr; the report is read from stdout alone.
ToolRun glInfo(const std::string& environment, const std::string& arguments, Stderr stderrOutput = Stderr::Dropped) {
    // The environment is joined straight to the quoted program path, so a non-empty one must end
    // in a space; otherwise the shell would read the path as part of the last value.
    ToolRun run;
    const std::string redirect = stderrOutput == Stderr::Merged ? " 2>&1" : " 2>/dev/null";
    run.status = testing_paths::runCommand(
        environment + "'" + testing_paths::program("ppltool") + "' gl-info " + arguments + redirect, &run.output);
    return run;
}

// What `gl-info --all` printed: the registry's rows and the driver's tokens.
struct Listing {
    // True only where the second word of the row was "yes"; any other answer, or none, is stored
    // as false.
    std::map<std::string, bool> rows;
    std::set<std::string> driverTokens;
    std::string missing;  // the lines after "Missing extensions:"
};

// A heading switches the section and is not stored itself, an empty line ends the section, and
// other lines go to the section that is open. Text before the first heading falls under Other and
// is dropped.
Listing parse(const std::string& output) {
    Listing listing;
    std::istringstream lines(output);
    enum { Other, Rows, Tokens, Missing } section = Other;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Registry (", 0) == 0) section = Rows;
        else if (line.rfind("Driver extension string", 0) == 0) section = Tokens;
        else if (line == "Missing extensions:") section = Missing;
        else if (line.empty()) section = Other;
        else if (section == Missing) listing.missing += line + "\n";
        else if (section != Other) {
            std::istringstream words(line);
            std::string token, answer;
            words >> token >> answer;
            if (section == Rows) listing.rows[token] = answer == "yes";
            else listing.driverTokens.insert(token);
        }
    }
    return listing;
}

GlExtensions flagsOf(const Listing& listing) {
    GlExtensions flags;
    // row.flag is a pointer to a member of GlExtensions, so one loop fills the flag of every
    // registry row. at() throws when the tool left a row out, which fails the test instead of
    // passing the row off as unsupported.
    for (const GlExtensionRow& row : glExtensionRows) flags.*row.flag = listing.rows.at(row.token);
    return flags;
}

// Every row says what the driver's string says (GLX hands out every entry point).
void expectRowsFollowTheString(const Listing& listing) {
    // An ASSERT in a helper returns from the helper alone; the calling test goes on with its own
    // checks.
    ASSERT_EQ(listing.rows.size(), std::size(glExtensionRows));
    // A listing that was cut short or not recognised would leave few tokens or none, and rows
    // answering "no" would then agree with it by accident.
    ASSERT_GT(listing.driverTokens.size(), 100u);
    for (const GlExtensionRow& row : glExtensionRows) {
        bool listed = listing.driverTokens.count(row.token) > 0;
        // Two kinds of row accept a second name: the row may say yes although its own token is
        // absent, as long as the alternative is in the driver's string.
        if (row.test == ExtensionTest::EitherCombineName)
            listed = listed || listing.driverTokens.count("GL_EXT_texture_env_combine");
        if (row.test == ExtensionTest::S3tcEitherName)
            listed = listed || listing.driverTokens.count("GL_WEBGL_compressed_texture_s3tc");
        // This row has to be yes whatever the string lists, so it skips the comparison below.
        if (row.test == ExtensionTest::Texture3DOrCore) {
            EXPECT_TRUE(listing.rows.at(row.token)) << "core 3D textures are always there";
            continue;
        }
        EXPECT_EQ(listing.rows.at(row.token), listed) << row.token;
    }
}

TEST(GlInfo, Help) {
    const ToolRun run = glInfo("", "--help");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.output.find("usage: ppltool gl-info [--all]"), std::string::npos) << run.output;
}

TEST(GlInfo, BadArgument) {
    // Merged, so the message is found whichever stream carries it. Status 2 is for a wrong command
    // line, while the runs further down that fail at their work give 1.
    const ToolRun run = glInfo("", "--colour", Stderr::Merged);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find("unknown argument '--colour'"), std::string::npos) << run.output;
}

TEST(GlInfo, ReportsTheDriver) {
    const ToolRun run = glInfo("", "--all");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output.rfind("Relevant OpenGL extensions:\n", 0), 0u) << run.output;
    for (const char* line : {"\nGL vendor:   ", "\nGL renderer: ", "\nGL version:  ",
                             "\nAll required extensions are present.\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line;
    const Listing listing = parse(run.output);
    expectRowsFollowTheString(listing);
    // Position 0 means that the output begins with the report, rebuilt here from the rows printed
    // further down, so the two parts of one run must agree.
    EXPECT_EQ(run.output.find(extensionReport(flagsOf(listing))), 0u);
}

// The report's last line is the path that would draw; every path is listed with what it needs.
// Mesa always offers GLSL, which auto takes, whichever combiner extensions it lists.
TEST(GlInfo, NamesTheLightingPathAndEveryPathsNeeds) {
    struct Case {
        const char* environment;
        const char* combinerLine;
    };
    // Hiding the ATI extension changes that path's own line only; the chosen path and the other
    // lines checked below stay the same in both runs.
    const Case cases[] = {
        {"", "  fragment_shader     can run: GL_ATI_fragment_shader program recorded\n"},
        {"MESA_EXTENSION_OVERRIDE=-GL_ATI_fragment_shader ",
         "  fragment_shader     cannot run: GL_ATI_fragment_shader not offered\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const ToolRun run = glInfo(c.environment, "");
        ASSERT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("GL_NV_register_combiners:        Not supported\n"
                                  "Lighting path: glsl (GLSL programs linked (OpenGL "),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find("\nGLSL:        loaded (OpenGL "), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\nLighting paths (* the one auto takes):\n"
                                  "* glsl                can run: GLSL programs linked (OpenGL "),
                  std::string::npos)
            << run.output;
        EXPECT_NE(run.output.find(c.combinerLine), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("  register_combiners  cannot run: GL_NV_register_combiners not offered\n"),
                  std::string::npos);
        EXPECT_NE(run.output.find("  texture_env         can run: texture-environment dot3\n"), std::string::npos);
        EXPECT_NE(run.output.find("  glsl_full           can run, only when asked for: GLSL programs linked"),
                  std::string::npos)
            << run.output;
    }
}

// Without GLSL (an OpenGL 1.5 context) nothing else can run: the tool fails, naming what is
// missing. With GLSL the combiner paths' missing extensions are still named, and it succeeds.
TEST(GlInfo, HiddenExtensionsChangeTheFlagsAndTheMissingLines) {
    const ToolRun withGlsl = glInfo(Override, "");
    EXPECT_EQ(withGlsl.status, 0) << withGlsl.output;
    EXPECT_NE(withGlsl.output.find("\nMissing for the combiner paths (a GLSL path runs):\n"), std::string::npos)
        << withGlsl.output;
    // The heading that parse looks for belongs to the failing run alone; here the gaps are listed
    // under the softer heading.
    EXPECT_EQ(withGlsl.output.find("\nMissing extensions:\n"), std::string::npos) << withGlsl.output;

    // The run without overrides shows that the driver offers all three extensions, so their
    // absence afterwards comes from the override and not from the driver.
    const Listing before = parse(glInfo("", "--all").output);
    const ToolRun run = glInfo(std::string(Override) + "MESA_GL_VERSION_OVERRIDE=1.5 ", "--all");
    EXPECT_EQ(run.status, 1) << run.output;
    const Listing after = parse(run.output);
    expectRowsFollowTheString(after);
    for (const char* token : {"GL_ATI_fragment_shader", "GL_ARB_texture_env_crossbar", "GL_NV_texture_env_combine4"}) {
        EXPECT_TRUE(before.rows.at(token)) << token;
        EXPECT_FALSE(after.rows.at(token)) << token;
    }
    for (const char* line : {"GL_ATI_fragment_shader:          Not supported\n",
                             "GL_ARB_texture_env_crossbar:     Not supported\n",
                             "GL_NV_texture_env_combine4:      Not supported\n"})
        EXPECT_NE(run.output.find(line), std::string::npos) << line;
    // Mesa also drops its always-on extensions from the string once one of them is overridden,
    // so more lines than the combiner one may be missing: the lines are what the flags say.
    EXPECT_NE(after.missing.find("GL_ARB_texture_env_crossbar/GL_NV_texture_env_combine4\n"), std::string::npos)
        << after.missing;
    // Then what the GLSL paths lack, once.
    const std::string combiner = missingRequiredExtensions(flagsOf(after));
    EXPECT_EQ(after.missing.substr(0, combiner.size()), combiner);
    EXPECT_EQ(after.missing.substr(combiner.size()),
              "GLSL not offered: OpenGL 1.5 (GL_VERSION \"1.5 Mesa 22.3.6\"), GLSL needs 2.0\n");
}

TEST(GlInfo, NeedsNoDisplay) {
    // env -u removes both variables for the child alone, so neither an X nor a Wayland display can
    // be found through them.
    const ToolRun run = glInfo("env -u DISPLAY -u WAYLAND_DISPLAY ", "");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("\nGL renderer: "), std::string::npos) << run.output;
}

TEST(GlInfo, NoContextIsAClearFailure) {
    // SDL has no video driver of this name, so its video start-up fails before there is a context,
    // and not even the first line of the report may appear.
    const ToolRun run = glInfo("SDL_VIDEODRIVER=none-such ", "", Stderr::Merged);
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ppltool gl-info: cannot start the video system: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Relevant OpenGL extensions"), std::string::npos);
}

}  // namespace
