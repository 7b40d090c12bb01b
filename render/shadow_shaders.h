#pragma once
// The shaders of the shadow cubes (render/glsl/shaders/shadow/): the casters drawn into a light's
// cube, and the lookup functions a lit fragment shader calls, in each shader language the
// renderer writes: #version 120 (compare the stored distance in the shader), 330 core and
// 300 es (the depth form's samplerCubeShadow compares). Each source is its file after a
// prelude: the #version line, the default precisions on ES, the words the files are written
// with (VERTEX_INPUT, VERTEX_OUTPUT, FRAGMENT_INPUT, FRAGMENT_COLOUR) and the form's and
// filter's defines. The lookup functions take words of their own (SHADOW_SAMPLER,
// SHADOW_CUBE_TEXTURE), so that they can follow another shader's prelude.

#include <GL/gl.h>

#include <string>

#include "gfx/gl/gl_dialect.h"
#include "gfx/shader_program.h"
#include "gfx/shadow_cube_map.h"

enum class ShadowFilter {
    Hard,  // one comparison
    Soft,  // four taps half a texel out, averaged
};

// Whether shaders of the language can use the form: the depth form needs a shadow cube
// sampler (not in 1.20), and ES 3.0 has no GL_R16.
bool shadowFormFits(ShaderLanguage language, ShadowCubeStorage storage);

// The caster's generic attribute: its position, world units.
inline constexpr GLuint ShadowPositionAttribute = 0;

// The caster program's shaders; uniforms shadowLight, faceS, faceT, faceMajor, shadowRadius.
ShaderSource shadowCasterVertexSource(ShaderLanguage language);
ShaderSource shadowCasterFragmentSource(ShaderLanguage language, ShadowCubeStorage storage);

// The lookup functions, shadowLight(map, fromLight, normal, twoSided, mapRadius, faceSize)
// (shadow_lookup.glsl), with the defines they need and nothing else, for a fragment shader of
// the language after its own prelude; its samplers are of type SHADOW_SAMPLER.
std::string shadowLookupFunctions(ShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter);
// The start of a fragment shader of our own that calls them: the prelude, then the functions.
// The caller's declarations and main follow.
std::string shadowLookupFragmentStart(ShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter);
// A vertex shader's prelude in the language, for a caller's own vertex stage.
std::string shadowVertexPrelude(ShaderLanguage language);
