#include "app/tool_scene.h"

#include <string>
#include <vector>

#include "app/lights.h"
#include "app/overlay.h"
#include "app/scene.h"
#include "app/scene_frame.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/renderer.h"
#include "platform/gl_window.h"
#include "platform/quit_signals.h"
#include "base/text_tokenizer.h"

namespace {

// A still camera's light animation: the steps at 0, ToolFrameTime, 2 ToolFrameTime, ... from
// nextStep on, before sceneTime. False when a quit signal stopped it.
bool animateStill(std::vector<Light>& lights, LightAnimation& animation, double& nextStep, double& latestStep,
                  double sceneTime) {
    // A day of scene time is a million steps, about a second.
    for (; nextStep < sceneTime; nextStep += ToolFrameTime) {
        if (platform::quitSignal()) return false;
        animateLights(lights, nextStep, animation);
        latestStep = nextStep;
    }
    return true;
}

}  // namespace

std::unique_ptr<ToolScene> ToolScene::open(const ToolSceneOptions& options, std::string& error) {
    std::unique_ptr<ToolScene> tool(new ToolScene);
    Settings& settings = tool->settings;
    {
        TextTokenizer tokenizer;
        tokenizer.load((options.runDirectory + "/demo.ini").c_str(), MaxSettingsFileBytes);
        std::vector<std::string> warnings;
        settings = readSettings(tokenizer, &warnings);
        if (options.warn)
            for (const std::string& warning : warnings) options.warn("demo.ini: " + warning);
        if (options.lighting) settings.lighting = *options.lighting;
        if (options.shadows) settings.shadows = options.shadows;
        if (options.context) settings.context = *options.context;
    }
    if (options.width > 0 && options.height > 0) {
        settings.width = options.width;
        settings.height = options.height;
    }
    settings.fullscreen = false;
    settings.playMusic = false;

    platform::WindowConfig config;
    config.title = options.title;
    config.width = settings.width;
    config.height = settings.height;
    config.colorBits = settings.bitsPerPixel;
    config.depthBits = settings.bitsPerPixel == 32 ? 24 : 16;
    config.hidden = !options.visible;
    config.needsDisplay = options.visible;
    config.contexts = platform::contextRequestsFor(settings.context);
    tool->window_ = options.visible ? platform::GlWindow::create(config, error)
                                    : platform::GlWindow::createHiddenAnywhere(config, error);
    if (!tool->window_) return nullptr;
    // A picture of another size than the one asked for is no answer: a window the system
    // made smaller would give a cropped picture.
    if (tool->window_->drawableWidth() != settings.width || tool->window_->drawableHeight() != settings.height) {
        error = "the window came out " + std::to_string(tool->window_->drawableWidth()) + " x " +
                std::to_string(tool->window_->drawableHeight()) + " pixels, not the size asked for";
        return nullptr;
    }
    if (!loadGlCore(platform::glProcAddress)) {
        error = "the OpenGL driver lacks functions of its context's kind (" + describeGlContext(glDialect) + ")";
        return nullptr;
    }

    SceneOptions sceneOptions;
    sceneOptions.runDirectory = options.runDirectory;
    sceneOptions.levelFile = options.levelFile;
    sceneOptions.textureDirectory = options.textureDirectory;
    sceneOptions.lighting = settings.lighting;
    sceneOptions.shadows = shadowModeOf(settings.shadows);
    // Asked for on the command line, the path must run; asked for in demo.ini, auto stands in.
    sceneOptions.requireRequestedLighting = options.lighting.has_value();
    sceneOptions.warn = options.warn;
    sceneOptions.progress = [](const LoadProgress&) { return platform::quitSignal() == 0; };
    SceneLoad load = Scene::load(sceneOptions);
    if (load.cancelled) {
        error = std::string("stopped by ") + platform::quitSignalName(platform::quitSignal()) + " while loading";
        return nullptr;
    }
    if (!load.scene) {
        error = load.lighting.requestRefused ? load.lighting.refusal : load.missingMessage;
        return nullptr;
    }
    if (options.warn) {
        for (const std::string& note : load.scene->notes()) options.warn(note);
        if (load.lighting.requestRefused) options.warn("demo.ini: " + load.lighting.refusal + "; taking auto's choice");
        options.warn(std::string("lighting path ") + lightingPathName(load.lighting.path) + " (" +
                     load.lighting.reason + "), " + describeGlContext(glDialect));
        options.warn("shadows " + describeShadows(load.scene->shadows()));
    }
    tool->scene_ = std::move(load.scene);
    tool->frame_ = std::make_unique<SceneFrame>(*tool->scene_);
    tool->startLights_ = tool->scene_->lights();
    tool->startAnimation_ = tool->scene_->lightAnimation();
    tool->stillLights_ = tool->startLights_;
    tool->stillAnimation_ = tool->startAnimation_;
    tool->view.camera = tool->view.startPose = tool->scene_->startPose();
    tool->frame_->renderUnshown(tool->settings, tool->view);
    return tool;
}

