#include "app/scene.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <new>
#include <optional>
#include <utility>

#include "base/file_problem.h"
#include "gfx/gl/extension_report.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "image/load_image.h"
#include "app/map_textures.h"
#include "world/demo_materials.h"
#include "world/map_materials.h"
#include "world/map_tour.h"
#include "world/zone_ambient.h"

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
    enum Step { Program, Textures, Level, MapTextures, Tree, Upload, PathAndMusic, Count };

    explicit Steps(const std::function<bool(const LoadProgress&)>& progress) : progress_(progress) {}
    // False when the load is to stop.
    bool at(Step step, double withinStep = 0) const {
        static const char* const names[Count + 1] = {
            "asking the driver what the lighting paths need", "reading the textures", "reading the level",
            "reading the map's textures", "building the level's tree", "uploading the textures",
            "setting up the lighting path, reading the camera path and music", "done"};
        return !progress_ || progress_({names[step], (double(step) + withinStep) / double(Count)});
    }

private:
    const std::function<bool(const LoadProgress&)>& progress_;
};

Scene::Scene(const SceneOptions& options)
    : runDirectory_(options.runDirectory),
      levelFile_(options.levelFile),
      textureDirectory_(options.textureDirectory),
      playMusic_(options.playMusic),
      warn_(options.warn ? options.warn : [](const std::string&) {}) {}

SceneLoad Scene::load(const SceneOptions& options) {
    SceneLoader loader(options);
    while (!loader.step()) {
    }
    return std::move(loader.result());
}

SceneLoader::SceneLoader(SceneOptions options)
    : options_(std::move(options)), steps_(std::make_unique<Scene::Steps>(options_.progress)) {}

SceneLoader::~SceneLoader() = default;

// The load is over: one that did not hand its scene to the result releases what it made.
bool SceneLoader::finish(bool cancelled) {
    result_.cancelled = cancelled;
    scene_.reset();
    stage_ = Stage::Over;
    return true;
}

bool SceneLoader::step() {
    using Steps = Scene::Steps;
    const Steps& steps = *steps_;
    switch (stage_) {
        case Stage::Driver: {
            const ExtensionCheck check = checkExtensions(glExtensions, options_.lookup);
            result_.report = check.report;
            scene_.reset(new Scene(options_));
            if (!steps.at(Steps::Program)) return finish(true);
            Scene& scene = *scene_;
            scene.report_ = check.report;
            const Gl2Load gl2Load = loadGl2Core(options_.lookup);
            const FramebufferLoad framebuffers = loadFramebufferObjects(options_.lookup);
            scene.renderer_ = std::make_unique<Renderer>();
            scene.lighting_ = std::make_unique<Lighting>(*scene.renderer_,
                                                         askLightingDriver(*scene.renderer_, gl2Load, framebuffers));
            // Each path knows what it needs: only when none has it is anything missing.
            const std::string missing = missingForEveryPath(scene.lighting_->driver(), scene.lighting_->supportTable());
            if (!missing.empty()) {
                result_.missingMessage = missingExtensionsMessage(missing);
                return finish(false);
            }
            // A tool that must have a path the driver cannot do fails before the long work.
            if (options_.requireRequestedLighting && options_.lighting) {
                const LightingSupport& asked = scene.lighting_->support(*options_.lighting);
                if (!asked.usable) {
                    result_.lighting.requestRefused = true;
                    result_.lighting.refusal =
                        std::string(lightingPathName(*options_.lighting)) + " cannot run: " + asked.reason;
                    return finish(false);
                }
            }
            scene.lighting_->setShadows(options_.shadows);
            scene.lights_ = createLights();
            stage_ = Stage::Textures;
            return false;
        }
        case Stage::Textures:
            if (!scene_->loadTextures(steps)) return finish(true);
            stage_ = Stage::Level;
            return false;
        case Stage::Level:
            if (!scene_->readLevelAndBuildTree(steps)) return finish(true);
            // The level's lights as it leaves them (an editor's map brings its own), with how
            // each can change: what the shadow maps are made for.
            scene_->lighting_->setLights(scene_->lights_, scene_->lightMotions());
            // Before the upload: the paths' own textures are made from the materials' texels.
            scene_->lighting_->setLevel(scene_->tree_, scene_->materialTextures_);
            stage_ = Stage::Upload;
            return false;
        case Stage::Upload: {
            bool stopped = false;
            scene_->renderer_->uploadAll([&](size_t done, size_t slots) {
                stopped = !steps.at(Steps::Upload, double(done) / double(slots));
                return !stopped;
            });
            if (stopped) return finish(true);
            stage_ = Stage::Finish;
            return false;
        }
        case Stage::Finish: {
            if (!steps.at(Steps::PathAndMusic)) return finish(true);
            Scene& scene = *scene_;
            // The path taken is set up now, and proves it can run by it.
            result_.lighting = scene.lighting_->choose(options_.lighting);
            if (result_.lighting.requestRefused && options_.requireRequestedLighting) return finish(false);
            // Every path the probes let through may have failed its set-up.
            if (const std::string none = missingForEveryPath(scene.lighting_->driver(), scene.lighting_->supportTable());
                !none.empty()) {
                result_.missingMessage = missingExtensionsMessage(none);
                return finish(false);
            }
            scene.lightingLine_ = lightingReportLine(result_.lighting, describeGlContext(glDialect));
            scene.composeInfoText();
            scene.loadCameraPath();
            if (scene.playMusic_) scene.startMusic();
            // Asked once more at the end: a stop asked for while the last step ran is still a stop.
            if (!steps.at(Steps::Count)) return finish(true);
            result_.scene = std::move(scene_);
            return finish(false);
        }
        case Stage::Over:
            break;
    }
    return true;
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
        if (textures.normalMap < 0) textures.normalMap = flatNormalMapTexture();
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
    lightingLine_ = lightingReportLine({path, reason, false, {}}, describeGlContext(glDialect));
    composeInfoText();
    return true;
}

