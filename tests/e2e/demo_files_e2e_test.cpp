// The real ppldemo started in run directories whose files are not what they should be, and
// with a lighting path its driver cannot do: it runs, says why, and quits as usual.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/demo_support.h"

namespace {

using namespace demo_e2e;

// Pipes without a writer would block an opening call for ever, and /dev/zero never ends:
// the demo must look at what a name is before it reads, and read nothing from these.
TEST(DemoFiles, PipesAndDevicesInPlaceOfItsFilesAreSkipped) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    const auto hostile = [](const RunDirectory& files) {
        for (const char* name : {"run/demo.ini", "run/path.pth", "run/Raza.mod", "Textures/wood.dds"}) {
            files.remove(name);
            ASSERT_EQ(mkfifo(files.file(name).c_str(), 0600), 0) << name;
        }
        files.remove("run/testbana2.t3d");
        ASSERT_EQ(symlink("/dev/zero", files.file("run/testbana2.t3d").c_str()), 0);
    };
    DemoRun demo(display, "", {}, hostile, stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    // Without its settings the demo runs full screen, where the first Escape ends it.
    EXPECT_TRUE(demo.quit(false)) << demo.seen();
}

TEST(DemoLighting, APathTheDriverCannotDoIsSaidAndAutosChoiceDraws) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    std::vector<std::string> arguments = stillScene;
    arguments.insert(arguments.end(), {"--lighting", "register_combiners"});
    DemoRun demo(display, smallWindow, {}, nullptr, arguments);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string id = demo.window();
    ASSERT_FALSE(id.empty()) << demo.seen();
    const Picture picture = waitForPicture(display, id, "forced-lighting", [](const Picture& p) { return litShare(p) > 0; });
    EXPECT_TRUE(picture.ok()) << demo.seen();
    const std::string errors = demo.errors();
    EXPECT_NE(errors.find("register_combiners cannot run: GL_NV_register_combiners not offered; taking auto's choice"),
              std::string::npos)
        << errors;
    EXPECT_NE(errors.find("ppldemo: lighting path glsl ("), std::string::npos) << errors;
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

}  // namespace
