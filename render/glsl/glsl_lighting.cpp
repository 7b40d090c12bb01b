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
    if (!driver.softwareRasteriser) return;
    copyDecoding_ = full_ ? std::optional(DxtDecoding::Shifted) : driver.s3tcSampledAs;
    if (!copyDecoding_) return;
    for (int material = 0; material < materials.count(); ++material)
        renderer.keepTexelsAfterUpload(materials.of(material).colourMap);
}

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
    std::vector<GlslFormula> formulas;
    if (full_) formulas = {GlslFormula::Full};
    else formulas = specular_ ? std::vector{GlslFormula::Dot3, GlslFormula::Specular} : std::vector{GlslFormula::Dot3};
    // The translucent polygons take the combiner paths' passes on both paths.
    const GlslFormulaChoice choice{full_, specular_}, translucentChoice{false, specular_};
    const BspTree& tree = context.level().tree;
    const std::vector<GlslFormula> translucent = GlslWorld::translucentFormulas(tree, translucentChoice);
    const auto uses = [&](GlslFormula formula) {
        return std::find(formulas.begin(), formulas.end(), formula) != formulas.end() ||
               std::find(translucent.begin(), translucent.end(), formula) != translucent.end();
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
        const int copy = copyDecoding_ && drawn[size_t(material)]
                             ? renderer_->addUncompressedCopy(surface.colourMap, GL_RGBA8, *copyDecoding_)
                             : -1;
        if (copy >= 0) surface.colourMap = copy;
        textures.materials.set(material, surface);
        textures.translucentMaterials.set(material, materials.of(material));
    }

    std::string failure;
    programs_ = GlslProgramTable::build(*renderer_, glDialect.shaderLanguage(), formulas, translucent, failure);
    if (!programs_) {
        std::fprintf(stderr, "%s", failure.c_str());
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
    world_.emplace(*buffers, tree, *programs_, choice, translucentChoice, std::move(textures));
    world_->warmUp(*renderer_);
    reason = "GLSL programs linked (" + context.driver().glslVersions + ")";
    return true;
}

void GlslLighting::drawPass(int pass, const View& view, std::span<const Light> lights, FrameCounters& counters) {
    if (pass == 0)
        world_->drawOpaque(view, lights, *renderer_, counters);
    else
        world_->drawTranslucent(view, lights, *renderer_, counters);
}

std::unique_ptr<LightingBackend> makeGlslLighting() { return std::make_unique<GlslLighting>(false); }
std::unique_ptr<LightingBackend> makeGlslFullLighting() { return std::make_unique<GlslLighting>(true); }
