#include "app/scene.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <utility>

#include "base/file_problem.h"
#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/gl/gl_extensions.h"
#include "image/load_image.h"
#include "world/demo_materials.h"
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

// The load's steps in order, each an equal share of the progress bar, and Count for the end;
// at() is what a long step calls as it goes (the texture loops per texture; the tree build
// before and after, and with its own share done once the build reports it).
class Scene::Steps {
public:
    enum Step { Program, Textures, Level, Tree, Upload, PathAndMusic, Count };

    explicit Steps(const std::function<bool(const LoadProgress&)>& progress) : progress_(progress) {}
    // False when the load is to stop.
    bool at(Step step, double withinStep = 0) const {
        static const char* const names[Count + 1] = {
            "asking the driver what the lighting paths need", "reading the textures", "reading the level",
            "building the level's tree", "uploading the textures",
            "setting up the lighting path, reading the camera path and music", "done"};
        return !progress_ || progress_({names[step], (double(step) + withinStep) / double(Count)});
    }

private:
    const std::function<bool(const LoadProgress&)>& progress_;
};

Scene::Scene(const SceneOptions& options)
    : runDirectory_(options.runDirectory),
      levelFile_(options.levelFile),
      playMusic_(options.playMusic),
      warn_(options.warn ? options.warn : [](const std::string&) {}) {}

SceneLoad Scene::load(const SceneOptions& options) {
    SceneLoad result;
    const ExtensionCheck check = checkExtensions(glExtensions, options.lookup);
    result.report = check.report;
    if (!check.missing.empty()) {
        result.missingMessage = missingExtensionsMessage(glExtensions);
        return result;
    }

    std::unique_ptr<Scene> scene(new Scene(options));
    const Steps steps(options.progress);
    const auto cancelled = [&result] {
        result.cancelled = true;
        return std::move(result);
    };
    if (!steps.at(Steps::Program)) return cancelled();
    scene->report_ = check.report;
    const Gl2Load gl2Load = loadGl2Core(options.lookup);
    const FramebufferLoad framebuffers = loadFramebufferObjects(options.lookup);
    scene->renderer_ = std::make_unique<Renderer>();
    Renderer& renderer = *scene->renderer_;
    scene->lighting_ = std::make_unique<Lighting>(renderer, askLightingDriver(renderer, gl2Load, framebuffers));
    // A tool that must have a path the driver cannot do fails before the long work.
    if (options.requireRequestedLighting && options.lighting) {
        const LightingSupport& asked = scene->lighting_->support(*options.lighting);
        if (!asked.usable) {
            result.lighting.requestRefused = true;
            result.lighting.refusal = std::string(lightingPathName(*options.lighting)) + " cannot run: " + asked.reason;
            return result;
        }
    }
    scene->lighting_->setShadows(options.shadows);
    {
        std::vector<Light> lights = createLights();
        std::vector<LightMotion> motions = describeLightMotion(lights);
        scene->useLights(std::move(lights), std::move(motions));
    }
    if (!scene->loadTextures(steps)) return cancelled();
    if (!scene->readLevelAndBuildTree(steps)) return cancelled();
    // Before the upload: the paths' own textures are made from the materials' texels.
    scene->lighting_->setLevel(scene->tree_, scene->materialTextures_);
    bool stopped = false;
    renderer.uploadAll([&](size_t done, size_t slots) {
        stopped = !steps.at(Steps::Upload, double(done) / double(slots));
        return !stopped;
    });
    if (stopped || !steps.at(Steps::PathAndMusic)) return cancelled();
    // The path taken is set up now, and proves it can run by it.
    result.lighting = scene->lighting_->choose(options.lighting);
    if (result.lighting.requestRefused && options.requireRequestedLighting) return result;
    scene->lightingLine_ = lightingReportLine(result.lighting);
    scene->composeInfoText();
    scene->loadCameraPath();
    if (!scene->levelFile_.empty()) scene->dropPathOutsideTheMap();
    if (scene->playMusic_) scene->startMusic();
    // Asked once more at the end: a stop asked for while the last step ran is still a stop.
    if (!steps.at(Steps::Count)) return cancelled();
    result.scene = std::move(scene);
    return result;
}

