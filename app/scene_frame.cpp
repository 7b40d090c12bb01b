#include "app/scene_frame.h"

#include <cmath>

#include "app/brightness.h"
#include "app/light_sprites.h"
#include "app/overlay.h"
#include "app/scene.h"
#include "gfx/gl/gl_core.h"
#include "render/ambient_pass.h"
#include "render/view.h"

namespace {

constexpr double FieldOfView = 75;  // degrees, vertical
constexpr double NearPlane = 1, FarPlane = 32000;

}  // namespace

Mat4 sceneProjection(double aspect) { return Mat4::perspective(FieldOfView, aspect, NearPlane, FarPlane); }

void SceneFrame::renderUnshown(const Settings& settings, const ViewState& view) {
    const std::vector<Light> lights = scene_.lights();
    const LightAnimation animation = scene_.lightAnimation();
    SceneFrame unshown(scene_);
    unshown.setDrawableSize(drawableWidth_, drawableHeight_);
    ViewState still = view;
    unshown.render(settings, still, {});
    // Drawn now rather than with the first frame shown: a driver may hold draws until a flush.
    gl.glFinish();
    scene_.lights() = lights;
    scene_.lightAnimation() = animation;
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
    const Mat4 projection = sceneProjection(double(width) / double(height));
    const Mat4 camera = viewMatrix(view.camera);
    const Walls walls{[&tree](Vec3& position, const Vec3& previous) {
                          return tree.collide(position, previous, CameraRadius);
                      },
                      [&tree](const Vec3& from, const Vec3& to) {
                          Vec3 hitPoint;
                          int hitPolygon = -1;
                          return tree.segmentBlocked(from, to, hitPoint, hitPolygon);
                      }};
    moveCamera(view, settings.demoMode, scene.cameraPath, CameraAxes::fromView(camera), timing, walls);
    animateLights(scene.lights(), timing.sceneTime, scene.lightAnimation());
    const View frameView(projection, camera, view.camera.position);

    // Colour too: an empty level or any pixel the level leaves uncovered would otherwise
    // keep old frames.
    gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    gl.glEnable(GL_DEPTH_TEST);
    renderer.applyDepthFunction(GL_LEQUAL);
    for (const int pass : {0, 1}) {
        scene.lighting().drawPass(pass, frameView, scene.lights(), counters);
        // A map's zones' ambient light on the opaque surfaces, before the translucent ones.
        if (pass == 0 && scene.ambient()) {
            renderer.applyDepthMask(false);
            for (const QuadBatch& batch : scene.ambient()->batches(frameView, scene.materialTextures())) {
                scene.lighting().drawQuads(batch);
                if (counters) ++counters->drawCalls;
            }
            renderer.applyDepthMask(true);
        }
    }

    // The sprites are depth-tested as the world: the world passes leave the test on, with
    // the same function.
    Lighting& lighting = scene.lighting();
    lighting.drawQuads(lightSpriteQuads(scene.textures().sprite, scene.lights(), settings.showLights, frameView));
    gl.glDisable(GL_DEPTH_TEST);
    if (settings.coronas) {
        lighting.drawQuads(coronaQuads(scene.textures().corona, scene.lights(), frameView, timing.sceneTime,
                                       [&tree](const Vec3& from, const Vec3& to) { return tree.sightBlocked(from, to); }));
    }
    // The picture as a whole, before the texts that go over it.
    for (const QuadBatch& pass : brightnessQuads(settings.brightness)) lighting.drawQuads(pass);

    OverlayTexts texts;
    if (settings.showFps) {
        frameRate_.add(timing.frameTime);
        // The path beside the rate, so that a viewer switching paths (P) sees which one draws.
        texts.frameRate = frameRate_.text();
        if (!texts.frameRate.empty()) {
            texts.frameRate += std::string(" ") + lightingPathName(scene.lightingPath());
            // And the shadows, on the path that draws them (H).
            const ShadowMode shadows = scene.shadows().drawn;
            if (shadows != ShadowMode::Off) texts.frameRate += std::string(" ") + shadowModeName(shadows) + " shadows";
        }
    }
    if (settings.showInfo) texts.report = scene.infoText();
    texts.levelMessage = scene.levelMessage();
    texts.status = status_.text(timing.sceneTime);
    for (const QuadBatch& text : overlayQuads(scene.textures().font, texts)) lighting.drawQuads(text);
}
