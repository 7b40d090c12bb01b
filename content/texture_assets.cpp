/*
 * Lists the texture and music files together with the functions that make their bytes. The table
 * pairs names and paths with generators, which paint an image through a recipe and pass it on to
 * an encoder. Nothing is painted when the list is built; the work happens when a generator is
 * called.
 */
#include "content/texture_assets.h"

#include "content/dds_writer.h"
#include "content/font_atlas.h"
#include "content/jpeg_writer.h"
#include "content/music_score.h"
#include "content/sprite_recipes.h"
#include "content/texture_recipes.h"
#include "image/png_writer.h"

namespace {

constexpr int kSpriteJpegQuality = 95;

using MaterialRecipe = paint::MaterialTextures (*)();

// Heights and glows ship as 8-bit grey PNG, as small as zlib makes them; empty on failure.
std::vector<uint8_t> greyPng(const GreyImage& image) {
    std::vector<uint8_t> file;
    if (image.width > 0 && image.height > 0)
        encodePng(image.texels.data(), uint32_t(image.width), uint32_t(image.height), 1, file,
                  PngCompression::Smallest);
    return file;
}

// Taking the recipe as a template argument makes each instance a plain function without
// parameters, as the table needs. The colour and height maps each paint the material anew, and
// still match because the recipes use fixed seeds.
template <MaterialRecipe recipe>
std::vector<uint8_t> colourMap() {
    return encodeDds(buildMipChain(recipe().colour), DxtFormat::Dxt1);
}

template <MaterialRecipe recipe>
std::vector<uint8_t> heightMap() {
    return greyPng(recipe().height);
}

std::vector<uint8_t> fontFile() {
    const GreyImage coverage = font_atlas::renderCoverage();
    // Without glyphs there is nothing to build mip levels from, so the empty result is passed on.
    if (coverage.texels.empty()) return {};
    return encodeDds(buildMipChain(font_atlas::whiteGlyphs(coverage)), DxtFormat::Dxt5);
}

std::vector<uint8_t> pearlFile() {
    const GreyImage glow = recipes::pearlGlow();
    std::vector<uint8_t> rgb;
    rgb.reserve(glow.texels.size() * 3);
    // The JPEG encoder takes RGB, so each grey value is written three times.
    for (uint8_t value : glow.texels) rgb.insert(rgb.end(), {value, value, value});
    return encodeJpegRgb(glow.width, glow.height, rgb.data(), kSpriteJpegQuality);
}

std::vector<uint8_t> coronaFile() { return greyPng(recipes::coronaRays()); }

}  // namespace

std::vector<AssetFile> textureAndMusicAssets() {
    using namespace recipes;
    // The order of the entries matters to callers, so new ones should respect it.
    return {
        {"Font2.dds", "Textures/Font2.dds", fontFile},
        {"pearl.jpg", "Textures/pearl.jpg", pearlFile},
        {"Corona2.png", "Textures/Corona2.png", coronaFile},
        {"wood.dds", "Textures/wood.dds", colourMap<woodPlanks>},
        {"woodBump.png", "Textures/woodBump.png", heightMap<woodPlanks>},
        {"Fieldstone.dds", "Textures/Fieldstone.dds", colourMap<fieldstone>},
        {"FieldstoneBump.png", "Textures/FieldstoneBump.png", heightMap<fieldstone>},
        {"brickfloor.dds", "Textures/brickfloor.dds", colourMap<brickFloor>},
        {"brickfloorBump.png", "Textures/brickfloorBump.png", heightMap<brickFloor>},
        {"metal.dds", "Textures/metal.dds", colourMap<rivetedMetal>},
        {"metalBump.png", "Textures/metalBump.png", heightMap<rivetedMetal>},
        {"rnd_lite1.dds", "Textures/rnd_lite1.dds", colourMap<roundLamp>},
        {"rnd_lite1Bump.png", "Textures/rnd_lite1Bump.png", heightMap<roundLamp>},
        {"Raza.mod", "run/Raza.mod", music::razaModule},
    };
}
