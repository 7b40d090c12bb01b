/*
 * Builds paths from directories fixed at compile time and runs shell commands for tests. A lookup
 * that finds nothing still returns a string, so callers meet the failure when they use the path.
 */
#include "tests/support/test_paths.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace testing_paths {

std::string testdataUnchecked(const std::string& relative) { return std::string(PPL_TESTDATA_DIR) + "/" + relative; }

std::string testdata(const std::string& relative) {
    const std::string path = testdataUnchecked(relative);
    std::error_code error;
    // The error_code overload does not throw, so a path that cannot be examined is reported as
    // missing too.
    if (!std::filesystem::exists(path, error)) ADD_FAILURE() << "test file missing: " << path;
    return path;
}

std::string sourceDir() { return PPL_SOURCE_DIR; }
std::string binaryDir() { return PPL_BINARY_DIR; }

std::string program(const std::string& name) {
    for (const char* sub : {"/tools/", "/app/"}) {
        std::string path = std::string(PPL_BINARY_DIR) + sub + name;
        if (std::filesystem::exists(path)) return path;
    }
    // Without a directory, a shell given this name searches PATH for it.
    return name;
}

std::string glRefusingContexts() { return PPL_GL_REFUSING_CONTEXTS; }

std::string makeTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "ppl-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so pattern then holds the real name.
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

int runCommand(const std::string& command, std::string* output) {
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return -1;
    char buffer[4096];
    size_t got;
    // Reads to the end even when output is null, so the command cannot block on a full pipe.
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        if (output) output->append(buffer, got);
    const int status = pclose(pipe);
    // Death by a signal leaves no exit status and gives -1; "exit 3" gives 3.
    if (status == -1 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace testing_paths
