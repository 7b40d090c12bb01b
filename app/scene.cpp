#include "app/scene.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_extensions.h"
#include "render/glsl_world.h"
#include "world/level_reader.h"
#include "base/text_tokenizer.h"

namespace {

constexpr const char* LevelFile = "testbana2.t3d";
constexpr const char* MusicFile = "Raza.mod";

Image oneTexel(const uint8_t (&texel)[3]) {
    Image image;
    if (!image.pixels.allocate(3)) return image;
    std::copy_n(texel, 3, image.pixels.data());
    image.describeSingleLevel(1, 1, 3);
    return image;
}

// One texel of a normal facing straight out of the surface.
Image flatNormalMap() { return oneTexel({127, 127, 255}); }
// A colour map that multiplies by one, as a unit without a texture does on the combiner paths.
Image whiteColourMap() { return oneTexel({255, 255, 255}); }

}  // namespace

Scene::Scene(const SceneOptions& options)
    : runDirectory_(options.runDirectory), levelFile_(options.levelFile), playMusic_(options.playMusic) {}

SceneLoad Scene::load(const SceneOptions& options) {
    SceneLoad result;
    const ExtensionCheck check = checkExtensions(glExtensions, options.lookup);
    result.report = check.report;
    if (!check.missing.empty()) {
        result.missingMessage = missingExtensionsMessage(glExtensions);
        return result;
    }

    std::unique_ptr<Scene> scene(new Scene(options));
    scene->report_ = check.report;
    const Gl2Load gl2Load = loadGl2Core(options.lookup);
    scene->renderer_ = std::make_unique<Renderer>();
    Renderer& renderer = *scene->renderer_;
    scene->lightingPaths_ = setUpLightingPaths(renderer, gl2Load);
    scene->lights_ = createLights();
    // The lookup textures take indices 0 to 2, where the lit world expects them.
    renderer.addNormalizationCubeMap(32);
    renderer.addAttenuationVolume(32);
    renderer.addLightVectorVolume(64);
    const DemoMaterialTextures rows = scene->loadTextures();
    scene->readLevelAndBuildTree(rows);
    renderer.uploadAll();
    scene->buildGlslWorld();
    result.lighting = chooseLightingPath(options.lighting, scene->lightingPaths_.support);
    if (result.lighting.requestRefused && options.requireRequestedLighting) return result;
    scene->setLightingPath(result.lighting.path, result.lighting.reason);
    scene->cameraPath.load(scene->pathFile().c_str());
    if (!scene->levelFile_.empty()) scene->dropPathOutsideTheMap();
    if (scene->playMusic_) scene->startMusic();
    result.scene = std::move(scene);
    return result;
}

Scene::~Scene() {
    stopMusic();
    lights_.clear();
    glslWorld_.reset();
    tree_.destroy();
    // Blending off and no program, as the next renderer of this context will take GL to be.
    renderer_->apply();
    renderer_->shutdown();
    renderer_.reset();
}

DemoMaterialTextures Scene::loadTextures() {
    const std::string folder = runDirectory_ + "/../Textures/";
    DemoMaterialTextures& m = textures_.materials;
    const struct {
        const char* file;
        int* index;
        bool bump;
    } files[] = {
        {"Font2.dds", &textures_.font, false},           {"pearl.jpg", &textures_.sprite, false},
        {"Corona2.png", &textures_.corona, false},        {"wood.dds", &m.woodDiffuse, false},
        {"woodBump.png", &m.woodBump, true},              {"Fieldstone.dds", &m.fieldstoneDiffuse, false},
        {"FieldstoneBump.png", &m.fieldstoneBump, true},  {"brickfloor.dds", &m.brickfloorDiffuse, false},
        {"brickfloorBump.png", &m.brickfloorBump, true},  {"metal.dds", &m.metalDiffuse, false},
        {"metalBump.png", &m.metalBump, true},            {"rnd_lite1.dds", &m.lightDiffuse, false},
        {"rnd_lite1Bump.png", &m.lightBump, true},
    };
    for (const auto& file : files) {
        *file.index = renderer_->addTexture((folder + file.file).c_str());
        if (file.bump && *file.index >= 0) {
            renderer_->makeNormalMap(*file.index);
            renderer_->setTextureInternalFormat(*file.index, GL_RGB5);
        }
    }

    // A bump map that could not be read would leave its polygons lit from an empty unit
    // (full-bright on the texture-environment path): a flat normal map lights them as flat.
    DemoMaterialTextures rows = textures_.materials;
    for (int* bump : {&rows.woodBump, &rows.fieldstoneBump, &rows.brickfloorBump, &rows.metalBump, &rows.lightBump}) {
        if (*bump >= 0) continue;
        if (textures_.flatNormalMap < 0) {
            textures_.flatNormalMap = renderer_->addImageTexture(flatNormalMap());
            renderer_->setTextureInternalFormat(textures_.flatNormalMap, GL_RGB5);  // as the bump maps
        }
        *bump = textures_.flatNormalMap;
    }
    // A colour map that could not be read leaves the combiner paths' colour pass without a
    // texture, a factor of one; the GLSL programs sample a white texel instead.
    for (int* diffuse : {&rows.woodDiffuse, &rows.fieldstoneDiffuse, &rows.brickfloorDiffuse, &rows.metalDiffuse,
                         &rows.lightDiffuse}) {
        if (*diffuse >= 0) continue;
        if (textures_.whiteColourMap < 0) textures_.whiteColourMap = renderer_->addImageTexture(whiteColourMap());
        *diffuse = textures_.whiteColourMap;
    }

    // On a software rasteriser the full GLSL path samples its own copies of the colour maps,
    // plain 8-bit texels, which it filters much faster than S3TC blocks (the 16-bit normal
    // maps gain nothing measurable); made only where that path can run, after the files and
    // stand-ins so that those keep their indices.
    if (lightingPaths_.usable(LightingPath::GlslFull) && lightingPaths_.softwareRasteriser) {
        for (const int texture : {m.woodDiffuse, m.fieldstoneDiffuse, m.brickfloorDiffuse, m.metalDiffuse, m.lightDiffuse}) {
            const int copy = texture >= 0 ? renderer_->addUncompressedCopy(texture, GL_RGBA8) : -1;
            if (copy >= 0) fullPathCopies_.emplace_back(texture, copy);
        }
    }
    return rows;
}

