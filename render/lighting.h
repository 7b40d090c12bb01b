#pragma once
// The lighting paths of one renderer: a back end of each row of the table
// (lighting_path.h), what each can do on this driver, the one in use, and the lit world's
// passes drawn through it. What the scene and the tools know of lighting.
//
// A path is probed when this is made (nothing is created for it) and set up the first time
// it is chosen or switched to (its programs linked, its lookup textures and buffers made),
// so that a load links only what it draws with; a set-up that fails leaves the path unable
// to run, with the reason.

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "render/lighting_backend.h"
#include "render/lighting_path.h"
#include "render/shadow_mode.h"
#include "world/light.h"
#include "world/light_motion.h"

class BspTree;
class LevelBuffers;
class LightLookups;
class MaterialTextures;
class FixedFunctionQuads;
class QuadDrawer;
class Renderer;
class ShaderQuads;
struct QuadBatch;
struct FrameCounters;
struct Light;
struct View;

// What the paths need to know of the driver: the registry's flags, the GL 2.0 and framebuffer
// tables' loads, the renderer's units, the general-combiner count (asked only with that
// extension), the renderer's name and the context's kind. Needs a current context.
LightingDriver askLightingDriver(const Renderer& renderer, const Gl2Load& gl2,
                                 const FramebufferLoad& framebuffers = {});

// What the frames show of shadows: the mode asked for, whether the path in use draws it, why
// not, and what its maps hold.
struct ShadowState {
    ShadowMode asked = ShadowMode::Off;
    LightingPath path = LightingPath::TextureEnv;
    bool pathDrawsShadows = false;  // the path draws them at all (glsl_full)
    ShadowMode drawn = ShadowMode::Off;
    std::string failure;  // why the path that draws them does not here
    ShadowFigures figures;
};
// "soft, 37 cube maps of 256 texels a face (distance R16), 28.3 MB", "off",
// "none: the glsl path draws none (soft asked for; glsl_full draws them)", ...
std::string describeShadows(const ShadowState& state);
// "Shadows: ...", the extension report's last line.
std::string shadowReportLine(const ShadowState& state);

// When no path can run: what is missing, a line each (the combiner paths' required
// extensions, or on a context without them the fixed-function stages they draw with; then
// what the GLSL paths lack). Empty when a path can run: a GLSL path, or a combiner path with
// every extension of missingRequiredExtensions there.
std::string missingForEveryPath(const LightingDriver& driver, const LightingSupportTable& support);

// Whether a GL_RENDERER string names a software rasteriser (Mesa's llvmpipe, softpipe and
// swrast, SwiftShader).
bool isSoftwareRasteriser(const char* renderer);
// The texels a driver of this GL_RENDERER samples from S3TC blocks: known for Mesa's
// llvmpipe and softpipe (measured texel for texel), nothing for any other.
std::optional<DxtDecoding> s3tcSampledAs(const char* renderer);

class Lighting final : private LightingSetUp {
public:
    // Probes every path. renderer must outlive this.
    Lighting(Renderer& renderer, const LightingDriver& driver);
    ~Lighting();  // releases what the paths made: the context must still be current
    Lighting(const Lighting&) = delete;
    Lighting& operator=(const Lighting&) = delete;

    const LightingDriver& driver() const override { return driver_; }
    // What is known of each path: its probe's answer until it is set up, then its set-up's.
    const LightingSupport& support(LightingPath path) const { return support_[size_t(path)]; }
    const LightingSupportTable& supportTable() const { return support_; }

    // The level the paths draw, before the scene's textures are uploaded: each path that may
    // run says then which texels it will make textures of its own from. tree and materials
    // must outlive this, unchanged.
    void setLevel(const BspTree& tree, const MaterialTextures& materials);
    // Takes the path asked for, or auto's: each one tried is set up, and one that fails
    // passes the turn to the next, its reason added to the choice's.
    LightingChoice choose(const LightingRequest& request);
    // Switches to path, setting it up the first time; false (nothing changes) when it cannot run.
    bool use(LightingPath path);
    // The next path after the one in use that can run, switched to (the demo's P); the one in
    // use when no other can.
    LightingPath useNext();
    LightingPath path() const { return path_; }
    // Sets up every path not tried yet, for a report of what each can do.
    void setUpEvery();
    // The back end of a path, for tests; null before it was set up.
    const LightingBackend* backend(LightingPath path) const;

    // Pass 0 (opaque, near to far) or 1 (translucent, far to near) of the lit world through
    // the path in use, adding what was sent to counters when given.
    void drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters* counters = nullptr);
    // Quads over the lit world, as the path in use draws them; nothing when no path can run.
    void drawQuads(const QuadBatch& batch);

    // The shadows from the next frame on (off until asked). The path in use makes what they
    // need now; the others when they are next taken.
    void setShadows(ShadowMode mode);
    ShadowMode shadowMode() const override { return shadowMode_; }
    // The lights the shadow maps are made for, by index as the frames' lights come, and how
    // each can change: at load, and whenever the scene replaces its lights. The path in use
    // makes its maps again now.
    void setLights(std::span<const Light> lights, std::span<const LightMotion> motions);
    ShadowState shadows() const;

private:
    // LightingSetUp, for the back ends.
    Renderer& renderer() override { return renderer_; }
    const LitLevel& level() const override { return *level_; }
    LightLookups& lookups() override { return *lookups_; }
    const LevelBuffers* levelBuffers(std::string& why) override;
    LightingBackend* standIn(std::span<const LightingPath> candidates, LightingPath& taken) override;
    std::span<const Light> lights() const override { return lights_; }
    std::span<const LightMotion> lightMotions() const override { return motions_; }
    // The path in use's shadows brought in line with the mode and the lights.
    void updateShadows();
    QuadDrawer& fixedFunctionQuads() override;
    QuadDrawer* shaderQuads(std::string& why) override;

    // Probed, and set up the first time: whether it can run.
    const LightingSupport& tried(LightingPath path);

    Renderer& renderer_;
    LightingDriver driver_;
    std::unique_ptr<LightLookups> lookups_;
    std::unique_ptr<LitLevel> level_;
    std::array<std::unique_ptr<LightingBackend>, LightingPathCount> backends_;
    std::array<bool, LightingPathCount> setUpTried_{};
    LightingSupportTable support_;
    bool levelBuffersTried_ = false;
    std::unique_ptr<LevelBuffers> levelBuffers_;
    std::string levelBuffersFailure_;
    std::unique_ptr<FixedFunctionQuads> fixedFunctionQuads_;
    bool shaderQuadsTried_ = false;
    std::unique_ptr<ShaderQuads> shaderQuads_;
    std::string shaderQuadsFailure_;
    LightingPath path_;
    ShadowMode shadowMode_ = ShadowMode::Off;
    std::vector<Light> lights_;
    std::vector<LightMotion> motions_;
    std::string shadowFailure_;  // the path in use's, as its last update said
};
