// When a long load shows its progress, and the bar it draws, through the recording GL.

#include "app/load_progress.h"

#include <gtest/gtest.h>

#include "tests/support/recording_gl.h"

namespace {

struct Call {
    const char* step;
    double done;
    double seconds;
    bool events, line, bar;
};

// One load's progress calls in order, and what each must show.
TEST(LoadProgressPacing, QuietForASecondThenALinePerStepOrSecondAndTheBarAsItMoves) {
    const Call calls[] = {
        {"textures", 0.1, 0.2, false, false, false},  // most loads end within the first second
        {"textures", 0.2, 0.99, false, false, false},
        {"textures", 0.25, 1.0, true, true, true},    // then the step under way, at once
        {"textures", 0.26, 1.05, true, false, false},  // the bar at most ten times a second
        {"textures", 0.27, 1.1, true, false, true},
        {"textures", 0.28, 1.9, true, false, true},
        {"textures", 0.29, 2.0, true, true, true},     // a line a second within a long step
        {"level", 0.33, 2.01, true, true, true},       // and one for every new step
        {"tree", 0.5, 2.02, true, true, true},
        {"done", 1.0, 2.03, true, false, false},       // the end: the shell says the time
        {"done", 1.0, 2.2, true, false, true},
    };
    LoadProgressPacing pacing;
    EXPECT_FALSE(pacing.anyShown());
    for (const Call& c : calls) {
        const LoadProgressPacing::Due due = pacing.update({c.step, c.done}, c.seconds);
        EXPECT_EQ(due.events, c.events) << c.step << " at " << c.seconds;
        EXPECT_EQ(due.line, c.line) << c.step << " at " << c.seconds;
        EXPECT_EQ(due.bar, c.bar) << c.step << " at " << c.seconds;
    }
    EXPECT_TRUE(pacing.anyShown());
}

TEST(LoadProgressPacing, ALoadThatEndsInTimeShowsNothing) {
    LoadProgressPacing pacing;
    for (const double seconds : {0.0, 0.3, 0.9}) pacing.update({"textures", seconds}, seconds);
    EXPECT_FALSE(pacing.anyShown());
}

TEST(LoadProgress, DescribedWithTheShareDone) {
    EXPECT_EQ(describeLoadProgress({"reading the level", 0.3333}), "reading the level, 33 % done");
    EXPECT_EQ(describeLoadProgress({"done", 1.0}), "done, 100 % done");
    EXPECT_EQ(describeLoadProgress({"x", 7.0}), "x, 100 % done");
}

TEST(LoadBar, ScissoredClearsInTheMiddleWithEveryStatePutBack) {
    RecordingGl recording;
    // What the bar changes, as the context had it: a scissor box of its own, the test off.
    recording.answerInteger(GL_SCISSOR_BOX, 7);
    recording.answerInteger(GL_COLOR_WRITEMASK, 1);
    drawLoadBar(400, 200, 0.25);
    const std::vector<GlCall> calls = recording.calls();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(std::vector<GlCall>(calls.begin(), calls.begin() + 4),
              (std::vector<GlCall>{glCall("glGetFloatv", GL_COLOR_CLEAR_VALUE, 0), glCall("glGetIntegerv", GL_SCISSOR_BOX),
                                   glCall("glGetIntegerv", GL_COLOR_WRITEMASK), glCall("glIsEnabled", GL_SCISSOR_TEST)}));
    // Put back at the end: the box, the test off again, the clear colour, the colour mask.
    ASSERT_GE(calls.size(), 8u);
    EXPECT_EQ(std::vector<GlCall>(calls.end() - 4, calls.end()),
              (std::vector<GlCall>{glCall("glScissor", 7, 0, 0, 0), glCall("glDisable", GL_SCISSOR_TEST),
                                   glCall("glClearColor", 0, 0, 0, 0), glCall("glColorMask", 1, 1, 1, 1)}));
    // The black drawable, then the bar of half the width in the middle: its grey frame, its
    // inside, and a quarter of it filled.
    EXPECT_EQ(recording.named("glScissor"),
              (std::vector<GlCall>{glCall("glScissor", 98, 95, 204, 10), glCall("glScissor", 100, 97, 200, 6),
                                   glCall("glScissor", 100, 97, 50, 6), glCall("glScissor", 7, 0, 0, 0)}));
    EXPECT_EQ(recording.count("glClear"), 4u);
    // Nothing the fixed-function stages alone have, so that it draws on any context.
    for (const char* unused : {"glBindTexture", "glBlendFunc", "glBegin", "glTexEnvi", "glPushAttrib"})
        EXPECT_EQ(recording.count(unused), 0u) << unused;

    recording.clear();
    drawLoadBar(400, 200, 0);
    EXPECT_EQ(recording.count("glScissor"), 3u) << "nothing filled yet";
}

}  // namespace
