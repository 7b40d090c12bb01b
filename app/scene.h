#pragma once
// Everything a frame draws: the renderer with its textures and program, the lights, the
// level's tree, the camera path, the extension report and the music. Loaded in one go with
// the GL context current, released (music first, renderer last) before the context ends.
//
// All files come from one run directory: demo.ini, testbana2.t3d, path.pth and Raza.mod in
// it, the textures in its sibling folder Textures/ (DIR/../Textures/). Another T3D map may
// take the level's place: an editor's map with its own lights, start and textures (images
// named after them in a folder of the user's), any other file with the demo's lights and
// materials; its camera path is NAME.pth in the run directory, or a tour made for it.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera_motion.h"
#include "app/camera_path.h"
#include "app/lights.h"
#include "app/load_progress.h"
#include "app/music_player.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "platform/gl_window.h"
#include "render/ambient_pass.h"
#include "render/lighting.h"
#include "render/material_textures.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_file.h"
#include "world/light.h"
#include "world/map_lights.h"

struct SceneOptions {
    std::string runDirectory = ".";
    // A T3D map read in place of the run directory's level, as the path is given (not
    // inside the run directory); empty for the run directory's own.
    std::string levelFile;
    // Where an editor's map's texture images are (--textures); empty: none, every texture
    // the demo has no material of drawn as a grid.
    std::string textureDirectory;
    bool playMusic = false;
    // Where GL entry points come from: the driver, or a recording layer in tests.
    GlProcLookup lookup = platform::glProcAddress;
    // The lighting path asked for (Lighting = / --lighting); nullopt for auto.
    LightingRequest lighting;
    // The shadows (Shadows = / --shadows), drawn by the paths that draw them.
    ShadowMode shadows = DefaultShadowMode;
    // When the path asked for cannot run: false takes auto's choice instead (the demo), true
    // makes no scene (the tools, which then fail).
    bool requireRequestedLighting = false;
    // Told once of each file that could not be used and why (a texture, the level, the
    // camera path); the scene is made without it all the same.
    std::function<void(const std::string&)> warn;
    // Called between the load steps and within the long ones as they go; false stops the
    // load (SceneLoad::cancelled).
    std::function<bool(const LoadProgress&)> progress;
};

// Registry indices of the scene's textures, as their registration returned them (-1: the
// file could not be read).
struct SceneTextures {
    int font = -1, sprite = -1, corona = -1;
    // Each demo material's colour and normal maps as their files gave them, by DemoMaterial.
    std::array<SurfaceTextures, DemoMaterialCount> files;
    // The flat normal map standing in for bump maps that could not be read; -1 when every
    // bump map loaded.
    int flatNormalMap = -1;
    // The white texel standing in for colour maps that could not be read; -1 when every one loaded.
    int whiteColourMap = -1;
    // The grid an editor's map's textures found nowhere are drawn with; -1 when there are none.
    int grid = -1;
};

class Scene;

struct SceneLoad {
    std::unique_ptr<Scene> scene;  // null when no lighting path can run, the path asked
                                   // for cannot run (see lighting) or it was cancelled
    std::string report;            // the extension report, as the driver listed them
    std::string missingMessage;    // the box's text when no lighting path can run: what is missing
    LightingChoice lighting;       // the path taken and why; requestRefused when the asked one cannot run
    bool cancelled = false;        // the progress callback stopped it
};

class Scene {
public:
    // The whole load at once (SceneLoader's steps in a row). Needs a current context. A
    // cancelled load releases what it made.
    static SceneLoad load(const SceneOptions& options);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The camera path's file, which S and O use: path.pth in the run directory, or for
    // another map NAME.pth beside it (WheelOfTime.t3d.pth for WheelOfTime.t3d).
    std::string pathFile() const;
    // Where the camera starts: the origin at zero angles; on an editor's map its first
    // PlayerStart with its rotation, else its first light, else the centre of its bounding box;
    // on another map that centre.
    const CameraPose& startPose() const { return startPose_; }
    // The overlay line saying the level could not be read; empty when it was.
    const std::string& levelMessage() const { return levelMessage_; }
    // What the load has to tell about another map, once, for the user to read on standard
    // error and over the picture: where the camera starts, the tour made for it, the lights
    // drawn of more than a frame takes, the textures found nowhere.
    const std::vector<std::string>& notes() const { return notes_; }
    // The ambient light an editor's map's zones give its surfaces; null when none sets one.
    const AmbientPass* ambient() const { return ambient_ ? &*ambient_ : nullptr; }
    // How each light can change: the layout's animation for the demo's own lights, steady
    // for a map's. What shadow maps made at load must cover.
    std::vector<LightMotion> lightMotions() const { return describeLightMotion(lights_, lightAnimation_); }

