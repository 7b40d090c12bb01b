#pragma once
// One lighting path's back end: whether it can run here and why not, its set-up (programs,
// lookup textures, buffers), its drawing of the lit world's passes, its release. The table
// of lighting_path.h makes one of each, in auto's order; Lighting (lighting.h) holds them
// and is all that the scene and the tools see.

#include <memory>
#include <optional>
#include <span>
#include <string>

#include "image/dxt_decode.h"
#include "render/lighting_path.h"
#include "render/shadow_cubes.h"
#include "render/shadow_mode.h"
#include "render/shadow_shaders.h"

class BspTree;
class LevelBuffers;
class LightLookups;
class MaterialTextures;
class QuadDrawer;
class Renderer;
struct FrameCounters;
struct Light;
struct LightMotion;
struct View;

// What the driver offers, as far as the paths care; asked once (lighting.h).
struct LightingDriver {
    // The context has the fixed-function stages (a compatibility context: gl_dialect.h).
    bool fixedFunction = true;
    // Of the extensions the combiner paths need on every driver, the lines of those missing
    // (missingRequiredExtensions); empty when all are there.
    std::string combinerExtensionsMissing;
    int textureUnits = 0;            // the renderer's unit count
    bool multitexture = false;       // the registry's flags, as they stand after the load
    bool textureEnvCombine = false;  // GL_ARB_texture_env_combine
    bool textureEnvDot3 = false;     // GL_ARB_texture_env_dot3, whose combine mode the dot3 passes set
    bool dot3OfTheNextUnit = false;  // GL_ARB_texture_env_crossbar or GL_NV_texture_env_combine4
    bool texture3D = false;
    bool cubeMap = false;
    bool fragmentShader = false;     // GL_ATI_fragment_shader with its entry points
    bool registerCombiners = false;  // GL_NV_register_combiners with its entry points
    int generalCombiners = 0;        // GL_MAX_GENERAL_COMBINERS_NV; asked only with the extension
    bool glsl = false;               // the GL 2.0 table loaded (gfx/gl/gl2_core.h)
    std::string glslVersions;        // the versions it was loaded for, or why it was not
    // GL_RENDERER names a software rasteriser, where plain 8-bit texels filter much faster
    // than S3TC blocks.
    bool softwareRasteriser = false;
    // The shading language of the context's kind: #version 120 on a compatibility context,
    // 330 core on a core one, 300 es on ES.
    ShaderLanguage shaderLanguage = ShaderLanguage::Glsl120;
    bool textureRg = false;           // GL_R16 can be drawn into: GL 3.0 or GL_ARB_texture_rg
    bool framebufferObjects = false;  // the framebuffer table loaded (gfx/gl/gl_framebuffer.h)
    std::string framebufferReason;    // where it came from, or why it is empty
    // The texels the driver samples from S3TC blocks, where that is known (by GL_RENDERER):
    // a copy decoded so samples as the blocks do.
    std::optional<DxtDecoding> s3tcSampledAs;
};

// The level a path draws: its tree and each material's textures.
struct LitLevel {
    const BspTree& tree;
    const MaterialTextures& materials;
};

// What a back end may use while it is set up, given by Lighting.
class LightingSetUp {
public:
    virtual Renderer& renderer() = 0;
    virtual const LightingDriver& driver() const = 0;
    virtual const LitLevel& level() const = 0;
    virtual LightLookups& lookups() = 0;
    // The level's static vertex buffers, built at the first call; null when GL refused them,
    // with why (the same answer to every later call).
    virtual const LevelBuffers* levelBuffers(std::string& why) = 0;
    // The first of candidates that can run here, set up: for a path that draws another's
    // picture. Null when none can; taken says which one it is.
    virtual class LightingBackend* standIn(std::span<const LightingPath> candidates, LightingPath& taken) = 0;
    // The shadows asked for, and the lights they are made for (the scene's as it stands at
    // load, or as it last replaced them) with how each can change, by index.
    virtual ShadowMode shadowMode() const = 0;
    virtual std::span<const Light> lights() const = 0;
    virtual std::span<const LightMotion> lightMotions() const = 0;
    // How the quads over the lit world are drawn: with immediate mode and the fixed-function
    // stages (compatibility contexts only), or from a stream buffer with GLSL programs (built
    // at the first call; null when GL refused them, with why, the same answer to every later
    // call). quad_batch.h.
    virtual QuadDrawer& fixedFunctionQuads() = 0;
    virtual QuadDrawer* shaderQuads(std::string& why) = 0;

protected:
    ~LightingSetUp() = default;
};

class LightingBackend {
public:
    virtual ~LightingBackend() = default;

    // Whether the driver has every feature the path draws with, without making anything;
    // when it has not, the reason names what is missing.
    virtual LightingSupport probe(const LightingDriver& driver) const = 0;
    // At load, before the scene's textures are uploaded, for a path the probe let through:
    // which of the materials' textures' texels to keep past the upload
    // (Renderer::keepTexelsAfterUpload), for textures of its own that its set-up makes.
    virtual void prepareTextures(Renderer&, const LightingDriver&, const MaterialTextures&) {}
    // Programs, lookup textures and buffers, once the level is loaded; false, with why, when
    // GL refuses them (the path cannot run then). Called at most once.
    virtual bool setUp(LightingSetUp& context, std::string& why) = 0;
    // Pass 0 of the lit world (the opaque polygons, near to far) or pass 1 (the translucent
    // ones, far to near, after pass 0), as view sees them, lit by lights; adds what it sent to
    // counters. The depth test and function are the frame's. Only after a set-up that worked.
    virtual void drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) = 0;
    // What the path draws where a material asks for the specular formula: true when it has a
    // specular formula of its own.
    virtual bool drawsSpecular() const = 0;
    // Whether the path draws shadows at all; the others draw the same picture in every mode.
    virtual bool drawsShadows() const { return false; }
    // For a set-up path that draws shadows, after the mode or the lights changed (the set-up
    // takes them as they stand): its programs and maps made to match, now. False, with why,
    // when GL refuses them; the path then draws without shadows.
    virtual bool updateShadows(LightingSetUp&, std::string&) { return true; }
    // What its shadows hold; all zero when it draws none.
    virtual ShadowFigures shadowFigures() const { return {}; }
    // How the path draws the quads over the lit world (sprites, coronas, overlay, brightness):
    // with its own kind of drawing, so that a GLSL path's frame needs no fixed-function call.
    // Only after a set-up that worked.
    virtual QuadDrawer& quads() = 0;
    // Deletes the GL objects it made that the renderer does not own; the context must be
    // current. The back end cannot draw afterwards.
    virtual void release() {}
};
