/*
 * Chooses, links and refreshes what the two GLSL back ends draw with, the flag full_ telling them
 * apart. prepareTextures fixes copyDecoding_, which setUp reads, so it has to run first. setUp
 * settles the formulas, gathers the textures, links a program table and builds world_, to which
 * drawPass then forwards. After that updateShadows compares the context's shadow mode and lights
 * with those last recorded and, on a difference, hands world_ other programs and cubes. A shadow
 * failure ends up in shadowFailure_ and drawing goes on, while a failure in setUp returns false
 * with a reason.
 */
#include "render/glsl/glsl_lighting.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "gfx/renderer.h"
#include "render/light_lookups.h"
#include "render/material_textures.h"
#include "world/bsp_tree.h"
#include "world/polygon.h"

namespace {

// The combiner paths whose picture the faithful path draws, in auto's order.
constexpr LightingPath combinerPaths[] = {LightingPath::FragmentShader, LightingPath::RegisterCombiners,
                                          LightingPath::TextureEnv};

// The materials of the polygons the GLSL world draws as opaque: the copies are theirs.
std::vector<bool> opaqueMaterials(const BspTree& tree, int materialCount) {
    std::vector<bool> drawn(size_t(materialCount), false);
    for (const Polygon& p : tree.polygons())
        if (!(p.flags & (PolyTranslucent | PolyInvisible)) && p.material >= 0 && p.material < materialCount)
            drawn[size_t(p.material)] = true;
    return drawn;
}

// Compares position and radius alone, and exactly, so a light that differs in some other field
// keeps its shadow maps. Order counts: the same lights listed differently are unequal. The test is
// a negated equality, so a NaN reads as a change.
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
    return driver.shaderLanguage == ShaderLanguage::Glsl120 ? distanceStorageFor(driver.textureRg)
                                                            : ShadowCubeStorage::Depth16;
}

}  // namespace

LightingSupport GlslLighting::probe(const LightingDriver& driver) const {
    if (!driver.glsl) return {false, "GLSL not offered: " + driver.glslVersions};
    // Only the four units of the unshadowed programs are demanded here. Shadows need eight, which
    // shadowObstacle tests later, so a driver with four to seven still gets the full path, without
    // them.
    if (driver.textureUnits < GlslTextureUnits)
        return {false, "GLSL needs " + std::to_string(GlslTextureUnits) + " texture units, the driver offers " +
                           std::to_string(driver.textureUnits)};
    if (!full_ && !driver.texture3D)
        return {false, "GL_EXT_texture3D not offered (the faithful GLSL path samples the light volumes)"};
    return {true, "GLSL offered (" + driver.glslVersions + ")"};
}

void GlslLighting::prepareTextures(Renderer& renderer, const LightingDriver& driver,
                                   const MaterialTextures& materials) {
    if (!driver.softwareRasteriser) return;
    // The full path has a decoding in every case; the faithful one has none when the driver's is
    // unknown, and then no texels are kept and setUp makes no copies.
    copyDecoding_ = full_ ? std::optional(DxtDecoding::Shifted) : driver.s3tcSampledAs;
    if (!copyDecoding_) return;
    for (int material = 0; material < materials.count(); ++material)
        renderer.keepTexelsAfterUpload(materials.of(material).colourMap);
}

