#pragma once
// How a polygon's light passes are drawn on the combiner paths: the state of the first pass
// and the coordinates each pass sends per vertex. One kind per file; each path's back end
// picks the kind for a polygon (combiner_lighting.h).

#include "base/vector_math.h"

class Renderer;
struct Light;
struct Polygon;
struct SurfaceTextures;

class LightPass {
public:
    virtual ~LightPass() = default;
    // Requests the textures and the modes or program of the polygon's light passes.
    virtual void request(const SurfaceTextures& textures, Renderer& renderer) const = 0;
    // Draws one light's pass over the polygon (colour through the renderer, then the fan).
    virtual void draw(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) const = 0;
};

// The texture-environment pass: dot3 of the light-vector volume (a renderer texture) and the
// normal map, times the light's colour.
class Dot3LightPass final : public LightPass {
public:
    explicit Dot3LightPass(int lightVectorVolume) : lightVectorVolume_(lightVectorVolume) {}
    void request(const SurfaceTextures& textures, Renderer& renderer) const override;
    void draw(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) const override;

private:
    int lightVectorVolume_;
};

// The specular combiner program's pass: the program (a renderer program), the attenuation
// volume and the normalization cube map it samples.
class SpecularProgramLightPass final : public LightPass {
public:
    SpecularProgramLightPass(int program, int attenuationVolume, int normalizationCubeMap)
        : program_(program), attenuationVolume_(attenuationVolume), normalizationCubeMap_(normalizationCubeMap) {}
    void request(const SurfaceTextures& textures, Renderer& renderer) const override;
    void draw(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) const override;

private:
    int program_, attenuationVolume_, normalizationCubeMap_;
};