Scene::~Scene() {
    stopMusic();
    lights_.clear();
    lighting_.reset();
    tree_.destroy();
    if (!renderer_) return;  // a load stopped before the renderer was made
    // Blending off and no program, as the next renderer of this context will take GL to be.
    renderer_->apply();
    renderer_->shutdown();
    renderer_.reset();
}

bool Scene::loadTextures(const Steps& steps) {
    const std::string folder = runDirectory_ + "/../Textures/";
    std::array<SurfaceTextures, DemoMaterialCount>& m = textures_.files;
    const struct {
        const char* file;
        int* index;
        bool bump;
    } files[] = {
        {"Font2.dds", &textures_.font, false},
        {"pearl.jpg", &textures_.sprite, false},
        {"Corona2.png", &textures_.corona, false},
        {"wood.dds", &m[WoodMaterial].colourMap, false},
        {"woodBump.png", &m[WoodMaterial].normalMap, true},
        {"Fieldstone.dds", &m[FieldstoneMaterial].colourMap, false},
        {"FieldstoneBump.png", &m[FieldstoneMaterial].normalMap, true},
        {"brickfloor.dds", &m[BrickfloorMaterial].colourMap, false},
        {"brickfloorBump.png", &m[BrickfloorMaterial].normalMap, true},
        {"metal.dds", &m[MetalMaterial].colourMap, false},
        {"metalBump.png", &m[MetalMaterial].normalMap, true},
        {"rnd_lite1.dds", &m[LampMaterial].colourMap, false},
        {"rnd_lite1Bump.png", &m[LampMaterial].normalMap, true},
    };
    for (size_t i = 0; i < std::size(files); ++i) {
        if (!steps.at(Steps::Textures, double(i) / double(std::size(files)))) return false;
        const auto& file = files[i];
        const std::string path = folder + file.file;
        Image image;
        const int loaded = loadImage(path.c_str(), image);
        *file.index = loaded == ImageOk ? renderer_->addImageTexture(std::move(image)) : -1;
        if (*file.index < 0) {
            std::string why = loaded == ImageOutOfMemory ? "it does not fit in memory" : fileProblem(path);
            const char* format = imageFileFormat(path.c_str());
            if (why.empty())
                why = format ? std::string("not an image the ") + format + " reader can decode"
                             : "its name gives no image format";
            warn_("cannot use the texture " + path + ": " + why);
        }
        if (file.bump && *file.index >= 0) {
            renderer_->makeNormalMap(*file.index);
            renderer_->setTextureInternalFormat(*file.index, GL_RGB5);
        }
    }

    for (int material = 0; material < DemoMaterialCount; ++material) {
        SurfaceTextures textures = m[size_t(material)];
        // A bump map that could not be read would leave its polygons lit from an empty unit
        // (full-bright on the texture-environment path): a flat normal map lights them as flat.
        if (textures.normalMap < 0) {
            if (textures_.flatNormalMap < 0) {
                textures_.flatNormalMap = renderer_->addImageTexture(flatNormalMap());
                renderer_->setTextureInternalFormat(textures_.flatNormalMap, GL_RGB5);  // as the bump maps
            }
            textures.normalMap = textures_.flatNormalMap;
        }
        // A colour map that could not be read leaves the combiner paths' colour pass without a
        // texture, a factor of one; the GLSL programs sample a white texel instead.
        if (textures.colourMap < 0) {
            if (textures_.whiteColourMap < 0) textures_.whiteColourMap = renderer_->addImageTexture(whiteColourMap());
            textures.colourMap = textures_.whiteColourMap;
        }
        materialTextures_.set(material, textures);
    }
    return true;
}

bool Scene::setLightingPath(LightingPath path, const std::string& reason) {
    if (!lighting_->use(path)) return false;
    lightingLine_ = lightingReportLine({path, reason, false, {}});
    composeInfoText();
    return true;
}

