// The real ppldemo's - and = keys: the picture darker and brighter while it runs, the value
// shown over it, and the same picture again after as many steps back.

#include <gtest/gtest.h>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

// Mean of every channel in the lower half of the picture, far from the texts.
double lowerHalfMean(const Picture& picture) {
    if (!picture.ok()) return 0;
    double sum = 0;
    for (int y = picture.height() / 2; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            for (int c = 0; c < 3; ++c) sum += picture.at(x, y)[c];
    return sum / (3.0 * picture.width() * (picture.height() - picture.height() / 2));
}

TEST(DemoBrightness, MinusAndEqualsChangeItLive) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, smallWindow + "ShowFPS = False\nDemoMode = False\n", {}, nullptr, stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    const Picture normal = waitForPicture(display, id, "brightness-1", [](const Picture& p) { return litShare(p) > 0.1; });
    const double start = lowerHalfMean(normal);
    ASSERT_GT(start, 10) << demo.seen();

    demo.key("minus minus minus minus minus");  // 1.0 down to 0.5
    const Picture dim = waitForPicture(display, id, "brightness-0.5",
                                       [&](const Picture& p) { return lowerHalfMean(p) < start * 0.55; });
    EXPECT_NEAR(lowerHalfMean(dim) / start, 0.5, 0.03) << demo.seen();
    EXPECT_GT(brightShare(dim, 6, 20, 200, 32, 120), 0.01) << "the value shown over the picture";

    demo.key("equal equal equal equal equal");  // back to 1.0
    const Picture back = waitForPicture(display, id, "brightness-back-to-1",
                                        [&](const Picture& p) { return lowerHalfMean(p) > start * 0.97; });
    EXPECT_NEAR(lowerHalfMean(back), start, start * 0.02) << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

}  // namespace
