#include "app/camera_motion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/virtual_keys.h"

namespace {

// The axes at zero angles: the view transform flips z, so the camera looks along +z.
const CameraAxes straightAhead{{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};

// Times are in hundredths of a millisecond: 2000 is 20 ms and 100000 a full second.
FrameTiming frameOf(float frameTime) { return {frameTime, frameTime}; }

bool noPush(Vec3&, const Vec3&) { return false; }
bool noCrossing(const Vec3&, const Vec3&) { return false; }
const Walls noWalls{noPush, noCrossing};
// Walls that push as `correct` does and are never crossed.
Walls pushingWalls(std::function<bool(Vec3&, const Vec3&)> correct) { return {std::move(correct), noCrossing}; }

class CameraMotion : public testing::Test {
protected:
    void hold(const std::vector<unsigned>& keys) {
        for (const unsigned key : keys) view.keyState[key] = 1;
    }
    void fly(float frameTime, const Walls& walls = noWalls) {
        moveCamera(view, false, path, straightAhead, frameOf(frameTime), walls);
    }

    ViewState view;
    CameraPath path;
};

TEST_F(CameraMotion, FirstFrameMovesNothing) {
    hold({vk::Up, vk::Right, vk::Control});
    fly(0);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 0));
}

TEST_F(CameraMotion, TwentyMillisecondsMoveTenUnits) {
    hold({vk::Up});
    fly(2000);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 10));
}

// One row of the table: the keys held together and the direction they should add up to.
struct KeyMove {
    std::vector<unsigned> keys;
    Vec3 direction;  // unit direction of the move, or zero
};

class HeldKeys : public CameraMotion, public testing::WithParamInterface<KeyMove> {};

TEST_P(HeldKeys, MoveAtOneSpeedInTheirDirection) {
    hold(GetParam().keys);
    fly(20000);  // 100 units
    // At 10 units per 2000 ticks, 20000 ticks cover 100 units. Up with Right gives about 70.71 on
    // each axis, still 100 in length.
    const Vec3 expected = GetParam().direction * 100;
    EXPECT_NEAR(view.camera.position.x, expected.x, 1e-4);
    EXPECT_NEAR(view.camera.position.y, expected.y, 1e-4);
    EXPECT_NEAR(view.camera.position.z, expected.z, 1e-4);
}

const float diagonal = 0.70710678f;

INSTANTIATE_TEST_SUITE_P(
    Cases, HeldKeys,
    testing::Values(KeyMove{{vk::Up}, {0, 0, 1}}, KeyMove{{vk::Down}, {0, 0, -1}},
                    KeyMove{{vk::Right}, {1, 0, 0}}, KeyMove{{vk::Left}, {-1, 0, 0}},
                    KeyMove{{vk::Control}, {0, 1, 0}}, KeyMove{{vk::Shift}, {0, -1, 0}},
                    // Opposite keys cancel; diagonals are as fast as straight moves.
                    KeyMove{{vk::Up, vk::Down}, {0, 0, 0}}, KeyMove{{vk::Left, vk::Right}, {0, 0, 0}},
                    KeyMove{{vk::Up, vk::Right}, {diagonal, 0, diagonal}},
                    KeyMove{{vk::Up, vk::Down, vk::Shift}, {0, -1, 0}}));

// Roll counts calls, not time: frames of 0 and 100000 add one degree each, then '2' takes one
// back.
TEST_F(CameraMotion, RollKeysTurnByADegreePerFrameWhateverItsLength) {
    hold({'1'});
    fly(0);
    fly(100000);
    EXPECT_EQ(view.camera.roll, 2.0f);
    // Without this release '1' would still count as held beside '2' in the next frame.
    view.keyState['1'] = 0;
    hold({'2'});
    fly(1);
    EXPECT_EQ(view.camera.roll, 1.0f);
}

TEST_F(CameraMotion, EnterPutsTheCameraAtRestAtTheStartPose) {
    view.camera = {{300, 40, -20}, 10, 20, 30};
    hold({vk::Return, vk::Up, vk::Right, vk::Control, '1'});
    fly(2000);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 0));
    EXPECT_EQ(view.camera.pitch, 0.0f);
    EXPECT_EQ(view.camera.yaw, 0.0f);
    EXPECT_EQ(view.camera.roll, 0.0f);
    // Enter released, the keys still held: a second later the camera has not moved or rolled.
    view.keyState[vk::Return] = 0;
    fly(100000);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 0));
    EXPECT_EQ(view.camera.roll, 0.0f);
    // Released and pressed again (OnKeyUp clears the rest), a key moves the camera as before.
    view.keysAtRest[vk::Up] = 0;
    view.keysAtRest['1'] = 0;
    fly(2000);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 10));
    EXPECT_EQ(view.camera.roll, 1.0f);
}

