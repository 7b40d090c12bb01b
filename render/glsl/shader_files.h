#pragma once
// The GLSL sources of render/glsl/shaders/ and its shadow/ folder, embedded at build time
// (cmake/EmbedShaders.cmake), by file name.

#include <cstddef>
#include <string_view>

struct EmbeddedShader {
    const char* name;  // the file's name, e.g. "lit_surface.vert"
    const char* text;
};

extern const EmbeddedShader embeddedShaders[];
extern const size_t embeddedShaderCount;

// The text of the file of that name; empty when there is none.
inline std::string_view embeddedShader(std::string_view name) {
    for (size_t i = 0; i < embeddedShaderCount; ++i)
        if (name == embeddedShaders[i].name) return embeddedShaders[i].text;
    return {};
}
