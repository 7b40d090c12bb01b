/*
 * Gathers what the driver offers, lets each back end probe it, and sets a back end up the first
 * time its path is wanted. Requests to choose, switch or report go through tried, which records
 * the outcome in support_ and setUpTried_; drawing and shadow updates check both before they touch
 * a back end. Set-up needs a level, so setLevel comes first. Back ends reach shared resources
 * through the LightingSetUp side of Lighting, which builds them on demand and remembers a refusal.
 */
#include "render/lighting.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/glsl/shader_quads.h"
#include "render/quad_batch.h"
#include "render/level_buffers.h"
#include "render/light_lookups.h"
#include "world/bsp_tree.h"

bool isSoftwareRasteriser(const char* renderer) {
    if (!renderer) return false;
    // Matched as substrings, since the renderer string usually carries more than the name, such as
    // versions.
    for (const char* name : {"llvmpipe", "softpipe", "Software Rasterizer", "SwiftShader"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

std::optional<DxtDecoding> s3tcSampledAs(const char* renderer) {
    if (!renderer) return std::nullopt;
    if (std::strstr(renderer, "llvmpipe")) return DxtDecoding::Llvmpipe;
    if (std::strstr(renderer, "softpipe")) return DxtDecoding::Softpipe;
    return std::nullopt;
}

LightingDriver askLightingDriver(const Renderer& renderer, const Gl2Load& gl2Load,
                                 const FramebufferLoad& framebuffers) {
    LightingDriver driver;
    driver.fixedFunction = glDialect.fixedFunction();
    // Asked only where the fixed-function stages exist; elsewhere the list stays empty, which does
    // not mean that the combiner paths can run.
    if (driver.fixedFunction) driver.combinerExtensionsMissing = missingRequiredExtensions(glExtensions);
    driver.textureUnits = renderer.unitCount();
    driver.multitexture = glExtensions.ARB_multitexture;
    driver.textureEnvCombine = glExtensions.ARB_texture_env_combine;
    driver.textureEnvDot3 = glExtensions.ARB_texture_env_dot3;
    driver.dot3OfTheNextUnit = glExtensions.ARB_texture_env_crossbar || glExtensions.NV_texture_env_combine4;
    driver.texture3D = glExtensions.EXT_texture3D;
    driver.cubeMap = glExtensions.ARB_texture_cube_map;
    driver.fragmentShader = glExtensions.ATI_fragment_shader;
    driver.registerCombiners = glExtensions.NV_register_combiners;
    // The limit belongs to the extension: without it the query would raise a GL error and leave
    // the count at 0.
    if (driver.registerCombiners) {
        GLint combiners = 0;
        gl.glGetIntegerv(GL_MAX_GENERAL_COMBINERS_NV, &combiners);
        driver.generalCombiners = combiners;
    }
    driver.glsl = gl2Load.loaded;
    driver.glslVersions = gl2Load.reason;
    // glGetString can return null; both functions that take the name accept that.
    const char* rendererName = reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER));
    driver.softwareRasteriser = isSoftwareRasteriser(rendererName);
    driver.s3tcSampledAs = s3tcSampledAs(rendererName);
    driver.framebufferObjects = framebuffers.loaded;
    driver.framebufferReason = framebuffers.reason;
    driver.shaderLanguage = glDialect.shaderLanguage();
    // GL_R16 can be drawn into from desktop GL 3.0, or with the extension; ES 3.0 has none.
    if (glDialect.es()) return driver;
    if (glDialect.version >= VersionNumber{3, 0}) {
        driver.textureRg = true;
    } else if (driver.glsl) {  // older than a core profile: the one extension string
        const char* extensions = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        driver.textureRg = extensions && extensionListHasToken(extensions, "GL_ARB_texture_rg");
    }
    return driver;
}

// Returns an empty string at the first path able to run. A combiner path that its probe let
// through still does not count while a required extension is missing.
std::string missingForEveryPath(const LightingDriver& driver, const LightingSupportTable& support) {
    // The combiner paths run only with every extension start-up has always asked of them.
    for (const LightingPath path : allLightingPaths) {
        const bool glsl = path == LightingPath::Glsl || path == LightingPath::GlslFull;
        if (support[size_t(path)].usable && (glsl || driver.combinerExtensionsMissing.empty())) return {};
    }
    std::string lines = driver.fixedFunction ? driver.combinerExtensionsMissing
                                             : "the fixed-function stages of a compatibility context\n";
    // Whatever else the combiner paths lack, each path says it; the GLSL paths' need, once.
    const LightingSupport& glsl = support[size_t(LightingPath::GlslFull)];
    if (!glsl.reason.empty()) lines += glsl.reason + "\n";
    return lines;
}

Lighting::Lighting(Renderer& renderer, const LightingDriver& driver)
    : renderer_(renderer), driver_(driver), lookups_(std::make_unique<LightLookups>(renderer)) {
    // Arrays are indexed by the path's enum value, not by the row's place in the table, so the
    // table's order can follow auto's preference.
    for (const LightingPathRow& row : lightingPathTable()) {
        backends_[size_t(row.path)] = row.make();
        support_[size_t(row.path)] = backends_[size_t(row.path)]->probe(driver_);
    }
    // A starting value until choose or use runs: the last row, replaced by a row that auto takes.
    // The loop does not break, so with several such rows the last one wins.
    path_ = lightingPathTable().back().path;
    for (const LightingPathRow& row : lightingPathTable())
        if (row.autoTakes) path_ = row.path;
}

Lighting::~Lighting() {
    // Every back end is released, also one never set up or whose set-up failed, so release must
    // cope with both. The shared buffers go afterwards, while nothing that was handed them still
    // needs them.
    for (const std::unique_ptr<LightingBackend>& backend : backends_) backend->release();
    levelBuffers_.reset();
    shaderQuads_.reset();
}

void Lighting::setLevel(const BspTree& tree, const MaterialTextures& materials) {
    // LitLevel holds references and cannot be assigned, so a new object takes the old one's place.
    level_ = std::make_unique<LitLevel>(LitLevel{tree, materials});
    for (size_t i = 0; i < backends_.size(); ++i)
        if (support_[i].usable) backends_[i]->prepareTextures(renderer_, driver_, materials);
}

const LightingSupport& Lighting::tried(LightingPath path) {
    const size_t i = size_t(path);
    // Without a level the probe's answer stands and the path is not marked, so a call after
    // setLevel still sets it up.
    if (!support_[i].usable || setUpTried_[i] || !level_) return support_[i];
    // Marked before setUp runs, because a set-up can come back here through standIn; asking for
    // the same path again then does not start it twice.
    setUpTried_[i] = true;
    std::string reason;
    const bool ready = backends_[i]->setUp(*this, reason);
    // The set-up's result replaces the probe's, so a failed path counts as unusable from here on.
    support_[i] = {ready, reason};
    return support_[i];
}

LightingChoice Lighting::choose(const LightingRequest& request) {
    const LightingChoice choice = chooseLightingPath(request, [this](LightingPath path) { return tried(path); });
    // The path was normally tried during the choice, so this only reads the stored answer. If it
    // cannot run, path_ keeps its value.
    if (tried(choice.path).usable) path_ = choice.path;
    updateShadows();
    return choice;
}

bool Lighting::use(LightingPath path) {
    if (!tried(path).usable) return false;
    path_ = path;
    // The path may have been set up earlier under another mode or other lights, so its maps are
    // brought up to date on each switch.
    updateShadows();
    return true;
}

void Lighting::setShadows(ShadowMode mode) {
    shadowMode_ = mode;
    updateShadows();
}

void Lighting::setLights(std::span<const Light> lights, std::span<const LightMotion> motions) {
    // Copied, so the caller's spans need not outlive the call, and a set-up that runs later still
    // finds the lights.
    lights_.assign(lights.begin(), lights.end());
    motions_.assign(motions.begin(), motions.end());
    updateShadows();
}

void Lighting::updateShadows() {
    // Cleared first, so that a failure of the path used before is not reported for this one.
    shadowFailure_.clear();
    const size_t i = size_t(path_);
    // A path not set up yet needs nothing here: its set-up reads the mode and lights itself.
    if (!setUpTried_[i] || !support_[i].usable || !backends_[i]->drawsShadows()) return;
    std::string why;
    if (!backends_[i]->updateShadows(*this, why)) shadowFailure_ = why;
}

ShadowState Lighting::shadows() const {
    ShadowState state;
    state.asked = shadowMode_;
    state.path = path_;
    const size_t i = size_t(path_);
    state.pathDrawsShadows = backends_[i]->drawsShadows();
    state.failure = shadowFailure_;
    // drawn stays Off unless all four conditions hold, which is how describeShadows tells a
    // refusal from shadows on screen.
    if (state.pathDrawsShadows && shadowFailure_.empty() && setUpTried_[i] && support_[i].usable) {
        state.figures = backends_[i]->shadowFigures();
        state.drawn = shadowMode_;
    }
    return state;
}

std::string describeShadows(const ShadowState& state) {
    const std::string asked = shadowModeName(state.asked);
    if (state.asked == ShadowMode::Off) return "off";
    if (!state.pathDrawsShadows)
        return std::string("none: the ") + lightingPathName(state.path) + " path draws none (" + asked +
               " asked for; " + lightingPathName(LightingPath::GlslFull) + " draws them)";
    // Off was asked for in none of the cases left, so drawn being Off means a failure, or a path
    // not set up when the text is empty.
    if (state.drawn == ShadowMode::Off)
        return "none: " + asked + " asked for, " + (state.failure.empty() ? "not drawn" : state.failure);
    const ShadowFigures& f = state.figures;
    char memory[64];
    // 1572864 bytes print as 1.5 MiB.
    std::snprintf(memory, sizeof memory, "%.1f MiB", double(f.bytes) / (1024.0 * 1024.0));
    return asked + ": " + std::to_string(f.maps) + (f.maps == 1 ? " cube map of " : " cube maps of ") +
           std::to_string(f.faceSize) + " texels a face (" + shadowStorageName(f.storage) + "), " + memory;
}

std::string shadowReportLine(const ShadowState& state) { return "Shadows: " + describeShadows(state) + "\n"; }

LightingPath Lighting::useNext() {
    // A path whose set-up fails drops out of the round, so this ends.
    for (LightingPath next = nextLightingPath(path_, support_); next != path_;
         next = nextLightingPath(path_, support_))
        if (use(next)) return next;
    return path_;
}

void Lighting::setUpEvery() {
    // Only the support table changes; the path in use stays.
    for (const LightingPath path : allLightingPaths) tried(path);
}

const LightingBackend* Lighting::backend(LightingPath path) const {
    const size_t i = size_t(path);
    return setUpTried_[i] && support_[i].usable ? backends_[i].get() : nullptr;
}

void Lighting::drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters* counters) {
    const size_t i = size_t(path_);
    if (!setUpTried_[i] || !support_[i].usable) return;
    // Takes the counts when the caller wants none, so back ends can add to a reference without a
    // test.
    FrameCounters unused;
    FrameCounters& count = counters ? *counters : unused;
    // A copy, because the renderer's counters keep running: 100 calls sent before and 130 after
    // add 30 to this frame's count.
    const RenderStateCounters before = renderer_.counters();
    backends_[i]->drawPass(pass, view, lights, count);
    const RenderStateCounters& after = renderer_.counters();
    count.stateCallsSent += after.callsSent - before.callsSent;
    count.stateCallsSkipped += after.callsSkipped - before.callsSkipped;
}