TEST_F(CameraMotion, AKeyPressedAfterEnterMoves) {
    hold({vk::Return});
    fly(2000);
    view.keyState[vk::Return] = 0;
    hold({vk::Up});
    fly(2000);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 10));
}

TEST_F(CameraMotion, EnterGoesBackToTheViewsStartPose) {
    // Another map starts the camera at its middle; Enter returns there, not to the origin.
    view.startPose = {{500, 60, -700}, 0, 0, 0};
    view.camera = {{300, 40, -20}, 10, 20, 30};
    hold({vk::Return});
    fly(2000);
    EXPECT_EQ(view.camera.position, Vec3(500, 60, -700));
    EXPECT_EQ(view.camera.yaw, 0.0f);
}

TEST_F(CameraMotion, WallsPushUntilFreeAtMostFiftyTimes) {
    hold({vk::Up});
    int calls = 0;
    Vec3 seenPrevious(-1, -1, -1);
    // A wall that pushes back one unit per call, three times.
    fly(2000, pushingWalls([&](Vec3& position, const Vec3& previous) {
        seenPrevious = previous;
        if (++calls > 3) return false;
        position.z -= 1;
        return true;
    }));
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(seenPrevious, Vec3(0, 0, 0));
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 7));

    calls = 0;
    fly(2000, pushingWalls([&](Vec3&, const Vec3&) { return ++calls > 0; }));  // never free
    EXPECT_EQ(calls, MaxWallCorrections);
}

TEST_F(CameraMotion, ALongFrameFliesInShortStepsEachPushedOnItsOwn) {
    hold({vk::Up});
    std::vector<Vec3> starts;
    // A wall at z = 100 (facing -z) that the camera's centre may not pass.
    fly(60000, pushingWalls([&](Vec3& position, const Vec3& previous) {  // 300 units
        starts.push_back(previous);
        if (position.z <= 100 - CameraRadius) return false;
        position.z = 100 - CameraRadius;
        return true;
    }));
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 100 - CameraRadius));
    ASSERT_GE(starts.size(), 30u);
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_LE(std::sqrt(lengthSquared(starts[i] - starts[i - 1])), MaxFlightStep) << i;
}

TEST_F(CameraMotion, AStepThePushesLeaveAcrossAWallIsNotTaken) {
    hold({vk::Up});
    // The pushes of the third step fail: the camera stays where that step began, and flies no
    // further in this frame.
    int steps = 0;
    const Walls walls{noPush, [&](const Vec3&, const Vec3&) { return ++steps == 3; }};
    fly(20000, walls);  // 100 units
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 2 * MaxFlightStep));
    // The next frame tries again.
    fly(2000, walls);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 3 * MaxFlightStep));
}

TEST_F(CameraMotion, AFrameOfAnHourFliesTenSecondsAtMost) {
    hold({vk::Up});
    int calls = 0;
    fly(3600 * 100000.0f, pushingWalls([&](Vec3&, const Vec3&) { return ++calls < 0; }));
    EXPECT_EQ(view.camera.position, Vec3(0, 0, MaxFlightPerFrame));
    EXPECT_EQ(calls, int(MaxFlightPerFrame / MaxFlightStep));
    fly(INFINITY);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 2 * MaxFlightPerFrame));
    fly(NAN);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 2 * MaxFlightPerFrame));
}

