#include "render/glsl/glsl_lighting.h"

#include <GL/glext.h>

#include <cstdio>
#include <vector>

#include "gfx/renderer.h"
#include "render/light_lookups.h"
#include "render/material_textures.h"

namespace {

// The combiner paths whose picture the faithful path draws, and whose per-polygon passes
// draw both paths' translucent polygons, in auto's order.
constexpr LightingPath combinerPaths[] = {LightingPath::FragmentShader, LightingPath::RegisterCombiners,
                                          LightingPath::TextureEnv};

bool sameLights(std::span<const Light> a, std::span<const Light> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!(a[i].position.x == b[i].position.x && a[i].position.y == b[i].position.y &&
              a[i].position.z == b[i].position.z && a[i].radius == b[i].radius))
            return false;
    return true;
}

bool sameMotions(std::span<const LightMotion> a, std::span<const LightMotion> b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].change != b[i].change || a[i].smallestRadius != b[i].smallestRadius ||
            a[i].largestRadius != b[i].largestRadius)
            return false;
    return true;
}

// The storage form the context's shaders can compare: a shadow sampler where the language has
// one, distances in a colour cube where it has not.
ShadowCubeStorage storageFor(const LightingDriver& driver) {
    return driver.shaderLanguage == ShadowShaderLanguage::Glsl120 ? distanceStorageFor(driver.textureRg)
                                                                  : ShadowCubeStorage::Depth16;
}

}  // namespace

LightingSupport GlslLighting::probe(const LightingDriver& driver) const {
    if (!driver.glsl) return {false, "GLSL not offered: " + driver.glslVersions};
    if (driver.textureUnits < GlslTextureUnits)
        return {false, "GLSL needs " + std::to_string(GlslTextureUnits) + " texture units, the driver offers " +
                           std::to_string(driver.textureUnits)};
    if (!full_ && !driver.texture3D)
        return {false, "GL_EXT_texture3D not offered (the faithful GLSL path samples the light volumes)"};
    return {true, "GLSL offered (" + driver.glslVersions + ")"};
}

void GlslLighting::prepareTextures(Renderer& renderer, const LightingDriver& driver,
                                   const MaterialTextures& materials) {
    if (!full_ || !driver.softwareRasteriser) return;
    for (int material = 0; material < materials.count(); ++material) {
        SurfaceTextures textures = materials.of(material);
        const int copy = textures.colourMap >= 0 ? renderer.addUncompressedCopy(textures.colourMap, GL_RGBA8) : -1;
        if (copy < 0) continue;
        textures.colourMap = copy;
        copies_.set(material, textures);
    }
}

bool GlslLighting::setUp(LightingSetUp& context, std::string& reason) {
    renderer_ = &context.renderer();
    LightingPath standInPath = LightingPath::TextureEnv;
    standIn_ = context.standIn(combinerPaths, standInPath);
    if (!standIn_) {
        reason = "no combiner path can draw the translucent polygons";
        return false;
    }
    std::string why;
    const LevelBuffers* buffers = context.levelBuffers(why);
    if (!buffers) {
        reason = "vertex buffers refused: " + why;
        return false;
    }
    // The faithful path draws the specular formula where its combiner path does.
    specular_ = !full_ && standIn_->drawsSpecular();
    if (full_) formulas_ = {GlslFormula::Full};
    else formulas_ = specular_ ? std::vector{GlslFormula::Dot3, GlslFormula::Specular} : std::vector{GlslFormula::Dot3};
    buffers_ = buffers;
    tree_ = &context.level().tree;

    GlslTextures textures;
    LightLookups& lookups = context.lookups();
    if (!full_) {
        textures.lightVectorVolume = lookups.lightVectorVolume();
        if (specular_) {
            textures.attenuationVolume = lookups.attenuationVolume();
            textures.normalizationCubeMap = lookups.normalizationCubeMap();
        }
        if (textures.lightVectorVolume < 0 || (specular_ && (textures.attenuationVolume < 0 ||
                                                            textures.normalizationCubeMap < 0))) {
            reason = "the light volumes could not be made";
            return false;
        }
    }
    const MaterialTextures& materials = context.level().materials;
    for (int material = 0; material < materials.count(); ++material) {
        const SurfaceTextures copy = copies_.of(material);
        textures.materials.set(material, copy.colourMap >= 0 ? copy : materials.of(material));
    }

    // Only the programs of the mode the frames draw: another mode's are linked when it is asked for.
    language_ = context.driver().shaderLanguage;
    storage_ = storageFor(context.driver());
    ShadowMode mode = full_ ? prepareShadows(context) : ShadowMode::Off;
    std::string failure;
    const GlslProgramTable* programs = programsAllowing(mode, failure);
    if (!programs) {
        reason = std::string(full_ ? "full-interaction GLSL" : "GLSL") + " program refused: " +
                 failure.substr(0, failure.find(':'));
        return false;
    }
    shadowMode_ = mode;
    world_.emplace(*buffers, context.level().tree, *programs, GlslFormulaChoice{full_, specular_},
                   std::move(textures));
    if (mode != ShadowMode::Off) world_->setShadows(shadows_.get());
    world_->warmUp(*renderer_);
    reason = "GLSL programs linked (" + context.driver().glslVersions + ")";
    return true;
}