bool Scene::switchLightingPath(const std::string& reason) {
    const LightingPath before = lighting_->path();
    const LightingPath next = lighting_->useNext();
    if (next == before) return false;
    lightingLine_ = lightingReportLine({next, reason, false, {}});
    composeInfoText();
    return true;
}

void Scene::setShadows(ShadowMode mode) {
    lighting_->setShadows(mode);
    composeInfoText();
}

void Scene::useLights(std::vector<Light> lights, std::vector<LightMotion> motions) {
    lights_ = std::move(lights);
    lighting_->setLights(lights_, motions);
    composeInfoText();
}

void Scene::composeInfoText() {
    // Before the path's choice there is no line to show yet.
    if (lightingLine_.empty()) return;
    infoText_ = report_ + lightingLine_ + shadowReportLine(lighting_->shadows());
}

bool Scene::readLevelAndBuildTree(const Steps& steps) {
    MaterialTable materials;
    addDemoMaterials(materials);

    if (!steps.at(Steps::Level)) return false;
    std::vector<Polygon> polygons;
    const std::string file = levelFile_.empty() ? runDirectory_ + "/" + LevelFile : levelFile_;
    const std::string name = std::filesystem::path(file).filename().string();
    // Without a polygon the scene still runs: lights, sprites, overlay and free flight.
    const auto cannotUse = [&](const std::string& overlay, const std::string& why) {
        levelMessage_ = "The level " + name + " " + overlay + ".";
        warn_("the level " + file + " cannot be used: " + why + " (the scene runs without walls)");
    };
    FileReadResult read;
    {
        TextTokenizer tokenizer;  // the text goes before the tree takes its memory
        read = readLevel(tokenizer, file.c_str(), polygons, materials);
    }
    if (polygons.empty()) {
        std::string why = read == FileReadResult::Ok ? "it holds no polygon to draw" : fileProblem(file);
        if (why.empty()) why = std::string("it ") + describeFileRead(read);
        cannotUse(read == FileReadResult::OutOfMemory ? "does not fit in memory" : "could not be read", why);
    }
    for (const Polygon& polygon : polygons)
        for (const Vec3& v : polygon.vertices) {
            levelMin_ = levelEmpty_ ? v : Vec3(std::min(levelMin_.x, v.x), std::min(levelMin_.y, v.y),
                                               std::min(levelMin_.z, v.z));
            levelMax_ = levelEmpty_ ? v : Vec3(std::max(levelMax_.x, v.x), std::max(levelMax_.y, v.y),
                                               std::max(levelMax_.z, v.z));
            levelEmpty_ = false;
        }
    // The build tells its share done as it goes (on this thread), so a long one shows its
    // progress and the window answers; a stop leaves the tree empty.
    BspBuildOptions build;
    build.progress = [&steps](double share) { return steps.at(Steps::Tree, share); };
    const BspBuildResult built = tree_.build(std::move(polygons), build);
    if (built.status == BspBuildStatus::Stopped) return false;
    if (!built) {
        cannotUse(built.status == BspBuildStatus::TooComplex ? "is too complex to use" : "does not fit in memory",
                  describeBspBuildFailure(built));
        levelEmpty_ = true;  // no map to keep the camera path inside
    }
    return true;
}

void Scene::loadCameraPath() {
    std::string note;
    if (!cameraPath.load(pathFile().c_str(), &note))
        warn_("camera path not loaded: " + note);
    else if (!note.empty())
        warn_(note);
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
    std::string why;
    if (!music_.init(MusicPlayer::SampleRate, &why))
        warn_("no sound device: music off" + (why.empty() ? std::string() : " (" + why + ")"));
    music_.setGlobalVolume(100);
    music_.start();
    // Read even without a device: a file that cannot be used is named either way.
    const std::string file = runDirectory_ + "/" + MusicFile;
    musicHandle_ = music_.loadMusic(file, true, &why);
    if (musicHandle_ == 0) warn_("cannot use the music " + file + ": " + why);
    music_.play(musicHandle_);
}

void Scene::stopMusic() {
    if (!playMusic_) return;
    if (musicHandle_ != 0) music_.freeMusic(musicHandle_);
    musicHandle_ = 0;
    music_.stop();
    music_.free();
}
