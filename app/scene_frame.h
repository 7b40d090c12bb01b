#pragma once
// One frame of the scene, in order: projection and view from the pose the frame starts
// at, the camera move, the light animation, the frame's view (those matrices, their
// frustum and the moved eye), both world passes, sprites, coronas and the overlay, drawn
// into the back buffer. Presenting it is the caller's: the demo swaps buffers, tools read
// the pixels back.

#include <string>

#include "app/camera_motion.h"
#include "app/frame_clock.h"
#include "app/frame_rate.h"
#include "app/settings.h"
#include "app/status_line.h"
#include "base/matrix.h"
#include "render/frame_counters.h"

class Scene;

class SceneFrame {
public:
    explicit SceneFrame(Scene& scene) : scene_(scene) {}

    // Reads the flags of settings (demoMode, showFps, showInfo, showLights, coronas), and
    // its size unless a drawable size was given; moves view's camera and path time.
    // counters, when given, are cleared and then take what the world passes sent.
    void render(const Settings& settings, ViewState& view, const FrameTiming& timing,
                FrameCounters* counters = nullptr);

    // The size in pixels of what the frame draws into, as the window system reports it:
    // the viewport and the projection's aspect ratio follow it. It differs from the size
    // asked for in a full-screen mode of another size, and on high-DPI screens, where a
    // window's drawable has more pixels than the window has units. 0 x 0 (the start): the
    // settings' Width x Height.
    void setDrawableSize(int width, int height);
    // A message shown over the picture for a few seconds (StatusLine).
    void showMessage(const std::string& text) { status_.show(text); }

    // A frame as render would draw it from view, into the back buffer, never presented and
    // leaving the scene as it was (lights, their animation, the corona fades, the counter):
    // a driver that makes its machine code at a state's first draw makes the first frame's
    // now, with the load. The next frame draws over all of it.
    void renderUnshown(const Settings& settings, const ViewState& view);

private:
    Scene& scene_;
    FrameRateCounter frameRate_;
    StatusLine status_;
    int drawableWidth_ = 0, drawableHeight_ = 0;
    int viewportWidth_ = 0, viewportHeight_ = 0;  // as last sent; 0: not yet
};

// The frame's projection: 75 degrees vertical, near 1, far 32000, the aspect ratio given.
Mat4 sceneProjection(double aspect);
