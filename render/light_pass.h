#pragma once
// How a polygon's light passes are drawn: the state of the first pass and the coordinates
// each pass sends per vertex. One kind per file; lightPassFor is the one place that picks
// the kind for a lighting path and a polygon.

#include "base/vector_math.h"
#include "render/lighting_setup.h"

class Renderer;
struct Light;
struct Polygon;

class LightPass {
public:
    virtual ~LightPass() = default;
    // Requests the textures and the modes or program of the polygon's light passes.
    virtual void request(const Polygon& polygon, Renderer& renderer) const = 0;
    // Draws one light's pass over the polygon (colour through the renderer, then the fan).
    virtual void draw(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) const = 0;
};

// The texture-environment pass: dot3 of the light-vector volume and the normal map,
// times the light's colour.
const LightPass& dot3LightPass();
// The specular combiner program's pass, with the program at that registry index.
class SpecularProgramLightPass final : public LightPass {
public:
    explicit SpecularProgramLightPass(int program) : program_(program) {}
    void request(const Polygon& polygon, Renderer& renderer) const override;
    void draw(const Polygon& polygon, const Light& light, const Vec3& eye, Renderer& renderer) const override;

private:
    int program_;
};

// The passes a lighting path draws with: where a path has a specular program, the
// materials that ask for the specular formula (PolySpecular) take it; everything else,
// and every polygon on the texture-environment path, takes dot3.
class LightPasses {
public:
    LightPasses(LightingPath path, const LightingPaths& paths);
    const LightPass& forPolygon(const Polygon& polygon) const;
    LightingPath path() const { return path_; }

private:
    LightingPath path_;
    SpecularProgramLightPass specular_;
    bool hasSpecular_;
};
