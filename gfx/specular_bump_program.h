#pragma once
// The one combiner program of the lighting: with unit 0 the attenuation volume, unit 1 the
// normal map, unit 2 the normalization cube map and the light's colour as primary colour,
//     output = clamp(tex0 × primary × (expand(tex1) · expand(tex2))^8, 0, 1)
// per RGB channel, expand(x) = 2x − 1; the eighth power is three squarings, so the sign
// of the dot product does not matter.

class Renderer;

// Records the program as the renderer's program SpecularBumpProgram on the first path the
// driver offers: GL_ATI_fragment_shader, else GL_NV_register_combiners with more than six
// general combiners. True when it was recorded. Otherwise the path's flag is cleared in
// glExtensions (too few combiners, or GL rejected the program), so the rest of the system
// takes the texture-environment path; with neither extension nothing is recorded.
// Call once, right after the Renderer is made and before anything else is registered.
bool setUpSpecularBumpProgram(Renderer& renderer);
