// The real ppldemo: F12 screenshots in the working directory, another map with --level, and
// its command line.

#include <gtest/gtest.h>

#include "app/camera_path.h"
#include "tests/e2e/demo_support.h"
#include "tests/support/editor_map_text.h"

namespace {

using namespace demo_e2e;

const std::string stillCamera = smallWindow + "DemoMode = False\nShowFPS = False\n";

std::string textOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

size_t timesSaid(const std::string& said, const std::string& text) {
    size_t count = 0;
    for (size_t at = said.find(text); at != std::string::npos; at = said.find(text, at + 1)) ++count;
    return count;
}

// The names in a folder, for failure messages.
std::string listing(const std::string& folder) {
    std::string names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names += entry.path().filename().string() + " ";
    return names;
}

TEST(DemoScreenshot, F12SavesTheWindowUnderTheNextFreeNumber) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    // A file that is already there keeps its bytes and its number.
    DemoRun demo(display, stillCamera, {},
                 [](const RunDirectory& files) { files.write("run/screenshot-0002.png", "someone else's"); },
                 stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    ASSERT_TRUE(waitForFrames(display, window)) << demo.seen();

    demo.key("F12");
    const std::string first = demo.files().file("run/screenshot-0001.png");
    ASSERT_TRUE(waitForNewFile(first, 0)) << listing(demo.files().run()) << demo.seen();
    demo.key("F12");
    const std::string second = demo.files().file("run/screenshot-0003.png");
    ASSERT_TRUE(waitForNewFile(second, 0)) << listing(demo.files().run()) << demo.seen();
    EXPECT_EQ(textOf(demo.files().file("run/screenshot-0002.png")), "someone else's");

    for (const std::string& file : {first, second}) {
        Picture picture;
        ASSERT_EQ(loadImage(file.c_str(), picture.image), ImageOk) << file;
        EXPECT_EQ(picture.width(), 320);
        EXPECT_EQ(picture.height(), 240);
        EXPECT_EQ(picture.image.components, 3);
        EXPECT_GT(litShare(picture), 0.1) << "the lit level, as shown: " << file;
    }
    std::filesystem::copy_file(first, screenshotPath("f12"), std::filesystem::copy_options::overwrite_existing);
    // No temporary file is left beside them.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(demo.files().run()))
        files += entry.path().filename().string().rfind("screenshot-", 0) == 0;
    EXPECT_EQ(files, 3) << listing(demo.files().run());

    EXPECT_TRUE(demo.quit()) << demo.seen();
}

// P takes the next path the driver can do, live, and says so; after the last comes the first.
// The scene is held still, so every picture shows the same moment through another path
// (without shadows, which take from glsl_full's picture what walls hide).
TEST(DemoLightingPath, PCyclesThePathsTheDriverCanDo) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    DemoRun demo(display, stillCamera + "Shadows = off\n", {}, nullptr, stillScene);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    const Picture glsl = waitForPicture(display, window, "path-glsl", [](const Picture& p) { return litShare(p) > 0; });
    ASSERT_TRUE(glsl.ok()) << demo.seen();
    // On Mesa: glsl, fragment_shader, texture_env, glsl_full, and glsl again.
    for (const char* path : {"fragment_shader", "texture_env", "glsl_full", "glsl"}) {
        SCOPED_TRACE(path);
        demo.key("p");
        EXPECT_TRUE(saysSoon(demo, std::string("ppldemo: lighting path ") + path + " (chosen with P)\n")) << demo.seen();
        if (std::string(path) == "glsl_full") {
            // The first frame after the switch: every surface lit, not only the highlights.
            const Picture full = waitForPicture(display, window, "path-glsl-full",
                                                [&](const Picture& p) { return litShare(p) > litShare(glsl); });
            EXPECT_GT(litShare(full), litShare(glsl)) << demo.seen();
        }
    }
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

// H takes the next shadow mode, live, and says what it draws: on glsl_full the maps and their
// memory, and pictures that lose what walls hide; on another path that it draws none. The
// scene is held still, so the pictures differ by their shadows alone.
TEST(DemoShadows, HCyclesTheModesAndSaysWhatIsDrawn) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    std::vector<std::string> arguments = {"--lighting", "glsl_full"};
    arguments.insert(arguments.end(), stillScene.begin(), stillScene.end());
    DemoRun demo(display, stillCamera + "Shadows = off\n", {}, nullptr, arguments);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    EXPECT_TRUE(saysSoon(demo, "ppldemo: shadows off\n")) << demo.seen();
    const Picture off = waitForPicture(display, window, "shadows-off", [](const Picture& p) { return litShare(p) > 0; });
    ASSERT_TRUE(off.ok()) << demo.seen();
    const std::string maps = ": 37 cube maps of 256 texels a face (distance R16), ";
    for (const char* mode : {"hard", "soft"}) {
        SCOPED_TRACE(mode);
        demo.key("h");
        EXPECT_TRUE(saysSoon(demo, std::string("ppldemo: shadows ") + mode + maps)) << demo.seen();
        const Picture shadowed = waitForPicture(display, window, std::string("shadows-") + mode,
                                                [&](const Picture& p) { return litShare(p) < litShare(off); });
        EXPECT_LT(litShare(shadowed), litShare(off)) << demo.seen();
    }
    demo.key("h");
    EXPECT_TRUE(pollUntil([&] { return timesSaid(demo.errors(), "ppldemo: shadows off\n") == 2; })) << demo.seen();
    // The next path, glsl, says nothing of shadows while they are off; asked for, it says it draws none.
    demo.key("p");
    EXPECT_TRUE(saysSoon(demo, "ppldemo: lighting path glsl (chosen with P)\n")) << demo.seen();
    demo.key("h");
    EXPECT_TRUE(saysSoon(demo, "ppldemo: lighting path glsl (chosen with P)\n"
                               "ppldemo: shadows none: the glsl path draws none (hard asked for; glsl_full draws them)\n"))
        << demo.seen();
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

// Shadows asked for by hand on a path that draws none: said once at the start, and once more
// for each other such path P reaches; not when only demo.ini names them.
TEST(DemoShadows, APathThatDrawsNoneSaysSoOnceWhenTheyAreAskedFor) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    std::vector<std::string> arguments = {"--lighting", "texture_env", "--shadows", "soft"};
    arguments.insert(arguments.end(), stillScene.begin(), stillScene.end());
    DemoRun demo(display, stillCamera, {}, nullptr, arguments);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    const std::string none = "ppldemo: shadows none: the texture_env path draws none (soft asked for; glsl_full draws them)\n";
    // On standard error twice: the start's line, and what is said over the picture too.
    EXPECT_TRUE(saysSoon(demo, none + none)) << demo.seen();
    // P goes round glsl_full (which draws them: nothing to say) to texture_env again.
    for (const char* path : {"glsl_full", "glsl", "fragment_shader", "texture_env"}) {
        demo.key("p");
        EXPECT_TRUE(saysSoon(demo, std::string("ppldemo: lighting path ") + path + " (chosen with P)\n")) << demo.seen();
    }
    EXPECT_TRUE(demo.quit()) << demo.seen();
    const std::string said = demo.errors();
    EXPECT_NE(said.find("shadows none: the glsl path draws none"), std::string::npos) << said;
    EXPECT_NE(said.find("shadows none: the fragment_shader path draws none"), std::string::npos) << said;
    EXPECT_EQ(timesSaid(said, none), 2u) << "texture_env's said once, not again when P came back to it:\n" << said;

