#pragma once
// One frame of the scene, in order: projection and view from the pose the frame starts
// at, the frustum, the camera move, the light animation, both world passes, sprites,
// coronas and the overlay, drawn into the back buffer. Presenting it is the caller's: the
// demo swaps buffers, tools read the pixels back.

#include "app/camera_motion.h"
#include "app/frame_clock.h"
#include "app/frame_rate.h"
#include "app/settings.h"
#include "render/frame_counters.h"

class Scene;

class SceneFrame {
public:
    explicit SceneFrame(Scene& scene) : scene_(scene) {}

    // Reads the size and the flags of settings (demoMode, showFps, showInfo, showLights,
    // coronas); moves view's camera and path time. counters, when given, are cleared and
    // then take what the world passes sent.
    void render(const Settings& settings, ViewState& view, const FrameTiming& timing,
                FrameCounters* counters = nullptr);

private:
    Scene& scene_;
    FrameRateCounter frameRate_;
};

// The frame's projection (75 degrees vertical, near 1, far 32000, the settings' aspect ratio)
// and view for the camera pose, loaded into GL; the camera's axes read back from GL.
CameraAxes setViewMatrices(const Settings& settings, const CameraPose& camera);

// Column-major perspective matrix, as gluPerspective makes it: vertical field of view in
// degrees, aspect ratio width / height, near and far planes.
void perspectiveMatrix(float (&m)[16], double fovY, double aspect, double zNear, double zFar);
