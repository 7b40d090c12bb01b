#pragma once
// The demo's scene in a window of a tool's own (ppltool capture and timedemo): the same scene
// and frame code as ppldemo, with a fixed clock in place of the time-stamp counter.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/camera_motion.h"
#include "app/frame_clock.h"
#include "app/lights.h"
#include "app/screenshot.h"
#include "app/settings.h"
#include "platform/gl_context_request.h"
#include "render/frame_counters.h"

namespace platform {
class GlWindow;
}
class Scene;
class SceneFrame;

// Scene time per frame of the tools' fixed clock: 80 ms, 12.5 frames a second of scene time.
// The tour plays half a key per second, so a frame moves 0.04 keys along it.
inline constexpr float ToolFrameTime = 8000;

struct ToolSceneOptions {
    std::string runDirectory;
    std::string levelFile;      // empty: the run directory's level
    std::string textureDirectory;  // an editor's map's texture images; empty: none
    int width = 0, height = 0;  // 0: the size demo.ini gives
    bool visible = false;       // hidden windows need no display (SDL's offscreen driver)
    std::string title = "OpenGL";
    // --lighting, which beats demo.ini's Lighting; unset: demo.ini's. A path the driver
    // cannot do fails the open.
    std::optional<LightingRequest> lighting;
    // --shadows, which beats demo.ini's Shadows.
    ShadowRequest shadows;
    // --context, which beats demo.ini's Context; unset: demo.ini's.
    std::optional<platform::ContextKind> context;
    // Told of each setting brought within bounds, each file the scene could not use, what the
    // load has to tell about another map (Scene::notes), the lighting path taken and the
    // shadows it draws.
    std::function<void(const std::string&)> warn;
};

// The tools stop at their next step once a quit signal (platform/quit_signals.h) has come:
// the load, renderStill's animation, and the loops of the tools, which write no file then.

class ToolScene {
public:
    // Reads demo.ini, opens the window and loads the scene without music. Null on failure,
    // with error saying why (no window or context, no lighting path that can run, a lighting
    // path asked for that the driver cannot do, a quit signal during the load).
    static std::unique_ptr<ToolScene> open(const ToolSceneOptions& options, std::string& error);
    ~ToolScene();  // the scene goes while the context is current
    ToolScene(const ToolScene&) = delete;
    ToolScene& operator=(const ToolScene&) = delete;

    Settings settings;  // demo.ini's, at the window's size, never full screen, no music
    ViewState view;     // starts at the scene's start pose
    Scene& scene() { return *scene_; }
    platform::GlWindow& window() { return *window_; }

    // The camera at key `key` of the camera path; a key below 0 is key 0 when the run
    // directory's own level is shown and the path has keys, and otherwise leaves the camera at
    // the start. False, with the camera as it was, when the path has no such key.
    bool viewFromKey(long key, bool otherMap);
    // One frame into the back buffer, as the demo draws it.
    void render(const FrameTiming& timing, FrameCounters* counters = nullptr);
    // The frame of a camera that stood still where view has it since scene time 0: the light
    // animation (whose flicker moves on once a frame) runs at ToolFrameTime steps from 0,
    // then the frame is drawn at sceneTime. Coronas are as seen from there since the start.
    // False, with nothing drawn, when a quit signal stopped the animation.
    bool renderStill(double sceneTime);
    // The lights and their animation back as the scene loaded them, so that renderStill of
    // another pose gives the picture a tool of its own would.
    void restartLights();
    // The picture restartLights and renderStill would give, for a run of stills at times that
    // grow (a sheet of the tour): the animation goes on from the previous call's time instead
    // of from 0, so the run costs the steps to its last time once. It draws from the lights
    // as loaded, whatever scene().lights() holds; a time before the previous call's starts
    // from them again. False, with nothing drawn, when a quit signal stopped the animation.
    bool renderNextStill(double sceneTime);
    // Text over the back buffer, in the top-left corner.
    void drawLabel(const std::string& text);
    void present();
    RgbPicture readBackBuffer() const;

private:
    ToolScene() = default;
    std::unique_ptr<platform::GlWindow> window_;
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<SceneFrame> frame_;
    std::vector<Light> startLights_;
    LightAnimation startAnimation_;

    // renderNextStill's animation as it stood before its latest frame was drawn (a frame
    // changes the lights' corona times and takes an animation step of its own).
    std::vector<Light> stillLights_;
    LightAnimation stillAnimation_;
    double nextStillStep_ = 0;    // the first step at 0, ToolFrameTime, ... not yet taken
    double latestStillStep_ = 0;  // the latest one taken, 0 before any
};