    // Not named, or named only by demo.ini, which writes its default: the start's line alone,
    // nothing over the picture.
    for (const char* ini : {"", "Shadows = soft\n"}) {
        SCOPED_TRACE(ini);
        DemoRun unnamed(display, stillCamera + ini, {}, nullptr, {"--lighting", "texture_env", "--fixed-step", "0"});
        ASSERT_FALSE(unnamed.window().empty()) << unnamed.seen();
        EXPECT_TRUE(saysSoon(unnamed, "ppldemo: shadows none: the texture_env path")) << unnamed.seen();
        EXPECT_TRUE(unnamed.quit()) << unnamed.seen();
        const std::string quiet = unnamed.errors();
        EXPECT_EQ(timesSaid(quiet, "shadows none"), 1u) << "the start's line alone, nothing over the picture:\n" << quiet;
    }
}

// A map of our own: a room lit by its light, the camera at its player start. Its path is
// room.t3d.pth beside the other files: made as a tour when it is not there, written by S and
// read by O, while path.pth stays the demo's own.
TEST(DemoLevel, AMapsPathIsItsOwnFile) {
    XDisplay display;
    ASSERT_TRUE(display.ok()) << display.error();
    using namespace map_fixture;
    const std::string map =
        beginMap(brushActor(box("CSG_Subtract", -512, -512, -512, 512, 512, 512)) +
                 actor("Light", "   Location=(X=300,Y=0,Z=0)\n   LightBrightness=255\n   LightRadius=80\n") +
                 actor("PlayerStart", "   Location=(X=-300,Y=0,Z=0)\n   Rotation=(Yaw=0)\n"));
    std::vector<std::string> arguments = {"--level", "room.t3d"};
    arguments.insert(arguments.end(), stillScene.begin(), stillScene.end());
    DemoRun demo(display, stillCamera, {}, [&](const RunDirectory& files) { files.write("run/room.t3d", map); },
                 arguments);
    ASSERT_TRUE(demo.files().ok()) << demo.files().error();
    const std::string window = demo.window();
    ASSERT_FALSE(window.empty()) << demo.seen();
    const Picture picture =
        waitForPicture(display, window, "level-room", [](const Picture& p) { return litShare(p) > 0; });
    ASSERT_TRUE(picture.ok()) << demo.seen();
    EXPECT_GT(litShare(picture), 0.3) << "the room's walls, lit by its light";
    ASSERT_TRUE(pollUntil([&] { return demo.errors().find("a tour of ") != std::string::npos; })) << demo.seen();
    EXPECT_NE(demo.errors().find("ppldemo: the camera starts at the map's first PlayerStart\n"), std::string::npos)
        << demo.seen();
    EXPECT_NE(demo.errors().find("ppldemo: no room.t3d.pth: a tour of "), std::string::npos) << demo.seen();

    // S writes the tour made to room.t3d.pth; path.pth is left as it was.
    const std::string own = demo.files().file("run/room.t3d.pth"), demos = demo.files().file("run/path.pth");
    const ino_t demosBefore = fileIdentity(demos);
    demo.key("s");
    ASSERT_TRUE(waitForNewFile(own, 0)) << demo.seen();
    EXPECT_EQ(pathDump(own).rfind("keys: ", 0), 0u);
    EXPECT_NE(pathDump(own).rfind("keys: 1\n", 0), 0u) << "the tour, not one key";
    // Enter takes the camera back to the start, C clears the path, Insert records the start.
    const ino_t tour = fileIdentity(own);
    demo.key("Return c Insert s");
    ASSERT_TRUE(waitForNewFile(own, tour)) << demo.seen();
    EXPECT_EQ(pathDump(own), "keys: 1\n0 -300 0 0 0 90 0\n");
    EXPECT_EQ(fileIdentity(demos), demosBefore);

    // O reads room.t3d.pth back.
    CameraPath two;
    two.addKey(1, 2, 3, 0, 0, 0);
    two.addKey(4, 5, 6, 0, 0, 0);
    ASSERT_TRUE(two.save(own.c_str()));
    demo.key("o");
    ASSERT_TRUE(pollUntil([&] {
        return demo.errors().find("camera path loaded: 2 keys from ./room.t3d.pth") != std::string::npos;
    })) << demo.seen();
    EXPECT_EQ(fileIdentity(demos), demosBefore);
    EXPECT_TRUE(demo.quit()) << demo.seen();
}

