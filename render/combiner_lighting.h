#pragma once
// The combiner paths' back end: every visible polygon drawn on its own in the fixed-function
// stages, with the view's matrices, a pass per light that reaches it and its colour pass
// (lit_polygon.h). Where the path records a specular program, the materials that ask for the
// specular formula (PolySpecular) take it; everything else takes the texture-environment
// dot3. The paths differ in what they need of the driver and in the program they record:
// one file each (texture_env_lighting.cpp, fragment_shader_lighting.cpp,
// register_combiner_lighting.cpp).

#include <GL/gl.h>

#include <optional>

#include "render/light_pass.h"
#include "render/lighting_backend.h"

class CombinerLighting : public LightingBackend {
public:
    bool setUp(LightingSetUp& context, std::string& reason) override;
    void drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) override;
    bool drawsSpecular() const override { return specular_.has_value(); }
    QuadDrawer& quads() override { return *quads_; }

protected:
    // Records the path's specular program as a new renderer program: its index, or -1 with
    // GL's error. None for a path without one.
    using ProgramRecorder = int (*)(Renderer& renderer, GLenum& error);
    // recorded: the set-up's reason when it went well; refusedAs: "fragment-shader" in
    // "fragment-shader program refused: GL_INVALID_OPERATION".
    CombinerLighting(ProgramRecorder record, const char* recorded, const char* refusedAs)
        : record_(record), recorded_(recorded), refusedAs_(refusedAs) {}

    // What the dot3 passes need, which every combiner path draws with: empty when the driver
    // has it, otherwise what is missing.
    static std::string missingForDot3(const LightingDriver& driver);
    // What the specular program's passes sample beyond its program: empty when there.
    static std::string missingForSpecular(const LightingDriver& driver);

private:
    ProgramRecorder record_;
    const char* recorded_;
    const char* refusedAs_;
    Renderer* renderer_ = nullptr;
    const LitLevel* level_ = nullptr;
    QuadDrawer* quads_ = nullptr;
    std::optional<Dot3LightPass> dot3_;
    std::optional<SpecularProgramLightPass> specular_;
};
