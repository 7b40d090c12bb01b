#pragma once
// How the camera moves in one frame: along the recorded path in demo mode, otherwise by
// the held keys with the walls pushing it back. Pure: no GL, no window.

#include <array>
#include <cstdint>
#include <functional>

#include "app/camera_path.h"
#include "app/frame_clock.h"
#include "base/matrix.h"
#include "base/vector_math.h"

// Entry k is 1 while the key with virtual-key code k is held down.
using KeyState = std::array<uint8_t, 256>;

struct CameraPose {
    Vec3 position;
    float pitch = 0, yaw = 0, roll = 0;  // degrees, not wrapped
};

// World to eye space for the pose: roll about z, pitch about x, yaw about y, then z turned
// round, so that at zero angles the camera looks along +z with +x to the right and +y up,
// and the position moved to the origin.
Mat4 viewMatrix(const CameraPose& pose);

// The camera's axes in world coordinates. back points from the screen to the viewer, so
// forward is -back.
struct CameraAxes {
    Vec3 right, up, back;
    // From a view matrix: its first three rows.
    static CameraAxes fromView(const Mat4& view);
};

// What the input handlers change and the frame moves.
struct ViewState {
    CameraPose camera;
    // Where Enter brings the camera back to: the origin, or the middle of another map.
    CameraPose startPose;
    KeyState keyState{};
    // Movement and roll keys that were held when Enter put the camera back: they count as
    // released until they are released and pressed again (OnKeyUp clears them).
    KeyState keysAtRest{};
    float pathTime = 0;  // playback position along the path, in keys
};

// The level's walls as free flight meets them.
struct Walls {
    // One push out of the walls: moves position away from any wall it came closer to than
    // the camera's radius since previous; true when it had to.
    std::function<bool(Vec3& position, const Vec3& previous)> correct;
    // Whether the straight way from one point to another passes through a solid wall.
    std::function<bool(const Vec3& from, const Vec3& to)> crossed;
};

inline constexpr float CameraRadius = 50;
inline constexpr int MaxWallCorrections = 50;
// Free flight moves in steps of at most MaxFlightStep units (a frame's at 50 frames a
// second), each with its own corrections, and at most MaxFlightPerFrame (ten seconds of
// flight) in one frame: a pause of any length flies as the same time in short frames
// would, up to that bound.
inline constexpr float MaxFlightStep = 10;
inline constexpr float MaxFlightPerFrame = 5000;

// Demo mode with at least one key: the camera jumps to the path's pose at pathTime, and
// pathTime advances by half a key per second. Otherwise free flight: the held keys move the
// camera by moveStep (diagonals as fast as straight lines), in steps each followed by up to
// MaxWallCorrections pushes out of the walls; a step whose pushes leave the camera across a
// solid wall is not taken, and the camera stays where it was for the rest of the frame.
// 1 and 2 roll by a degree. Enter puts the camera at rest at the start pose: the movement
// and roll keys held then do nothing until pressed again.
void moveCamera(ViewState& view, bool demoMode, const CameraPath& path, const CameraAxes& axes,
                const FrameTiming& timing, const Walls& walls);