bool Scene::switchLightingPath(const std::string& reason) {
    const LightingPath before = lighting_->path();
    const LightingPath next = lighting_->useNext();
    if (next == before) return false;
    lightingLine_ = lightingReportLine({next, reason, false, {}}, describeGlContext(glDialect));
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
    const std::string file = levelFile_.empty() ? runDirectory_ + "/" + LevelFile : levelFile_;
    const std::string name = std::filesystem::path(file).filename().string();
    // Without a polygon the scene still runs: lights, sprites, overlay and free flight.
    const auto cannotUse = [&](const std::string& overlay, const std::string& why) {
        levelMessage_ = "The level " + name + " " + overlay + ".";
        warn_("the level " + file + " cannot be used: " + why + " (the scene runs without walls)");
    };
    LoadedLevel level;  // the file's text goes before the tree takes its memory
    const FileReadResult read = readLevelFile(file.c_str(), materials, level);
    const bool editorMap = read == FileReadResult::Ok && level.format == LevelFormat::EditorMap;
    if (editorMap && level.mapStatus == MapReadStatus::TooComplex) {
        cannotUse("is too complex to use", "the level is too complex: its solid geometry" +
                                               (level.map.budget ? " made " + level.map.budget->describe() : std::string()));
    } else if (level.polygons.empty()) {
        std::string why = read == FileReadResult::Ok ? "it gives no polygon to draw" : fileProblem(file);
        if (why.empty()) why = std::string("it ") + describeFileRead(read);
        if (read == FileReadResult::Ok) why += "; it holds " + describeActorClasses(level.actorClasses);
        cannotUse(read == FileReadResult::OutOfMemory ? "does not fit in memory" : "could not be read", why);
    }
    if (editorMap) {
        // What the map brings beyond its polygons takes memory too: a load that cannot have
        // it is the level's not fitting, as its polygons' would be.
        try {
            useMapLights(level.map);
            if (!useMapTextures(steps, level, materials)) return false;
        } catch (const std::bad_alloc&) {
            level.polygons = std::vector<Polygon>();
            cannotUse("does not fit in memory", "it does not fit in memory");
        }
    } else if (!textureDirectory_.empty()) {
        notes_.push_back(name + " is not an editor's map: its textures are the demo's, whatever the texture folder holds");
    }
    for (const Polygon& polygon : level.polygons)
        for (const Vec3& v : polygon.vertices) {
            levelMin_ = levelEmpty_ ? v : Vec3(std::min(levelMin_.x, v.x), std::min(levelMin_.y, v.y),
                                               std::min(levelMin_.z, v.z));
            levelMax_ = levelEmpty_ ? v : Vec3(std::max(levelMax_.x, v.x), std::max(levelMax_.y, v.y),
                                               std::max(levelMax_.z, v.z));
            levelEmpty_ = false;
        }
    if (!levelFile_.empty()) takeStart(level);
    // The build tells its share done as it goes (on this thread), so a long one shows its
    // progress and the window answers; a stop leaves the tree empty. A map's cuts draw from
    // the budget its solid geometry drew from.
    BspBuildOptions build;
    build.progress = [&steps](double share) { return steps.at(Steps::Tree, share); };
    build.budget = treeBudgetOf(level);
    const BspBuildResult built = tree_.build(std::move(level.polygons), build);
    if (built.status == BspBuildStatus::Stopped) return false;
    if (!built) {
        cannotUse(built.status == BspBuildStatus::TooComplex ? "is too complex to use" : "does not fit in memory",
                  describeBspBuildFailure(built));
        levelEmpty_ = true;  // no map to make a tour of
    } else if (editorMap && !level.map.zoneAmbients.empty()) {
        std::vector<Vec3> ambients = polygonAmbients(tree_, level.map.zoneAmbients);
        if (ambients.empty()) {
            warn_("the zones' ambient light of " + file + " does not fit in memory: none is drawn");
        } else {
            ambient_.emplace(tree_, std::move(ambients));
            notes_.push_back(describeZoneAmbients(level.map.zoneAmbients));
        }
    }
    return true;
}

