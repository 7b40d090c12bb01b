#include "app/camera_motion.h"

#include <algorithm>
#include <cmath>

#include "platform/virtual_keys.h"

Mat4 viewMatrix(const CameraPose& pose) {
    return Mat4::identity()
        .rotated(pose.roll, Mat4::Axis::Z)
        .rotated(pose.pitch, Mat4::Axis::X)
        .rotated(pose.yaw, Mat4::Axis::Y)
        .scaled(1, 1, -1)
        .translated(-pose.position.x, -pose.position.y, -pose.position.z);
}

CameraAxes CameraAxes::fromView(const Mat4& view) {
    const auto row = [&view](int r) { return Vec3(view.at(r, 0), view.at(r, 1), view.at(r, 2)); };
    return {row(0), row(1), row(2)};
}

namespace {

void followPath(ViewState& view, const CameraPath& path, float frameTime) {
    const PathKey key = path.sample(view.pathTime);
    view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
    // Half a key per second: consecutive keys are two seconds apart at any frame rate. Kept
    // within one loop of the path (the same poses): a float that grew for days would stop
    // moving, freezing the tour.
    view.pathTime = float(std::fmod(double(view.pathTime) + frameTime * 0.000005, double(path.count())));
}

// The keys that move or roll the camera in free flight.
constexpr unsigned FlightKeys[] = {vk::Left, vk::Right, vk::Up, vk::Down, vk::Shift, vk::Control, '1', '2'};

void flyFreely(ViewState& view, const CameraAxes& axes, float moveStep, const Walls& walls) {
    CameraPose& camera = view.camera;
    if (view.keyState[vk::Return]) {
        camera = view.startPose;
        for (const unsigned key : FlightKeys)
            if (view.keyState[key]) view.keysAtRest[key] = 1;
    }
    const auto held = [&view](unsigned key) { return view.keyState[key] && !view.keysAtRest[key]; };
    Vec3 direction;
    if (held(vk::Left)) direction -= axes.right;
    if (held(vk::Right)) direction += axes.right;
    if (held(vk::Up)) direction -= axes.back;
    if (held(vk::Down)) direction += axes.back;
    if (held(vk::Shift)) direction -= axes.up;
    if (held(vk::Control)) direction += axes.up;
    if (held('1')) camera.roll += 1;  // per frame, not per second
    if (held('2')) camera.roll -= 1;

    // Opposite keys cancel to exactly zero, which must not be normalised; the walls still
    // push a camera that stands too near them.
    const bool moving = lengthSquared(direction) != 0;
    if (moving) direction.normalize();
    // One long step (a pause, a debugger, a slow frame) would pass through a wall and be
    // pushed out on its far side: the move goes in the steps of short frames.
    float distance = moving && moveStep > 0 ? std::min(moveStep, MaxFlightPerFrame) : 0;
    do {
        const float length = std::min(distance, MaxFlightStep);
        distance -= length;
        const Vec3 previous = camera.position;
        camera.position += direction * length;
        int corrections = 0;
        while (corrections < MaxWallCorrections && walls.correct(camera.position, previous)) ++corrections;
        // The pushes can fail, between walls that push against each other for instance.
        if (walls.crossed(previous, camera.position)) {
            camera.position = previous;
            return;
        }
    } while (distance > 0);
}

}  // namespace

void moveCamera(ViewState& view, bool demoMode, const CameraPath& path, const CameraAxes& axes,
                const FrameTiming& timing, const Walls& walls) {
    if (demoMode && path.count() > 0)
        followPath(view, path, timing.frameTime);
    else
        flyFreely(view, axes, timing.moveStep(), walls);
}
