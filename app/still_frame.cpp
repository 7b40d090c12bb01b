/*
 * Shows one still picture of the scene in a window. The constructor opens the tool scene, puts the
 * camera at the requested key and saves that view; renderFrame goes back to it and to the loaded
 * lights before each drawing. A null tool_ means that creation failed or the window was closed.
 */
#include "app/still_frame.h"

#include <cstdio>

#include "app/scene.h"
#include "platform/gl_window.h"
#include "platform/virtual_keys.h"

StillFrame::StillFrame(platform::MessageLoop& loop, const DemoOptions& options)
    : loop_(loop), request_(options.still.value_or(StillRequest{})) {
    ToolSceneOptions sceneOptions;
    sceneOptions.runDirectory = options.runDirectory;
    sceneOptions.levelFile = options.levelFile;
    sceneOptions.textureDirectory = options.textureDirectory;
    sceneOptions.width = request_.width;
    sceneOptions.height = request_.height;
    sceneOptions.visible = true;
    sceneOptions.lighting = options.lighting;
    sceneOptions.context = options.context;
    sceneOptions.warn = [](const std::string& problem) { std::fprintf(stderr, "ppldemo: %s\n", problem.c_str()); };
    tool_ = ToolScene::open(sceneOptions, creationError_);
    if (!tool_) return;
    if (!tool_->viewFromKey(request_.key, !options.levelFile.empty())) {
        creationError_ = "no key " + std::to_string(request_.key) + ": the camera path has " +
                         std::to_string(tool_->scene().cameraPath.count()) + " keys";
        // created() tests tool_, so a refused key has to drop the opened scene too.
        tool_.reset();
        return;
    }
    Settings& settings = tool_->settings;
    settings.demoMode = false;  // the camera stays at the key
    settings.showFps = false;
    settings.showInfo = false;
    view_ = tool_->view;
    tool_->window().show();
}

StillFrame::~StillFrame() = default;

void StillFrame::renderFrame() {
    if (!tool_) return;
    // renderStill steps the scene's own lights from time 0, so a second run would start from
    // lights already moved.
    tool_->restartLights();
    tool_->view = view_;  // a frame may have pushed the eye out of a wall
    // At 1 second (100000 units) the lights take 13 steps, 0 to 96000, and the frame adds the last
    // 4000.
    if (tool_->renderStill(request_.seconds * TimeUnitsPerSecond)) tool_->present();
}

void StillFrame::OnKeyDown(unsigned key, unsigned, unsigned) {
    if (key == vk::Escape) platform::MessageLoop::postClose();
}

void StillFrame::OnClose() {
    tool_.reset();  // the scene goes while the context is current
    loop_.quit(0);
}