// The order matters: renderer_, buffers_, tree_, the formulas, language_ and storage_ must be set
// before prepareShadows and programsAllowing, which read them. world_ is built after the last step
// that can refuse, so an early return leaves it as it was.
bool GlslLighting::setUp(LightingSetUp& context, std::string& reason) {
    renderer_ = &context.renderer();
    // The faithful formulas are those of the combiner path that would draw without GLSL: the
    // fragment program's where that path has it. Where none can run (a core or ES context)
    // they are the best one's, with its specular program.
    LightingPath pictureOf = LightingPath::FragmentShader;
    const LightingBackend* combiner = context.standIn(combinerPaths, pictureOf);
    specular_ = combiner ? combiner->drawsSpecular() : true;
    std::string why;
    const LevelBuffers* buffers = context.levelBuffers(why);
    if (!buffers) {
        reason = "vertex buffers refused: " + why;
        return false;
    }
    if (full_) formulas_ = {GlslFormula::Full};
    else formulas_ = specular_ ? std::vector{GlslFormula::Dot3, GlslFormula::Specular} : std::vector{GlslFormula::Dot3};
    // The translucent polygons take the combiner paths' passes on both paths.
    const GlslFormulaChoice choice{full_, specular_}, translucentChoice{false, specular_};
    const BspTree& tree = context.level().tree;
    buffers_ = buffers;
    tree_ = &tree;
    translucentFormulas_ = GlslWorld::translucentFormulas(tree, translucentChoice);
    // Asks about both lists, so a full path whose translucent polygons use Dot3 still fetches the
    // light vector volume, and one with no faithful formula at all fetches no lookup.
    const auto uses = [&](GlslFormula formula) {
        return std::find(formulas_.begin(), formulas_.end(), formula) != formulas_.end() ||
               std::find(translucentFormulas_.begin(), translucentFormulas_.end(), formula) !=
                   translucentFormulas_.end();
    };

    GlslTextures textures;
    LightLookups& lookups = context.lookups();
    if (uses(GlslFormula::Dot3)) textures.lightVectorVolume = lookups.lightVectorVolume();
    if (uses(GlslFormula::Specular)) {
        textures.attenuationVolume = lookups.attenuationVolume();
        textures.normalizationCubeMap = lookups.normalizationCubeMap();
    }
    if ((uses(GlslFormula::Dot3) && textures.lightVectorVolume < 0) ||
        (uses(GlslFormula::Specular) && (textures.attenuationVolume < 0 || textures.normalizationCubeMap < 0))) {
        reason = "the light volumes could not be made";
        return false;
    }
    const MaterialTextures& materials = context.level().materials;
    const std::vector<bool> drawn = opaqueMaterials(context.level().tree, materials.count());
    for (int material = 0; material < materials.count(); ++material) {
        SurfaceTextures surface = materials.of(material);
        // Testing copyDecoding_ first guards the dereference. A negative result leaves the
        // material its original map.
        const int copy = copyDecoding_ && drawn[size_t(material)]
                             ? renderer_->addUncompressedCopy(surface.colourMap, GL_RGBA8, *copyDecoding_)
                             : -1;
        if (copy >= 0) surface.colourMap = copy;
        textures.materials.set(material, surface);
        // Read afresh from materials, not from surface, whose colour map may by now be the copy:
        // translucent polygons sample the original.
        textures.translucentMaterials.set(material, materials.of(material));
    }

    // Only the programs of the mode the frames draw: another mode's are linked when it is asked for.
    language_ = glDialect.shaderLanguage();
    // Has to be the form that prepareShadows gives the cubes, since the lookups compare against
    // what the maps store; both come from storageFor on the same driver.
    storage_ = storageFor(context.driver());
    ShadowMode mode = full_ ? prepareShadows(context) : ShadowMode::Off;
    std::string failure;
    // May turn mode to Off, so shadowMode_ and setShadows below take it only after this call.
    const GlslProgramTable* programs = programsAllowing(mode, failure);
    if (!programs) {
        reason = std::string(full_ ? "full-interaction GLSL" : "GLSL") + " program refused: " +
                 failure.substr(0, failure.find(':'));
        return false;
    }
    quads_ = context.shaderQuads(why);
    if (!quads_) {
        std::fprintf(stderr, "%s", why.c_str());
        reason = "the quads' programs refused: " + why.substr(0, why.find(':'));
        return false;
    }
    shadowMode_ = mode;
    world_.emplace(*buffers, tree, *programs, choice, translucentChoice, std::move(textures));
    if (mode != ShadowMode::Off) world_->setShadows(shadows_.get());
    world_->warmUp(*renderer_);
    reason = "GLSL programs linked (" + context.driver().glslVersions + ")";
    return true;
}