std::string GlslLighting::shadowObstacle(const LightingDriver& driver) const {
    if (!driver.framebufferObjects) return "no framebuffer objects (" + driver.framebufferReason + ")";
    if (renderer_->unitCount() < GlslShadowTextureUnits)
        return "shadows need " + std::to_string(GlslShadowTextureUnits) + " texture units, the driver offers " +
               std::to_string(renderer_->unitCount());
    return {};
}

ShadowMode GlslLighting::prepareShadows(LightingSetUp& context) {
    askedMode_ = context.shadowMode();
    shadowFailure_.clear();
    if (*askedMode_ == ShadowMode::Off) return ShadowMode::Off;
    const LightingDriver& driver = context.driver();
    shadowFailure_ = shadowObstacle(driver);
    if (!shadowFailure_.empty()) return ShadowMode::Off;
    if (!shadows_) {
        shadows_ = ShadowCubes::make(*renderer_, *buffers_, *tree_, driver.shaderLanguage, storageFor(driver),
                                     ShadowFaceSize, shadowFailure_);
        if (!shadows_) return ShadowMode::Off;
        mapsMatched_ = false;
    }
    const std::span<const Light> lights = context.lights();
    const std::span<const LightMotion> motions = context.lightMotions();
    if (!mapsMatched_ || !sameLights(lights, mapLights_) || !sameMotions(motions, mapMotions_)) {
        mapsMatched_ = shadows_->setLights(*renderer_, lights, motions, shadowFailure_);
        if (!mapsMatched_) return ShadowMode::Off;
        mapLights_.assign(lights.begin(), lights.end());
        mapMotions_.assign(motions.begin(), motions.end());
    }
    return *askedMode_;
}

const GlslProgramTable* GlslLighting::programsFor(ShadowMode mode, std::string& failure) {
    std::unique_ptr<GlslProgramTable>& table = programs_[size_t(mode)];
    if (table) return table.get();
    std::optional<GlslShadowLookup> lookup;
    if (mode != ShadowMode::Off)
        lookup = GlslShadowLookup{language_, storage_, mode == ShadowMode::Soft ? ShadowFilter::Soft : ShadowFilter::Hard};
    table = GlslProgramTable::build(*renderer_, formulas_, failure, lookup);
    return table.get();
}

const GlslProgramTable* GlslLighting::programsAllowing(ShadowMode& mode, std::string& failure) {
    const GlslProgramTable* programs = programsFor(mode, failure);
    if (!programs && mode != ShadowMode::Off) {
        std::fprintf(stderr, "%s", failure.c_str());
        shadowFailure_ = "the shadow programs were refused: " + failure.substr(0, failure.find(':'));
        mode = ShadowMode::Off;
        programs = programsFor(mode, failure);
    }
    if (!programs) std::fprintf(stderr, "%s", failure.c_str());
    return programs;
}

bool GlslLighting::shadowsMatch(LightingSetUp& context) const {
    if (askedMode_ != context.shadowMode()) return false;
    return *askedMode_ == ShadowMode::Off || (mapsMatched_ && sameLights(context.lights(), mapLights_) &&
                                              sameMotions(context.lightMotions(), mapMotions_));
}

bool GlslLighting::updateShadows(LightingSetUp& context, std::string& why) {
    if (world_ && full_ && !shadowsMatch(context)) {
        ShadowMode mode = prepareShadows(context);
        const bool linked = programs_[size_t(mode)] != nullptr;
        std::string failure;
        if (const GlslProgramTable* programs = programsAllowing(mode, failure)) {
            shadowMode_ = mode;
            world_->setPrograms(*programs);
            world_->setShadows(mode != ShadowMode::Off ? shadows_.get() : nullptr);
            // A mode's first frame makes no machine code of its own either.
            if (!linked) world_->warmUp(*renderer_);
        } else {
            shadowFailure_ = "the programs without shadows were refused; drawing " +
                             std::string(shadowModeName(shadowMode_)) + " as before";
        }
    }
    why = shadowFailure_;
    return shadowFailure_.empty();
}

ShadowFigures GlslLighting::shadowFigures() const {
    return shadowMode_ != ShadowMode::Off && shadows_ ? shadows_->figures() : ShadowFigures{};
}

void GlslLighting::release() { shadows_.reset(); }

void GlslLighting::drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) {
    if (pass == 0) world_->drawOpaque(view, lights, *renderer_, counters);
    else standIn_->drawPass(pass, view, lights, counters);
}

std::unique_ptr<LightingBackend> makeGlslLighting() { return std::make_unique<GlslLighting>(false); }
std::unique_ptr<LightingBackend> makeGlslFullLighting() { return std::make_unique<GlslLighting>(true); }
