#pragma once
// Where tests find third-party files, the source tree and the built programs.

#include <string>

namespace testing_paths {

// tests/data/<relative> in the checkout: a third-party file the tests read. When nothing is
// there the calling test gets a failure naming the path, so the read that follows (which
// must ASSERT its result) stops it with the missing file's name on top.
std::string testdata(const std::string& relative);
// The same path without the check, for listing a folder while tests are being registered.
std::string testdataUnchecked(const std::string& relative);
std::string sourceDir();
std::string binaryDir();
// Full path of a built program (ppltool, ppldemo).
std::string program(const std::string& name);
// The libGL for SDL_OPENGL_LIBRARY that refuses every context (gl_refusing_contexts.cpp).
std::string glRefusingContexts();
// A new empty directory under the system's temporary folder.
std::string makeTempDir();
// Runs a shell command, capturing standard output; returns the exit status (-1 on failure).
int runCommand(const std::string& command, std::string* output = nullptr);

}  // namespace testing_paths