void Scene::useMapLights(const EditorMap& map) {
    lights_ = sceneLightsOfMap(map.lights);
    lightAnimation_ = LightAnimation();
    lightAnimation_.steady = true;
    if (map.lights.empty())
        notes_.push_back("the map has no lights of its own: only its unlit surfaces show");
    else if (map.lights.size() > lights_.size())
        notes_.push_back("the map has " + std::to_string(map.lights.size()) + " lights; the " +
                         std::to_string(lights_.size()) + " that reach farthest and shine brightest are drawn");
}

int Scene::flatNormalMapTexture() {
    if (textures_.flatNormalMap < 0) {
        textures_.flatNormalMap = renderer_->addImageTexture(flatNormalMap());
        renderer_->setTextureInternalFormat(textures_.flatNormalMap, GL_RGB5);  // as the bump maps
    }
    return textures_.flatNormalMap;
}

int Scene::gridTexture() {
    if (textures_.grid < 0) textures_.grid = renderer_->addImageTexture(missingTextureGrid());
    return textures_.grid;
}

bool Scene::useMapTextures(const Steps& steps, LoadedLevel& level, const MaterialTable& readWith) {
    std::optional<TextureFolder> folder;
    if (!textureDirectory_.empty()) {
        folder.emplace(textureDirectory_);
        if (!folder->problem().empty()) {
            warn_("cannot use the texture folder " + textureDirectory_ + ": " + folder->problem());
            folder.reset();
        }
    }
    MapMaterials found;
    if (!findMapMaterials(level.map, readWith, folder ? &*folder : nullptr, found,
                          [&steps](double share) { return steps.at(Steps::MapTextures, share); }, warn_))
        return false;
    rebindMapMaterials(level.polygons, level.map.polygonTexture, readWith, found.table, found.rowOfTexture,
                       found.untexturedRow);
    MaterialTextures textures;
    for (size_t row = 0; row < found.rows.size(); ++row) {
        MapMaterial& m = found.rows[row];
        SurfaceTextures surface{gridTexture(), flatNormalMapTexture()};
        if (m.source == MapTextureSource::DemoMaterial) surface = materialTextures_.of(m.demoMaterial);
        if (m.source == MapTextureSource::Image) {
            const int colour = renderer_->addImageTexture(std::move(m.colour));
            if (colour >= 0) surface.colourMap = colour;
            if (!m.height.pixels.empty()) {
                const int normal = renderer_->addImageTexture(std::move(m.height));
                if (normal >= 0 && renderer_->makeNormalMap(normal)) {
                    renderer_->setTextureInternalFormat(normal, GL_RGB5);
                    surface.normalMap = normal;
                }
            }
        }
        textures.set(int(row), surface);
    }
    materialTextures_ = std::move(textures);
    const std::vector<std::string> nowhere = found.foundNowhere();
    if (!nowhere.empty()) notes_.push_back(describeTexturesFoundNowhere(nowhere));
    return true;
}

