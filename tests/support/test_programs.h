#pragma once
// A GLSL program built straight through the GL 2.0 table, for tests that draw with shaders of
// their own: the program, or 0 with the driver's log.

#include <GL/gl.h>

#include <string>
#include <utility>
#include <vector>

namespace test_programs {

// Attributes are bound to the locations given before the link.
GLuint build(const std::string& vertex, const std::string& fragment,
             const std::vector<std::pair<GLuint, const char*>>& attributes, std::string& log);

}  // namespace test_programs
