// The GLSL paths draw a whole run without the fixed-function stages: ppltool timedemo traced
// by apitrace (the load included: set-up, the unshown first frame, every frame), and no call
// of immediate mode or the fixed-function stages in it; the combiner path's trace, which has
// them, shows that the check sees them. scripts/trace-fixed-function.py checks the same list
// on a whole tour.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tests/support/test_paths.h"
#include "tests/support/x_display.h"

namespace {

const std::regex fixedFunctionCall(
    "^(glBegin|glVertex[234][dfis]v?|glTexCoord[1234][dfis]v?|glMultiTexCoord[1234][dfis]v?(ARB)?|"
    "glColor[34]u?[bdfis]v?|glNormal3[bdfis]v?|glMatrixMode|glLoadMatrix[df]|glLoadIdentity|glPushMatrix|"
    "glPopMatrix|glOrtho|glTexEnv[fi]v?|glAlphaFunc|glPushAttrib|glVertexPointer|glTexCoordPointer|"
    "glEnableClientState)\\(");
const std::regex textureTarget(
    "^gl(Enable|Disable)\\((GL_TEXTURE_(1D|2D|3D|CUBE_MAP|RECTANGLE)(_ARB|_EXT)?|GL_TEXTURE_GEN_[STRQ])\\)");

struct TracedRun {
    std::map<std::string, int> calls;  // by name
    std::map<std::string, int> fixedFunction;  // the calls of the list, by name (texture targets by the whole call)
};

TracedRun traceTimedemo(const XDisplay& display, const std::string& dir, const std::string& path) {
    const std::string trace = dir + "/" + path + ".trace";
    TracedRun run;
    std::string output;
    const int status = display.run("apitrace trace --api gl -o '" + trace + "' '" + testing_paths::program("ppltool") +
                                       "' timedemo --frames 40 --size 160x120 --lighting " + path + " 2>&1",
                                   &output);
    EXPECT_EQ(status, 0) << output;
    std::string dump;
    EXPECT_EQ(testing_paths::runCommand("apitrace dump --arg-names=no --call-nos=no --color=never '" + trace + "'", &dump),
              0);
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("gl", 0) != 0) continue;
        ++run.calls[line.substr(0, line.find('('))];
        if (std::regex_search(line, fixedFunctionCall)) ++run.fixedFunction[line.substr(0, line.find('('))];
        if (std::regex_search(line, textureTarget)) ++run.fixedFunction[line];
    }
    return run;
}

std::string listed(const std::map<std::string, int>& calls) {
    std::string text;
    for (const auto& [name, count] : calls) text += "  " + name + " x " + std::to_string(count) + "\n";
    return text;
}

TEST(GlslTrace, AWholeRunOfEitherGlslPathHasNoFixedFunctionCall) {
    if (testing_paths::runCommand("command -v apitrace >/dev/null") != 0)
        GTEST_SKIP() << "apitrace is not installed (Debian package apitrace)";
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const std::string dir = testing_paths::makeTempDir();
    for (const char* path : {"glsl", "glsl_full"}) {
        SCOPED_TRACE(path);
        const TracedRun run = traceTimedemo(display, dir, path);
        // A run that drew: the load's uploads and programs, and every frame presented.
        EXPECT_GE(run.calls.count("glXSwapBuffers") ? run.calls.at("glXSwapBuffers") : 0, 40);
        EXPECT_GT(run.calls.count("glDrawElements") ? run.calls.at("glDrawElements") : 0, 40);
        EXPECT_GT(run.calls.count("glLinkProgram") ? run.calls.at("glLinkProgram") : 0, 0);
        EXPECT_TRUE(run.fixedFunction.empty()) << listed(run.fixedFunction);
    }
    // The check sees them where they are.
    const TracedRun combiner = traceTimedemo(display, dir, "texture_env");
    for (const char* name : {"glBegin", "glTexCoord2f", "glMultiTexCoord3fARB", "glColor4fv", "glMatrixMode",
                             "glLoadMatrixf", "glTexEnvi", "glEnable(GL_TEXTURE_2D)", "glEnable(GL_TEXTURE_3D)"})
        EXPECT_EQ(combiner.fixedFunction.count(name), 1u) << name << " not seen in:\n" << listed(combiner.fixedFunction);
    std::filesystem::remove_all(dir);
}

}  // namespace