void Lighting::drawQuads(const QuadBatch& batch) {
    const size_t i = size_t(path_);
    if (setUpTried_[i] && support_[i].usable) backends_[i]->quads().draw(batch);
}

QuadDrawer& Lighting::fixedFunctionQuads() {
    if (!fixedFunctionQuads_) fixedFunctionQuads_ = std::make_unique<FixedFunctionQuads>(renderer_);
    return *fixedFunctionQuads_;
}

QuadDrawer* Lighting::shaderQuads(std::string& why) {
    // A null pointer alone could mean either not built yet or refused; the flag tells them apart,
    // so a refused build is not repeated and its reason is given again.
    if (!shaderQuadsTried_) {
        shaderQuadsTried_ = true;
        shaderQuads_ = ShaderQuads::build(renderer_, glDialect.shaderLanguage(), shaderQuadsFailure_);
    }
    if (!shaderQuads_) why = shaderQuadsFailure_;
    return shaderQuads_.get();
}

const LevelBuffers* Lighting::levelBuffers(std::string& why) {
    if (!levelBuffersTried_) {
        levelBuffersTried_ = true;
        // Reads level_, so a level must be set; tried ensures that before any set-up can call
        // this.
        levelBuffers_ = LevelBuffers::build(level_->tree, levelBuffersFailure_);
    }
    if (!levelBuffers_) why = levelBuffersFailure_;
    return levelBuffers_.get();
}

// Candidates are tried in the order given, and those after the first usable one are not set up.
// The path in use does not change, and taken is written only on success.
LightingBackend* Lighting::standIn(std::span<const LightingPath> candidates, LightingPath& taken) {
    for (const LightingPath candidate : candidates)
        if (tried(candidate).usable) {
            taken = candidate;
            return backends_[size_t(candidate)].get();
        }
    return nullptr;
}