// Reads renderer_, so setUp must have stored it. The count needed is 4 units for the surface and 4
// for the light slots, 8 in all.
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
    // Leaves the cubes and what is recorded of them alone, so switching back to shadows with
    // unchanged lights draws no map again.
    if (*askedMode_ == ShadowMode::Off) return ShadowMode::Off;
    const LightingDriver& driver = context.driver();
    shadowFailure_ = shadowObstacle(driver);
    if (!shadowFailure_.empty()) return ShadowMode::Off;
    if (!shadows_) {
        shadows_ = ShadowCubes::make(*renderer_, *buffers_, *tree_, driver.shaderLanguage, storageFor(driver),
                                     ShadowFaceSize, shadowFailure_);
        if (!shadows_) return ShadowMode::Off;
        // New cubes hold no maps, so setLights must run even if the lights equal those recorded
        // for earlier cubes.
        mapsMatched_ = false;
    }
    const std::span<const Light> lights = context.lights();
    const std::span<const LightMotion> motions = context.lightMotions();
    if (!mapsMatched_ || !sameLights(lights, mapLights_) || !sameMotions(motions, mapMotions_)) {
        // The lights are recorded only on success. After a failure mapsMatched_ stays false, so
        // shadowsMatch keeps saying no and the next updateShadows tries again.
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
        lookup = GlslShadowLookup{storage_, mode == ShadowMode::Soft ? ShadowFilter::Soft : ShadowFilter::Hard};
    // A refused build leaves the slot null, so the mode is tried anew when next asked for; a
    // success is kept and returned from then on.
    table = GlslProgramTable::build(*renderer_, language_, formulas_, translucentFormulas_, failure, lookup);
    return table.get();
}

const GlslProgramTable* GlslLighting::programsAllowing(ShadowMode& mode, std::string& failure) {
    const GlslProgramTable* programs = programsFor(mode, failure);
    if (!programs && mode != ShadowMode::Off) {
        std::fprintf(stderr, "%s", failure.c_str());
        // Saved before the second programsFor, which may write over failure.
        shadowFailure_ = "the shadow programs were refused: " + failure.substr(0, failure.find(':'));
        mode = ShadowMode::Off;
        programs = programsFor(mode, failure);
    }
    if (!programs) std::fprintf(stderr, "%s", failure.c_str());
    return programs;
}

// Compares the mode asked for, not the one drawn: a fallback to Off after refused programs, with
// the maps in order, counts as settled and is not retried at each call. Before the first
// prepareShadows askedMode_ is empty and equals no mode, so the dereference below is not reached.
bool GlslLighting::shadowsMatch(LightingSetUp& context) const {
    if (askedMode_ != context.shadowMode()) return false;
    return *askedMode_ == ShadowMode::Off || (mapsMatched_ && sameLights(context.lights(), mapLights_) &&
                                              sameMotions(context.lightMotions(), mapMotions_));
}

bool GlslLighting::updateShadows(LightingSetUp& context, std::string& why) {
    if (world_ && full_ && !shadowsMatch(context)) {
        ShadowMode mode = prepareShadows(context);
        // Looked up before programsAllowing fills the slot. If that falls back to Off, linked is
        // still false and the Off programs are warmed up, perhaps a second time.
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
    // A shadow failure is reported again on each call until prepareShadows clears it; the faithful
    // path sets none and so returns true.
    return shadowFailure_.empty();
}

ShadowFigures GlslLighting::shadowFigures() const {
    return shadowMode_ != ShadowMode::Off && shadows_ ? shadows_->figures() : ShadowFigures{};
}

void GlslLighting::release() { shadows_.reset(); }

// Needs a setUp that returned true, as world_ is used unchecked. Every pass but 0 is drawn as
// translucent.
void GlslLighting::drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) {
    if (pass == 0)
        world_->drawOpaque(view, lights, *renderer_, counters);
    else
        world_->drawTranslucent(view, lights, *renderer_, counters);
}

std::unique_ptr<LightingBackend> makeGlslLighting() { return std::make_unique<GlslLighting>(false); }
std::unique_ptr<LightingBackend> makeGlslFullLighting() { return std::make_unique<GlslLighting>(true); }