struct CommandLineCase {
    const char* name;
    std::string arguments;
    int status;
    std::string message;
};

class DemoCommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(DemoCommandLine, HelpBadArgumentsAndNoDisplay) {
    const CommandLineCase& c = GetParam();
    std::string output;
    const std::string dir = testing_paths::makeTempDir();  // no demo.ini: the defaults
    // A demo that wrongly runs without a display is stopped after a while.
    const int status = testing_paths::runCommand(
        "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -k 2 60 '" +
            testing_paths::program("ppldemo") + "' " + c.arguments + " 2>&1",
        &output);
    std::filesystem::remove_all(dir);
    EXPECT_EQ(status, c.status) << output;
    EXPECT_NE(output.find(c.message), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Cases, DemoCommandLine,
                         testing::Values(CommandLineCase{"help", "--help", 0,
                                                         "usage: ppldemo [--level FILE [--textures DIR]] [--lighting PATH] [--shadows MODE]"},
                                         CommandLineCase{"texturesWithoutFolder", "--textures", 2,
                                                         "no folder given to '--textures'"},
                                         CommandLineCase{"unknown", "--frames 3", 2, "unknown argument '--frames'"},
                                         CommandLineCase{"levelWithoutFile", "--level", 2, "no file given to '--level'"},
                                         CommandLineCase{"stray", "level.t3d", 2, "unknown argument 'level.t3d'"},
                                         CommandLineCase{"badLighting", "--lighting glow", 2,
                                                         "--lighting takes auto|glsl|fragment_shader|"
                                                         "register_combiners|texture_env|glsl_full, not 'glow'"},
                                         CommandLineCase{"lightingWithoutPath", "--lighting", 2,
                                                         "no path given to '--lighting'"},
                                         CommandLineCase{"badShadows", "--shadows on", 2,
                                                         "--shadows takes off|hard|soft, not 'on'"},
                                         CommandLineCase{"shadowsWithoutMode", "--shadows", 2,
                                                         "no mode given to '--shadows'"},
                                         CommandLineCase{"shadowsAccepted", "--shadows HARD", 1,
                                                         "no display to show the window on"},
                                         CommandLineCase{"stepWithoutValue", "--fixed-step", 2,
                                                         "--fixed-step takes milliseconds, 0 to 1000"},
                                         CommandLineCase{"stepTooLong", "--fixed-step 1001", 2,
                                                         "--fixed-step takes milliseconds, 0 to 1000"},
                                         CommandLineCase{"stepNegative", "--fixed-step -5", 2,
                                                         "--fixed-step takes milliseconds, 0 to 1000"},
                                         CommandLineCase{"stepNotANumber", "--fixed-step 20ms", 2,
                                                         "--fixed-step takes milliseconds, 0 to 1000"},
                                         CommandLineCase{"keyWithoutStill", "--key 3", 2,
                                                         "--key, --time and --size are for '--still'"},
                                         CommandLineCase{"stillKeyNotANumber", "--still --key 3a", 2,
                                                         "--key takes a key number, not '3a'"},
                                         CommandLineCase{"stillTimeTooLong", "--still --time 86401", 2,
                                                         "--time takes seconds from 0 to 86400, not '86401'"},
                                         CommandLineCase{"stillSizeZero", "--still --size 0x240", 2,
                                                         "--size takes WxH, each 1 to 16384, not '0x240'"},
                                         CommandLineCase{"stillSizeNoHeight", "--still --size 320x", 2,
                                                         "--size takes WxH, each 1 to 16384, not '320x'"},
                                         CommandLineCase{"stillAccepted", "--still --key 2 --time 1.5 --size 64x48", 1,
                                                         "no display to show the window on"},
                                         // Not a window nobody sees, running for ever.
                                         CommandLineCase{"noDisplay", "", 1, "no display to show the window on"},
                                         CommandLineCase{"stepAccepted", "--fixed-step 12.5", 1,
                                                         "no display to show the window on"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
