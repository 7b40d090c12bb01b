#pragma once
// The two GLSL lighting paths' back ends. The faithful one (glsl) draws the picture of the
// combiner path that would run without it, the full one (glsl_full) computes diffuse and
// specular from the normal map on every surface; both draw the lit world from the level's
// static vertex buffers (glsl_world.h), the translucent polygons with the combiner paths'
// passes as the faithful one draws them, and the quads over it from a stream buffer
// (shader_quads.h): a frame needs nothing of the fixed-function stages, so either runs on a
// core or ES context. Each links only its own programs, when it is set up.

#include <memory>
#include <optional>

#include "render/glsl/glsl_world.h"
#include "render/lighting_backend.h"

class GlslLighting final : public LightingBackend {
public:
    explicit GlslLighting(bool full) : full_(full) {}

    LightingSupport probe(const LightingDriver& driver) const override;
    // The full path's 8-bit copies of the colour maps, on a software rasteriser, which
    // filters them much faster than S3TC blocks (the 16-bit normal maps gain nothing
    // measurable).
    void prepareTextures(Renderer& renderer, const LightingDriver& driver, const MaterialTextures& materials) override;
    bool setUp(LightingSetUp& context, std::string& reason) override;
    void drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) override;
    bool drawsSpecular() const override { return full_ || specular_; }
    QuadDrawer& quads() override { return *quads_; }

    // The plan of the last frame drawn, for tests; null before the first.
    const GlslFramePlan* lastPlan() const { return world_ ? &world_->lastPlan() : nullptr; }

private:
    bool full_;
    bool specular_ = false;
    Renderer* renderer_ = nullptr;
    QuadDrawer* quads_ = nullptr;
    std::unique_ptr<GlslProgramTable> programs_;
    std::optional<GlslWorld> world_;
    // The full path's copies: per material id, the colour map it samples in place of its own.
    MaterialTextures copies_;
};
