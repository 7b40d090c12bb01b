/*
 * Collects what the driver offers and hands it to probeLightingPaths, with a callback that builds
 * or records each path's program. The callback stores program indices and GLSL failure texts in
 * the LightingPaths being filled, while the probe's return value becomes its support table. A GL
 * context must be current, with its entry points loaded.
 */
#include "render/lighting_setup.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "gfx/specular_bump_program.h"

namespace {

std::string glErrorName(GLenum error) {
    switch (error) {
    case GL_INVALID_ENUM: return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE: return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION: return "GL_INVALID_OPERATION";
    case GL_OUT_OF_MEMORY: return "GL_OUT_OF_MEMORY";
    // Reached when recording gave a negative index without setting an error.
    case GL_NO_ERROR: return "not recorded";
    default: {
        char text[32];
        std::snprintf(text, sizeof text, "GL error 0x%04x", unsigned(error));
        return text;
    }
    }
}

}  // namespace

bool isSoftwareRasteriser(const char* renderer) {
    // glGetString can return null, which strstr must not be given.
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

LightingPaths setUpLightingPaths(Renderer& renderer, const Gl2Load& gl2Load) {
    LightingCapabilities capabilities;
    capabilities.glsl = gl2Load.loaded;
    capabilities.glslVersions = gl2Load.reason;
    capabilities.textureUnits = renderer.unitCount();
    capabilities.fragmentShader = glExtensions.ATI_fragment_shader;
    capabilities.registerCombiners = glExtensions.NV_register_combiners;
    // Without the extension this query would raise GL_INVALID_ENUM, and the pending error could be
    // blamed on a later call; the count then stays 0.
    if (capabilities.registerCombiners) {
        GLint combiners = 0;
        gl.glGetIntegerv(GL_MAX_GENERAL_COMBINERS_NV, &combiners);
        capabilities.generalCombiners = combiners;
    }
    LightingPaths paths;
    paths.support = probeLightingPaths(capabilities, [&](LightingPath path, std::string& why) {
        if (isGlslPath(path)) {
            std::string failure;
            if (buildGlslPrograms(renderer, path, paths.glsl, failure)) return true;
            std::fprintf(stderr, "%s", failure.c_str());
            paths.glslFailures += failure;
            // The reason keeps only the text before the first colon; with no colon, find gives
            // npos and the whole text is kept. The full report is already in glslFailures.
            why = failure.substr(0, failure.find(':'));
            return false;
        }
        GLenum error = GL_NO_ERROR;
        int index = -1;
        if (path == LightingPath::FragmentShader) index = recordFragmentShaderBumpProgram(renderer, error);
        if (path == LightingPath::RegisterCombiners) index = recordRegisterCombinerBumpProgram(renderer, error);
        // Stored even on failure: a negative index is how LightPasses knows that the path has no
        // specular program.
        paths.program[size_t(path)] = index;
        if (index < 0) why = glErrorName(error);
        return index >= 0;
    });
    paths.softwareRasteriser = isSoftwareRasteriser(reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
    return paths;
}
