// Every GLSL variant the two GLSL paths compile, through the reference front end
// (glslangValidator, Debian package glslang-tools) for the version it declares, so that a
// source only one driver's compiler takes is caught before another driver refuses it.

#include "render/glsl_programs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "tests/support/test_paths.h"

namespace {

// The validator's verdict and what it said; the stage comes from the file's extension.
struct Verdict {
    int status = -1;
    std::string output;
};

Verdict validate(const std::string& dir, const std::string& file, const std::string& text) {
    const std::string path = dir + "/" + file;
    std::ofstream(path) << text;
    Verdict verdict;
    verdict.status = testing_paths::runCommand("glslangValidator '" + path + "' 2>&1", &verdict.output);
    return verdict;
}

TEST(GlslSources, EveryVariantPassesTheReferenceCompiler) {
    ASSERT_EQ(testing_paths::runCommand("command -v glslangValidator >/dev/null"), 0)
        << "glslangValidator is missing: install the Debian package glslang-tools";
    const std::string dir = testing_paths::makeTempDir();
    std::set<std::string> seen;
    int checked = 0;
    for (const LightingPath path : {LightingPath::Glsl, LightingPath::GlslFull}) {
        for (const GlslProgramSource& program : glslProgramSources(path)) {
            for (const auto& [shader, extension] : {std::pair{&program.vertex, ".vert"},
                                                    std::pair{&program.fragment, ".frag"}}) {
                if (!seen.insert(shader->text).second) continue;
                SCOPED_TRACE(shader->name);
                EXPECT_EQ(shader->text.rfind("#version 120\n", 0), 0u);
                const Verdict verdict = validate(dir, "variant" + std::to_string(checked++) + extension, shader->text);
                EXPECT_EQ(verdict.status, 0) << verdict.output;
            }
        }
    }
    // Each formula's vertex and fragment shader per light count, the light sums, the plain ones.
    EXPECT_GT(checked, 20);
    std::filesystem::remove_all(dir);
}

// The check catches what it is there for: a call 1.20 does not have.
TEST(GlslSources, TheReferenceCompilerRefusesWhatVersion120Lacks) {
    const std::string dir = testing_paths::makeTempDir();
    const Verdict newer = validate(dir, "newer.frag",
                                   "#version 120\nuniform sampler2D map;\n"
                                   "void main() { gl_FragColor = texture(map, vec2(0.5)); }\n");
    EXPECT_NE(newer.status, 0) << newer.output;
    std::filesystem::remove_all(dir);
}

}  // namespace
