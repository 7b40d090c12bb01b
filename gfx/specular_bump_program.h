#pragma once
// The one combiner program of the lighting: with unit 0 the attenuation volume, unit 1 the
// normal map, unit 2 the normalization cube map and the light's colour as primary colour,
//     output = clamp(tex0 × primary × (expand(tex1) · expand(tex2))^8, 0, 1)
// per RGB channel, expand(x) = 2x − 1; the eighth power is three squarings, so the sign
// of the dot product does not matter. Two mechanisms can record it; which one a scene uses
// is the lighting path's choice (render/lighting_path.h).

#include <GL/gl.h>

class Renderer;

// The register-combiner form uses this many general combiners; a driver must offer more.
inline constexpr int SpecularBumpGeneralCombiners = 6;

// Records the program as a new renderer program through GL_ATI_fragment_shader. Its index,
// or -1 when the extension's flag is not set or GL refused the program; error then holds
// GL's error code (GL_NO_ERROR when nothing was tried).
int recordFragmentShaderBumpProgram(Renderer& renderer, GLenum& error);
// The same through GL_NV_register_combiners. The caller checks the combiner count first.
int recordRegisterCombinerBumpProgram(Renderer& renderer, GLenum& error);