TEST_F(CameraMotion, WallsStillPushACameraThatStandsStill) {
    int calls = 0;
    fly(2000, pushingWalls([&](Vec3&, const Vec3&) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

TEST_F(CameraMotion, DemoModeFollowsThePathAndIgnoresTheMovementKeys) {
    path.addKey(0, 0, 0, 0, 0, 0);
    path.addKey(100, 50, 0, 10, 20, 0);
    hold({vk::Up, vk::Right, vk::Shift, vk::Control, '1', '2', vk::Return});
    bool collided = false;
    const Walls walls{[&](Vec3&, const Vec3&) { return collided = true; },
                      [&](const Vec3&, const Vec3&) { return collided = true; }};
    // A second of frames advances half a key; the camera is the sampled pose.
    moveCamera(view, true, path, straightAhead, frameOf(100000), walls);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(view.pathTime, 0.5f);
    moveCamera(view, true, path, straightAhead, frameOf(100000), walls);
    const PathKey halfway = path.sample(0.5f);
    EXPECT_EQ(view.camera.position, Vec3(halfway.x, halfway.y, halfway.z));
    EXPECT_EQ(view.camera.pitch, halfway.pitch);
    EXPECT_EQ(view.camera.yaw, halfway.yaw);
    EXPECT_EQ(view.camera.roll, 0.0f);
    EXPECT_FLOAT_EQ(view.pathTime, 1.0f);
    EXPECT_FALSE(collided) << "the path is played without collision";
}

// At 1e6 a sixtieth of a second adds only 1/120 key, which rounds away against steps of 1/16, so
// the camera would freeze. Wrapping by the three-key loop brings 1e6 to 1, where such small steps
// still count.
TEST_F(CameraMotion, PlaybackGoesOnAfterDaysOfDemoMode) {
    path.addKey(0, 0, 0, 0, 0, 0);
    path.addKey(100, 0, 0, 0, 0, 0);
    path.addKey(0, 100, 0, 0, 0, 0);
    // Three weeks at half a key per second; a float position this large has steps of 1/16 key.
    view.pathTime = 1e6f;
    const FrameTiming sixtieth = frameOf(100000.0f / 60);
    moveCamera(view, true, path, straightAhead, sixtieth, noWalls);
    EXPECT_LT(view.pathTime, 3.0f) << "kept within the loop";
    const Vec3 before = view.camera.position;
    for (int frame = 0; frame < 3; ++frame) moveCamera(view, true, path, straightAhead, sixtieth, noWalls);
    EXPECT_NE(view.camera.position, before) << "the camera still moves";
}

// With no keys to sample, the demo flag is overridden: movement keys work and the path time stays
// put.
TEST_F(CameraMotion, DemoModeWithAnEmptyPathFliesFreely) {
    hold({vk::Up});
    moveCamera(view, true, path, straightAhead, frameOf(2000), noWalls);
    EXPECT_EQ(view.camera.position, Vec3(0, 0, 10));
    EXPECT_EQ(view.pathTime, 0.0f);
}

TEST(CameraAxes, AreTheViewMatrixRows) {
    // Column-major: element (row r, column c) at m[4c + r].
    const float m[16] = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 1};
    const CameraAxes axes = CameraAxes::fromView(Mat4::fromColumns(m));
    EXPECT_EQ(axes.right, Vec3(1, 4, 7));
    EXPECT_EQ(axes.up, Vec3(2, 5, 8));
    EXPECT_EQ(axes.back, Vec3(3, 6, 9));
}

// The pose's view turns the world into the camera's frame: at zero angles the camera looks
// along +z; yaw turns it about the vertical, pitch up and down, roll about the line of sight.
TEST(CameraView, PlacesTheWorldInFrontOfTheCamera) {
    const auto eyeSpace = [](const CameraPose& pose, const Vec3& world) {
        const Vec4 p = viewMatrix(pose).transformPoint(world);
        return Vec3(p.x, p.y, p.z);
    };
    const auto near = [](const Vec3& a, const Vec3& b) { return distance(a, b) < 1e-3f; };
    // Ahead is -z in eye space.
    EXPECT_TRUE(near(eyeSpace({}, {0, 0, 10}), {0, 0, -10}));
    EXPECT_TRUE(near(eyeSpace({}, {10, 0, 0}), {10, 0, 0})) << "+x to the right";
    EXPECT_TRUE(near(eyeSpace({{5, 6, 7}, 0, 0, 0}, {5, 6, 17}), {0, 0, -10})) << "from the camera's position";
    // The axes are the view's rows: right, up and back in world space.
    const CameraAxes axes = CameraAxes::fromView(viewMatrix({}));
    EXPECT_EQ(axes.right, Vec3(1, 0, 0));
    EXPECT_EQ(axes.up, Vec3(0, 1, 0));
    EXPECT_EQ(axes.back, Vec3(0, 0, -1));
    // Each angle alone, a quarter turn.
    EXPECT_TRUE(near(eyeSpace({{}, 0, 90, 0}, {10, 0, 0}), {0, 0, -10})) << "yaw 90 looks along +x";
    EXPECT_TRUE(near(eyeSpace({{}, 90, 0, 0}, {0, -10, 0}), {0, 0, -10})) << "pitch 90 looks down";
    EXPECT_TRUE(near(eyeSpace({{}, 0, 0, 90}, {10, 0, 0}), {0, 10, 0})) << "roll 90 turns right to up";
}

}  // namespace
