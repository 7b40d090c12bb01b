#pragma once
// How a polygon's light passes are drawn: the state of the first pass and the coordinates
// each pass sends per vertex. One kind per file; LightPasses is the one place that picks
// the kind for a lighting path and a polygon, and that holds the GLSL back end the GLSL
// paths draw their opaque pass with.

#include "base/vector_math.h"
#include "render/glsl_frame_plan.h"
#include "render/lighting_setup.h"

class GlslWorld;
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
// and every polygon on the texture-environment path, takes dot3. The GLSL paths draw
// their opaque pass with the GLSL back end (glsl, given, is what the scene built at load)
// and their translucent polygons with the passes of the combiner path auto would take
// without them; the faithful path's programs draw the same formulas.
class LightPasses {
public:
    LightPasses(LightingPath path, const LightingPaths& paths, GlslWorld* glsl = nullptr);
    const LightPass& forPolygon(const Polygon& polygon) const;
    LightingPath path() const { return path_; }

    // The GLSL back end of a GLSL path; null on the others.
    GlslWorld* glslWorld() const { return glsl_; }
    const GlslPrograms& glslPrograms() const { return glslPrograms_; }
    GlslFormulaChoice glslFormulas() const { return {path_ == LightingPath::GlslFull, hasSpecular_}; }

private:
    LightingPath path_;
    SpecularProgramLightPass specular_;
    bool hasSpecular_;
    GlslWorld* glsl_;
    GlslPrograms glslPrograms_;
};
