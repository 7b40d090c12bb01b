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
    // On a software rasteriser, which filters plain 8-bit texels much faster than S3TC
    // blocks, the colour maps' texels are kept for 8-bit copies, made when the path is set
    // up, of the maps of the materials it draws (8-bit normal maps in place of the 16-bit
    // ones would gain about 2 % of a frame more). The faithful path's are decoded as the driver samples the blocks, so
    // that they draw its picture texel for texel, and only where that is known; the full
    // path's by our own decode, the picture its reference views were drawn with.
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
    // How the copies of the colour maps are decoded; none when the path makes none.
    std::optional<DxtDecoding> copyDecoding_;
};