void Scene::buildGlslWorld() {
    if (!lightingPaths_.usable(LightingPath::Glsl) && !lightingPaths_.usable(LightingPath::GlslFull)) return;
    std::string failure;
    glslWorld_ = GlslWorld::build(tree_, failure);
    if (glslWorld_) {
        for (const auto& [texture, copy] : fullPathCopies_) glslWorld_->setFullPathTexture(texture, copy);
        return;
    }
    for (const LightingPath path : {LightingPath::Glsl, LightingPath::GlslFull})
        lightingPaths_.support[size_t(path)] = {false, "vertex buffers refused: " + failure};
}

bool Scene::setLightingPath(LightingPath path, const std::string& reason) {
    if (!lightingPaths_.usable(path)) return false;
    lightPasses_ = LightPasses(path, lightingPaths_, glslWorld_.get());
    infoText_ = report_ + lightingReportLine({path, reason, false, {}});
    return true;
}

void Scene::readLevelAndBuildTree(const DemoMaterialTextures& rows) {
    MaterialTable materials;
    addDemoMaterials(materials, rows);

    TextTokenizer tokenizer;
    std::vector<Polygon> polygons;
    const std::string file = levelFile_.empty() ? runDirectory_ + "/" + LevelFile : levelFile_;
    readLevel(tokenizer, file.c_str(), polygons, materials);
    // Without a polygon the scene still runs: lights, sprites, overlay and free flight.
    if (polygons.empty())
        levelMessage_ = "The level " + std::filesystem::path(file).filename().string() + " could not be read.";
    for (const Polygon& polygon : polygons)
        for (const Vec3& v : polygon.vertices) {
            levelMin_ = levelEmpty_ ? v : Vec3(std::min(levelMin_.x, v.x), std::min(levelMin_.y, v.y),
                                               std::min(levelMin_.z, v.z));
            levelMax_ = levelEmpty_ ? v : Vec3(std::max(levelMax_.x, v.x), std::max(levelMax_.y, v.y),
                                               std::max(levelMax_.z, v.z));
            levelEmpty_ = false;
        }
    tree_.build(std::move(polygons));
}

void Scene::dropPathOutsideTheMap() {
    if (levelEmpty_) return;
    const auto inside = [&](const PathKey& k) {
        return k.x >= levelMin_.x && k.x <= levelMax_.x && k.y >= levelMin_.y && k.y <= levelMax_.y &&
               k.z >= levelMin_.z && k.z <= levelMax_.z;
    };
    bool fits = cameraPath.count() > 0;
    for (int i = 0; i < cameraPath.count() && fits; ++i) fits = inside(cameraPath.key(i));
    if (fits) return;
    cameraPath.clear();
    startPose_.position = (levelMin_ + levelMax_) * 0.5f;
}

void Scene::startMusic() {
    music_.init(MusicPlayer::SampleRate);
    music_.setGlobalVolume(100);
    music_.start();
    musicHandle_ = music_.loadMusic(runDirectory_ + "/" + MusicFile, true);
    music_.play(musicHandle_);
}

void Scene::stopMusic() {
    if (!playMusic_) return;
    if (musicHandle_ != 0) music_.freeMusic(musicHandle_);
    musicHandle_ = 0;
    music_.stop();
    music_.free();
}