// frame_ holds a reference to the scene and so goes first. window_ is destroyed after this body
// has run, so the scene is gone before it.
ToolScene::~ToolScene() {
    frame_.reset();
    scene_.reset();
}

bool ToolScene::viewFromKey(long key, bool otherMap) {
    const CameraPath& path = scene_->cameraPath;
    if (key >= path.count()) return false;
    if (path.count() > 0 && (key >= 0 || !otherMap)) {
        const PathKey& k = path.key(int(key < 0 ? 0 : key));
        view.camera = {{k.x, k.y, k.z}, k.pitch, k.yaw, k.roll};
    }
    return true;
}

void ToolScene::render(const FrameTiming& timing, FrameCounters* counters) {
    frame_->render(settings, view, timing, counters);
}

bool ToolScene::renderStill(double sceneTime) {
    // The frame at sceneTime is drawn after the steps before it, its own step shorter when
    // sceneTime is not a whole number of steps.
    double nextStep = 0, latestStep = 0;
    if (!animateStill(scene_->lights(), scene_->lightAnimation(), nextStep, latestStep, sceneTime)) return false;
    frame_->render(settings, view, {float(sceneTime - latestStep), sceneTime});
    return true;
}

bool ToolScene::renderNextStill(double sceneTime) {
    // A step taken at or after sceneTime is one a still of its own would not have taken.
    if (nextStillStep_ > 0 && latestStillStep_ >= sceneTime) {
        stillLights_ = startLights_;
        stillAnimation_ = startAnimation_;
        nextStillStep_ = latestStillStep_ = 0;
    }
    if (!animateStill(stillLights_, stillAnimation_, nextStillStep_, latestStillStep_, sceneTime)) return false;
    scene_->lights() = stillLights_;
    scene_->lightAnimation() = stillAnimation_;
    frame_->render(settings, view, {float(sceneTime - latestStillStep_), sceneTime});
    return true;
}

// Writes into the scene's own lights, so the renderer and frame stay as they are. view is not
// touched: the caller sets the next pose.
void ToolScene::restartLights() {
    scene_->lights() = startLights_;
    scene_->lightAnimation() = startAnimation_;
}

void ToolScene::drawLabel(const std::string& text) {
    // The overlay's font, large enough to read on a small picture.
    scene_->lighting().drawQuads(overlayTextQuads(scene_->textures().font, text, 0.02f, 0.02f, 0.06f, 0.08f));
}

void ToolScene::present() { window_->swapBuffers(); }

// open refuses a drawable of another size, so the settings' size covers the whole picture as long
// as nobody changes width or height in the public settings afterwards.
RgbPicture ToolScene::readBackBuffer() const { return readColourBuffer(GL_BACK, settings.width, settings.height); }