    Renderer& renderer() { return *renderer_; }
    const BspTree& tree() const { return tree_; }
    std::vector<Light>& lights() { return lights_; }
    LightAnimation& lightAnimation() { return lightAnimation_; }
    const SceneTextures& textures() const { return textures_; }
    // What each material of the level is drawn with (stand-ins where a file could not be read).
    const MaterialTextures& materialTextures() const { return materialTextures_; }
    // The extension report with the lighting path's line last.
    const std::string& infoText() const { return infoText_; }

    // The path the lit world draws with; another one that can run can be taken at any time,
    // since the level keeps only what its materials ask for.
    LightingPath lightingPath() const { return lighting_->path(); }
    Lighting& lighting() { return *lighting_; }
    const Lighting& lighting() const { return *lighting_; }
    // False (nothing changes) for a path the driver cannot do; reason goes to the report.
    bool setLightingPath(LightingPath path, const std::string& reason);
    // The next path that can run (the demo's P); false when no other can.
    bool switchLightingPath(const std::string& reason);
    // The shadows from the next frame on; the report's last line says what is drawn.
    void setShadows(ShadowMode mode);
    ShadowState shadows() const { return lighting_->shadows(); }
    // Replaces the lights, with how each can change by index (describeLightMotion for the
    // demo's, steadyLightMotion for lights nothing animates): the paths that draw shadows
    // make their maps for them now. The load gives the demo's.
    void useLights(std::vector<Light> lights, std::vector<LightMotion> motions);
    const MusicPlayer& music() const { return music_; }

    CameraPath cameraPath;

private:
    friend class SceneLoader;
    explicit Scene(const SceneOptions& options);
    class Steps;
    // The thirteen image files, and the materials' textures (stand-ins for files that could
    // not be read). False when cancelled.
    bool loadTextures(const Steps& steps);
    bool readLevelAndBuildTree(const Steps& steps);
    // An editor's map's lights in place of the layout's, steady.
    void useMapLights(const EditorMap& map);
    // An editor's map's textures as materials of their own, polygons rebound to them. False
    // when cancelled.
    bool useMapTextures(const Steps& steps, LoadedLevel& level, const MaterialTable& readWith);
    int gridTexture();
    int flatNormalMapTexture();
    void takeStart(const LoadedLevel& level);
    void loadCameraPath();
    // For another map without a path of its own (or one that cannot be used): a tour.
    void makeTour();
    void startMusic();
    void stopMusic();

    std::string runDirectory_;
    std::string levelFile_;  // empty: the run directory's level
    std::string textureDirectory_;
    bool playMusic_;
    std::function<void(const std::string&)> warn_;
    // The extension report with the path's line and the shadows' line after it.
    void composeInfoText();

    std::string report_;    // the extension report alone
    std::string lightingLine_;  // the lighting path's line of the report
    std::string infoText_;  // report_, then the lighting path's and the shadows' lines
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Lighting> lighting_;  // after the renderer: goes first
    std::vector<Light> lights_;
    LightAnimation lightAnimation_;
    SceneTextures textures_;
    MaterialTextures materialTextures_;
    BspTree tree_;
    std::optional<AmbientPass> ambient_;  // after the tree, whose polygons it refers to
    std::string levelMessage_;
    // The level's bounding box (empty when it has no polygon).
    Vec3 levelMin_, levelMax_;
    bool levelEmpty_ = true;
    CameraPose startPose_;
    MapStart mapStart_;  // the start as the tour takes it
    std::vector<std::string> notes_;
    MusicPlayer music_;
    MusicPlayer::Handle musicHandle_ = 0;
};

// The load in steps, for a caller that shows frames (its progress, the window's events) in
// between rather than waiting for one long call: extensions and report, the GL 2.0 table,
// renderer, what each lighting path can do here (nothing more is made when none can) and
// lights; the image textures and materials; level and tree; upload; the lighting path's
// choice and set-up (its programs, lookup textures and buffers; none made when every set-up
// fails), camera path and music. Each step needs the context current.
class SceneLoader {
public:
    explicit SceneLoader(SceneOptions options);
    ~SceneLoader();
    SceneLoader(const SceneLoader&) = delete;
    SceneLoader& operator=(const SceneLoader&) = delete;

    // Runs the next step; true once the load is over (and on every later call), its outcome
    // in result().
    bool step();
    SceneLoad& result() { return result_; }

private:
    enum class Stage { Driver, Textures, Level, Upload, Finish, Over };
    bool finish(bool cancelled);

    SceneOptions options_;  // before steps_, which refers to its progress callback
    std::unique_ptr<Scene::Steps> steps_;
    std::unique_ptr<Scene> scene_;
    Stage stage_ = Stage::Driver;
    SceneLoad result_;
};
