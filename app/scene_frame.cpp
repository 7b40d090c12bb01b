#include "app/scene_frame.h"

#include <cmath>

#include "app/brightness.h"
#include "app/light_sprites.h"
#include "app/overlay.h"
#include "app/scene.h"
#include "gfx/gl/gl_core.h"
#include "render/lit_world.h"
#include "render/view_frustum.h"

namespace {

constexpr double FieldOfView = 75;  // degrees, vertical
constexpr double NearPlane = 1, FarPlane = 32000;

}  // namespace

CameraAxes setViewMatrices(double aspect, const CameraPose& camera) {
    float projection[16];
    perspectiveMatrix(projection, FieldOfView, aspect, NearPlane, FarPlane);
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadMatrixf(projection);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glRotatef(camera.roll, 0, 0, 1);
    gl.glRotatef(camera.pitch, 1, 0, 0);
    gl.glRotatef(camera.yaw, 0, 1, 0);
    // At zero angles the camera looks along +z with +x to the right and +y up.
    gl.glScalef(1, 1, -1);
    gl.glTranslatef(-camera.position.x, -camera.position.y, -camera.position.z);
    float modelview[16] = {};  // a recording GL answers nothing
    gl.glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    return CameraAxes::fromModelview(modelview);
}

void perspectiveMatrix(float (&m)[16], double fovY, double aspect, double zNear, double zFar) {
    const double radians = fovY * 0.5 * M_PI / 180;
    const double cotangent = std::cos(radians) / std::sin(radians);
    const double depth = zFar - zNear;
    for (float& value : m) value = 0;
    m[0] = float(cotangent / aspect);
    m[5] = float(cotangent);
    m[10] = float(-(zFar + zNear) / depth);
    m[11] = -1;
    m[14] = float(-2 * zNear * zFar / depth);
}

void SceneFrame::setDrawableSize(int width, int height) {
    drawableWidth_ = width;
    drawableHeight_ = height;
}

void SceneFrame::render(const Settings& settings, ViewState& view, const FrameTiming& timing,
                        FrameCounters* counters) {
    Scene& scene = scene_;
    Renderer& renderer = scene.renderer();
    const BspTree& tree = scene.tree();
    if (counters) counters->clear();

    const bool drawableKnown = drawableWidth_ > 0 && drawableHeight_ > 0;
    const int width = drawableKnown ? drawableWidth_ : settings.width;
    const int height = drawableKnown ? drawableHeight_ : settings.height;
    // GL sets the viewport to the window's size once, when the context is first made
    // current: after a mode change or on a high-DPI drawable that is the wrong size.
    if (width != viewportWidth_ || height != viewportHeight_) {
        gl.glViewport(0, 0, width, height);
        viewportWidth_ = width;
        viewportHeight_ = height;
    }

    // The picture shows the camera where the frame began; the moved position is the eye.
    const CameraAxes axes = setViewMatrices(double(width) / double(height), view.camera);
    updateViewFrustum();
    const Walls walls{[&tree](Vec3& position, const Vec3& previous) {
                          return tree.collide(position, previous, CameraRadius);
                      },
                      [&tree](const Vec3& from, const Vec3& to) {
                          Vec3 hitPoint;
                          int hitPolygon = -1;
                          return tree.segmentBlocked(from, to, hitPoint, hitPolygon);
                      }};
    moveCamera(view, settings.demoMode, scene.cameraPath, axes, timing, walls);
    animateLights(scene.lights(), timing.sceneTime, scene.lightAnimation());
    const Vec3 eye = view.camera.position;

    // Colour too: an empty level or any pixel the level leaves uncovered would otherwise
    // keep old frames.
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    renderer.applyDepthFunction(GL_LEQUAL);
    for (const int pass : {0, 1})
        drawLitWorld(tree, pass, eye, viewFrustum, renderer, scene.lights(), scene.lightPasses(), counters);

    // The sprites are depth-tested as the world: the world passes leave the test on, with
    // the same function.
    drawLightSprites(renderer, scene.textures().sprite, scene.lights(), settings.showLights, axes);
    gl.glDisable(GL_DEPTH_TEST);
    if (settings.coronas) {
        drawCoronas(renderer, scene.textures().corona, scene.lights(), eye, timing.sceneTime, axes,
                    [&tree](const Vec3& from, const Vec3& to) {
                        Vec3 hitPoint;
                        int hitPolygon = -1;
                        return tree.segmentBlocked(from, to, hitPoint, hitPolygon);
                    });
    }
    // The picture as a whole, before the texts that go over it.
    applyBrightness(renderer, settings.brightness);

    OverlayTexts texts;
    if (settings.showFps) {
        frameRate_.add(timing.frameTime);
        // The path beside the rate, so that a viewer switching paths (P) sees which one draws.
        texts.frameRate = frameRate_.text();
        if (!texts.frameRate.empty()) texts.frameRate += std::string(" ") + lightingPathName(scene.lightingPath());
    }
    if (settings.showInfo) texts.report = scene.infoText();
    texts.levelMessage = scene.levelMessage();
    texts.status = status_.text(timing.sceneTime);
    drawOverlay(renderer, scene.textures().font, texts);
}