void Scene::takeStart(const LoadedLevel& level) {
    if (level.format == LevelFormat::EditorMap) {
        mapStart_ = level.map.start;
    } else {
        mapStart_ = MapStart();
        if (!levelEmpty_) mapStart_.position = (levelMin_ + levelMax_) * 0.5f;
    }
    startPose_ = {mapStart_.position, mapStart_.pitch, mapStart_.yaw, mapStart_.roll};
    // First: what a user looks for at once.
    notes_.insert(notes_.begin(), std::string("the camera starts at ") + describeMapStart(mapStart_.source));
}

std::string Scene::pathFile() const {
    if (levelFile_.empty()) return runDirectory_ + "/path.pth";
    return runDirectory_ + "/" + std::filesystem::path(levelFile_).filename().string() + ".pth";
}

void Scene::loadCameraPath() {
    const std::string file = pathFile();
    std::string note;
    // Another map's own path, when it has one; else a tour made for it.
    std::error_code code;
    if (!levelFile_.empty() && std::filesystem::symlink_status(file, code).type() == std::filesystem::file_type::not_found) {
        makeTour();
        return;
    }
    if (!cameraPath.load(file.c_str(), &note)) {
        warn_("camera path not loaded: " + note);
        if (!levelFile_.empty()) makeTour();
    } else if (!note.empty()) {
        warn_(note);
    }
}

void Scene::makeTour() {
    const std::string file = std::filesystem::path(pathFile()).filename().string();
    if (levelEmpty_) {
        notes_.push_back("no " + file + " and no walls to make a tour in: free flight");
        return;
    }
    const MapTour tour = makeMapTour(tree_, mapStart_, lights_);
    if (tour.outOfMemory) {
        warn_("the tour made for the map does not fit in memory: free flight");
        return;
    }
    cameraPath.clear();
    for (const TourKey& k : tour.keys) cameraPath.addKey(k.x, k.y, k.z, k.pitch, k.yaw, k.roll);
    std::string note = "no " + file + ": a tour of " + std::to_string(tour.keys.size()) + " keys made, to " +
                       std::to_string(tour.litPlaces) + " lit places";
    // A player start stands on the floor, closer to it than the camera's sphere may come: the
    // tour starts where the sphere fits, and so does the camera when that is near (a start
    // deep in a wall may find room only in another room).
    if (tour.startMoved && !tour.keys.empty()) {
        const Vec3 fits(tour.keys.front().x, tour.keys.front().y, tour.keys.front().z);
        const float moved = distance(fits, startPose_.position);
        if (moved >= 0.5f)
            note += ", from " + std::to_string(int(std::lround(moved))) +
                    " units off the start, where the camera's sphere fits" + (moved <= 2 * CameraRadius ? ", as the camera does" : "");
        if (moved <= 2 * CameraRadius) startPose_.position = fits;
    }
    if (tour.backAndForth) note += ", back and forth along one clear stretch";
    notes_.push_back(note + " (D plays it, S saves it)");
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
