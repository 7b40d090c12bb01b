#include "app/camera_motion.h"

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

void flyFreely(ViewState& view, const CameraAxes& axes, float moveStep, const WallCorrection& correct) {
    const KeyState& held = view.keyState;
    CameraPose& camera = view.camera;
    Vec3 direction;
    if (held[vk::Left]) direction -= axes.right;
    if (held[vk::Right]) direction += axes.right;
    if (held[vk::Up]) direction -= axes.back;
    if (held[vk::Down]) direction += axes.back;
    if (held[vk::Shift]) direction -= axes.up;
    if (held[vk::Control]) direction += axes.up;
    if (held['1']) camera.roll += 1;  // per frame, not per second
    if (held['2']) camera.roll -= 1;
    // Enter resets the pose but not the direction: a held movement key still moves.
    if (held[vk::Return]) camera = view.startPose;

    // Opposite keys cancel to exactly zero, which must not be normalised.
    if (lengthSquared(direction) != 0) direction.normalize();
    const Vec3 previous = camera.position;
    camera.position += direction * moveStep;
    int corrections = 0;
    while (corrections < MaxWallCorrections && correct(camera.position, previous)) ++corrections;
}

}  // namespace

void moveCamera(ViewState& view, bool demoMode, const CameraPath& path, const CameraAxes& axes,
                const FrameTiming& timing, const WallCorrection& correct) {
    if (demoMode && path.count() > 0)
        followPath(view, path, timing.frameTime);
    else
        flyFreely(view, axes, timing.moveStep(), correct);
}
