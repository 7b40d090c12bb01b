#pragma once
// The indices a renderer gives what a test registers before anything else, in this order:
// the three lookup textures, and the first program recorded.

inline constexpr int NormalizationCubeMapTexture = 0;
inline constexpr int AttenuationVolumeTexture = 1;
inline constexpr int LightVectorVolumeTexture = 2;
inline constexpr int SpecularBumpProgram = 0;
