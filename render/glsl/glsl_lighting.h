#pragma once
// The two GLSL lighting paths' back ends. The faithful one (glsl) draws the picture of the
// combiner path that would run without it, the full one (glsl_full) computes diffuse and
// specular from the normal map on every surface; both draw the lit world from the level's
// static vertex buffers (glsl_world.h), the translucent polygons with the combiner paths'
// passes as the faithful one draws them, and the quads over it from a stream buffer
// (shader_quads.h): a frame needs nothing of the fixed-function stages, so either runs on a
// core or ES context. Each links only its own programs, when it is set up.
//
// The full one draws shadows (shadow_cubes.h): with a mode other than off, a cube map per light
// made at load, and the lit programs of that mode (hard or soft lookups), each mode's linked
// the first time it is asked for. Where shadows cannot be drawn (no framebuffer objects, too
// few texture units, a map GL refuses), it draws as without them and says why.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "render/glsl/glsl_world.h"
#include "render/lighting_backend.h"
#include "render/shadow_cubes.h"
#include "world/light.h"
#include "world/light_motion.h"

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
    bool drawsShadows() const override { return full_; }
    bool updateShadows(LightingSetUp& context, std::string& why) override;
    ShadowFigures shadowFigures() const override;
    void release() override;

    // The plan of the last frame drawn, for tests; null before the first.
    const GlslFramePlan* lastPlan() const { return world_ ? &world_->lastPlan() : nullptr; }

private:
    // The shadows to match the context's mode and lights: the cubes and their maps, made or
    // drawn again as needed. The mode they allow (off when they cannot be drawn, with
    // shadowFailure_ saying why).
    ShadowMode prepareShadows(LightingSetUp& context);
    // The program table of a mode, linked the first time; null, with failure, when GL refuses it.
    const GlslProgramTable* programsFor(ShadowMode mode, std::string& failure);
    // The same, the refusal on stderr; a shadow mode whose programs are refused falls back to
    // off (mode says which was taken). Null, with failure, when those are refused too.
    const GlslProgramTable* programsAllowing(ShadowMode& mode, std::string& failure);
    // Whether the shadows stand as the context asks: its mode, and maps of its lights.
    bool shadowsMatch(LightingSetUp& context) const;
    // Why shadows cannot be drawn on this driver at all; empty when they can.
    std::string shadowObstacle(const LightingDriver& driver) const;

    bool full_;
    bool specular_ = false;
    Renderer* renderer_ = nullptr;
    QuadDrawer* quads_ = nullptr;
    // The formulas of the opaque and the translucent polygons, and the language they are written in.
    std::vector<GlslFormula> formulas_, translucentFormulas_;
    ShaderLanguage language_ = ShaderLanguage::Glsl120;
    ShadowCubeStorage storage_ = ShadowCubeStorage::DistanceR16;  // the form the lookups compare
    std::array<std::unique_ptr<GlslProgramTable>, 3> programs_;  // per ShadowMode
    std::optional<GlslWorld> world_;
    // The full path's shadows: the cubes, the mode drawn, what the maps were last drawn for
    // and what was last asked for.
    const LevelBuffers* buffers_ = nullptr;
    const BspTree* tree_ = nullptr;
    std::unique_ptr<ShadowCubes> shadows_;
    ShadowMode shadowMode_ = ShadowMode::Off;
    std::optional<ShadowMode> askedMode_;
    bool mapsMatched_ = false;
    std::vector<Light> mapLights_;
    std::vector<LightMotion> mapMotions_;
    std::string shadowFailure_;
    // How the copies of the colour maps are decoded; none when the path makes none.
    std::optional<DxtDecoding> copyDecoding_;
};
