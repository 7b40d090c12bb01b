// ppltool capture: one frame of the demo's scene, from a camera key or a pose at a scene
// time, rendered in a hidden window and written as PNG; or a contact sheet of the whole tour.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "app/scene.h"
#include "app/tool_scene.h"
#include "image/png_writer.h"
#include "platform/quit_signals.h"
#include "tools/commands.h"
#include "tools/scene_arguments.h"

namespace {

// Turns a command line into one PNG of the demo's scene. runCaptureCommand has parse fill a
// CaptureRequest, opens a ToolScene from it, then either renders a single still or lets drawSheet
// render one tile per camera key into a larger picture; both ways end in writePng. Failures are
// printed to stderr and become the exit status, 2 for the command line and 1 for everything later.
// A quit signal is looked for between the steps, so that a stopped run leaves before the file is
// written.
void printHelp(FILE* out) {
    // The four %s take, in order, the default run directory and the help of --lighting, --shadows
    // and --context. A percent sign added to the text must be doubled.
    std::fprintf(out,
                 "usage: ppltool capture [--run-dir DIR] [--level FILE [--textures DIR]]\n"
                 "                       [--key K | --pose x,y,z,pitch,yaw,roll] [--time SECONDS]\n"
                 "                       [--size WxH] [--lighting PATH] [--shadows MODE] [--context KIND]\n"
                 "                       [--show-lights] OUT.png\n"
                 "       ppltool capture [--run-dir DIR] [--level FILE [--textures DIR]] [--size WxH]\n"
                 "                       [--lighting PATH] [--shadows MODE] [--context KIND] --sheet OUT.png\n"
                 "\n"
                 "Draws one frame of the demo's scene, with the demo's own scene and frame code, in a\n"
                 "hidden window (SDL's offscreen driver when no display can be opened) and writes it\n"
                 "as an RGB PNG. The same command gives the same file on the same driver.\n"
                 "\n"
                 "  --run-dir DIR    the demo's files (demo.ini, testbana2.t3d, path.pth; textures in\n"
                 "                   DIR/../Textures/); default %s\n"
                 "  --level FILE     another T3D map in place of testbana2.t3d, as ppldemo --level\n"
                 "                   shows it: an editor's map with its own lights, start and\n"
                 "                   textures; its camera path is FILE's name + .pth in the run\n"
                 "                   directory (WheelOfTime.t3d.pth), else a tour made for it\n"
                 "  --textures DIR   an editor's map's texture images, as ppldemo --textures reads\n"
                 "                   them (see ppldemo --help); textures found nowhere are a grid\n"
                 "  --key K          the camera at key K of the camera path (without --key or --pose:\n"
                 "                   key 0 of path.pth, or the origin when it has none; with --level,\n"
                 "                   the map's start)\n"
                 "  --pose x,y,z,pitch,yaw,roll\n"
                 "                   the camera at this position (world units) and these angles\n"
                 "                   (degrees)\n"
                 "  --time SECONDS   scene time of the frame, 0 to 86400 (default 0). The lights are\n"
                 "                   animated as in a demo whose camera stood still at the pose from\n"
                 "                   time 0: the animation, whose flicker moves on once a frame, runs\n"
                 "                   at fixed steps of 80 ms from 0 to SECONDS; coronas fade in over\n"
                 "                   the first 0.2 s, so --time 0 shows none\n"
                 "  --size WxH       picture size in pixels (default demo.ini's Width x Height; with\n"
                 "                   --sheet, each key's tile, default 320x240)\n"
                 "  --sheet OUT.png  every key of the camera path at its tour time (key K at 2K seconds, as\n"
                 "                   the demo plays it), each as a capture of its own would show it,\n"
                 "                   tiled eight to a row with its number in the top-left corner,\n"
                 "                   the rest of the last row black. A sheet wider or taller than\n"
                 "                   16384 pixels is refused (a smaller --size makes it fit)\n"
                 "  --show-lights    a sprite for every light, as ShowLights = True does\n"
                 "%s%s%s"
                 "\n"
                 "demo.ini's ShowLights (unless --show-lights), Coronas and Brightness apply; the\n"
                 "frame-rate counter and the extension report are never drawn.\n"
                 "\n"
                 "Exit status: 0 when the picture was written, 1 when the run directory, the window,\n"
                 "a required extension, the lighting path, the key or the file failed, 2 for a bad\n"
                 "command line. Ctrl+C, SIGTERM, SIGHUP or SIGQUIT stop it at the next step with\n"
                 "nothing written, and it ends by that signal.\n",
                 defaultRunDirectory(), LightingOptionHelp, ShadowsOptionHelp, ContextOptionHelp);
}

// Returns the exit status for a bad command line, so that parse can report and leave in one
// statement.
int usageError(const std::string& message) {
    std::fprintf(stderr, "ppltool capture: %s (see --help)\n", message.c_str());
    return 2;
}

// What the command line asked for. The defaults stand for "not given" and are told apart from real
// values later: key -1, sizes of 0, empty strings and empty optionals.
struct CaptureRequest {
    std::string runDirectory = defaultRunDirectory();
    std::string levelFile;
    std::string textureDirectory;
    long key = -1;  // -1: key 0 when there is a path
    bool hasPose = false;
    // In the order of the --pose option: x, y, z, pitch, yaw, roll.
    double pose[6] = {};
    // Kept beside seconds because --time 0 equals the default, yet must still be refused together
    // with --sheet.
    bool hasTime = false;
    double seconds = 0;
    // 0 when --size is absent: a sheet then takes tiles of 320 x 240, and a single picture passes
    // the 0 on to ToolScene::open.
    int width = 0, height = 0;
    std::optional<LightingRequest> lighting;
    ShadowRequest shadows;
    std::optional<platform::ContextKind> context;
    std::string output;
    bool sheet = false;  // output is a contact sheet of every key
    bool showLights = false;  // every light's sprite, whatever demo.ini says
};

// Playback runs half a key per second.
constexpr double SecondsPerTourKey = 2;
// The help text says "eight to a row" in words, so the two must change together.
constexpr int SheetColumns = 8;
// As --size's limit for one picture: the sheet is held whole until it is written, and
// pictures beyond it are more than most viewers open.
constexpr int64_t MaxSheetSide = 16384;

// A run stopped by a quit signal: said, with nothing written. main then ends by the signal.
int stoppedBySignal() {
    std::fprintf(stderr, "ppltool capture: stopped by %s; nothing written\n",
                 platform::quitSignalName(platform::quitSignal()));
    return 1;
}

// 0 when the request is complete, else the exit status.
int parse(int argc, char** argv, CaptureRequest& request, bool& help) {
    // Starts at argv[0], so the caller passes only the command's own arguments, without the
    // program's or the command's name.
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        // Leaves at once, before the checks after the loop, so --help needs no output file. A
        // mistake earlier on the line is still reported first.
        if (option == "--help" || option == "-h") {
            help = true;
            return 0;
        }
        // This list and the chain of branches below must be kept in step: the chain's last branch
        // takes whatever name is left over as --size, so a name added only here would be parsed as
        // a size.
        const bool takesValue = option == "--run-dir" || option == "--level" || option == "--key" ||
                                option == "--pose" || option == "--time" || option == "--size" ||
                                option == "--lighting" || option == "--shadows" || option == "--context" ||
                                option == "--sheet" || option == "--textures";
        if (option == "--show-lights") {
            request.showLights = true;
            continue;
        }
        if (!takesValue) {
            // An output file whose name begins with a dash has to be given with a path, such as
            // ./-a.png, unless it is the value of --sheet.
            if (!option.empty() && option[0] == '-') return usageError("unknown option '" + option + "'");
            if (!request.output.empty()) return usageError("one output file only");
            request.output = option;
            continue;
        }
        // The next argument is taken as the value whatever it looks like: in "--key --time 5",
        // "--time" is the value of --key and fails as a number. The index is tested first, so that
        // argv is not read past its end.
        if (i + 1 >= argc || !argv[i + 1][0]) return usageError(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--sheet") {
            // --sheet fills the same field as a bare file name, so giving both is an error in
            // either order.
            if (!request.output.empty()) return usageError("one output file only");
            request.output = value;
            request.sheet = true;
        } else if (option == "--run-dir") {
            request.runDirectory = value;
        } else if (option == "--level") {
            request.levelFile = value;
        } else if (option == "--textures") {
            request.textureDirectory = value;
        } else if (option == "--key") {
            // The lower bound of 0 keeps -1 free to mean that no key was given.
            if (!parseCount(value, 0, 1000000000, request.key)) return usageError("--key takes a key number");
        } else if (option == "--pose") {
            if (!parseNumbers(value, 6, request.pose))
                return usageError("--pose takes six numbers: x,y,z,pitch,yaw,roll");
            request.hasPose = true;
        } else if (option == "--time") {
            double seconds = 0;
            if (!parseNumbers(value, 1, &seconds) || seconds < 0 || seconds > 86400)
                return usageError("--time takes seconds from 0 to 86400");
            request.seconds = seconds;
            request.hasTime = true;
        } else if (option == "--lighting") {
            if (!parseLighting(value, request.lighting))
                return usageError(std::string("--lighting takes ") + lightingPathChoices());
        } else if (option == "--shadows") {
            if (!parseShadows(value, request.shadows))
                return usageError(std::string("--shadows takes ") + shadowModeChoices());
        } else if (option == "--context") {
            if (!parseContext(value, request.context))
                return usageError(std::string("--context takes ") + platform::ContextKindChoices);
        } else if (!parseSize(value, request.width, request.height)) {
            return usageError("--size takes WxH, each 1 to 16384");
        }
    }
    // Combinations are checked after the loop, so the order of the options does not matter.
    if (request.hasPose && request.key >= 0) return usageError("--key and --pose both given");
    if (request.sheet && (request.hasPose || request.key >= 0 || request.hasTime))
        return usageError("--sheet shows every key at its own time: no --key, --pose or --time");
    if (!request.textureDirectory.empty() && request.levelFile.empty())
        return usageError("--textures is for another map's textures: give --level too");
    if (request.output.empty()) return usageError("no output file given");
    return 0;
}

// Every key of the path, each as a capture of its own draws it, into one picture. False with
// error set, or with nothing set when a quit signal stopped it.
bool drawSheet(ToolScene& tool, RgbPicture& sheet, std::string& error) {
    const CameraPath& path = tool.scene().cameraPath;
    if (path.count() == 0) {
        error = "the path has no keys";
        return false;
    }
    const int tileWidth = tool.settings.width, tileHeight = tool.settings.height;
    // Fewer keys than a full row make a narrower sheet: 3 keys give 3 columns and 1 row, while 10
    // keys give 8 columns and (10 + 7) / 8 = 2 rows.
    const int columns = std::min(path.count(), SheetColumns);
    const int rows = (path.count() + columns - 1) / columns;
    // Worked out in 64 bits, so that a long path with large tiles is refused below instead of
    // overflowing an int. With tiles of 320 x 240 the width is at most 2560, and 68 rows, or 544
    // keys, still fit in the height.
    const int64_t width = int64_t(columns) * tileWidth, height = int64_t(rows) * tileHeight;
    if (width > MaxSheetSide || height > MaxSheetSide) {
        error = "a sheet of " + std::to_string(path.count()) + " keys in tiles of " + std::to_string(tileWidth) +
                " x " + std::to_string(tileHeight) + " would be " + std::to_string(width) + " x " +
                std::to_string(height) + " pixels, more than the " + std::to_string(MaxSheetSide) +
                " a side may have: take a smaller --size";
        return false;
    }
    sheet.width = int(width);
    sheet.height = int(height);
    try {
        // The zeros are the black that stays where the last row has no tile. At the largest size
        // this is 16384 * 16384 * 3 bytes, about 805 million, which is why running out of memory
        // is caught and reported.
        sheet.rgb.assign(size_t(width) * size_t(height) * 3, 0);
    } catch (const std::bad_alloc&) {
        error = "a sheet of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels does not fit in memory";
        return false;
    }
    for (int k = 0; k < path.count(); ++k) {
        const PathKey& key = path.key(k);
        // Set afresh for each key, since rendering a frame may move the camera.
        tool.view.camera = {{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        // The keys' times grow: each tile's animation goes on from the one before.
        if (platform::quitSignal() || !tool.renderNextStill(k * SecondsPerTourKey * TimeUnitsPerSecond)) return false;
        // Drawn after the frame and before the read-back, so that the number is part of the tile.
        tool.drawLabel(std::to_string(k));
        // The copy below relies on this picture being tileWidth x tileHeight, with 3 bytes a pixel
        // and no padding between rows.
        const RgbPicture tile = tool.readBackBuffer();
        const size_t tileRow = size_t(tileWidth) * 3;
        for (int y = 0; y < tileHeight; ++y) {
            const size_t sheetY = size_t(k / columns * tileHeight + y);
            std::copy_n(&tile.rgb[size_t(y) * tileRow], tileRow,
                        &sheet.rgb[(sheetY * size_t(sheet.width) + size_t(k % columns * tileWidth)) * 3]);
        }
    }
    return true;
}

}  // namespace

// Runs the whole command and returns its exit status. The cheap checks come first, so that a bad
// command line or run directory is reported before a window is opened.
int runCaptureCommand(int argc, char** argv) {
    CaptureRequest request;
    bool help = false;
    // A status of 0 also covers --help, which is why help is tested separately afterwards.
    if (const int status = parse(argc, argv, request, help)) return status;
    if (help) {
        printHelp(stdout);
        return 0;
    }
    if (const std::string problem = runDirectoryProblem(request.runDirectory); !problem.empty()) {
        std::fprintf(stderr, "ppltool capture: %s\n", problem.c_str());
        return 1;
    }

    // Before SDL starts, which would otherwise take SIGINT and SIGTERM for a quit event.
    platform::catchQuitSignals();
    ToolSceneOptions options;
    options.runDirectory = request.runDirectory;
    options.levelFile = request.levelFile;
    options.textureDirectory = request.textureDirectory;
    // The sheet's own tile size stands in only when --size was not given; parse sets width and
    // height together.
    options.width = request.sheet && request.width == 0 ? 320 : request.width;
    options.height = request.sheet && request.height == 0 ? 240 : request.height;
    options.lighting = request.lighting;
    options.shadows = request.shadows;
    options.context = request.context;
    options.title = "ppltool capture";
    // Warnings are printed and the run goes on; only a null result from open ends it.
    options.warn = [](const std::string& problem) { std::fprintf(stderr, "ppltool capture: %s\n", problem.c_str()); };
    std::string error;
    const std::unique_ptr<ToolScene> tool = ToolScene::open(options, error);
    if (!tool) {
        // Asked before the error is printed, so that a run interrupted while opening is reported
        // as stopped and not as failed.
        if (platform::quitSignal()) return stoppedBySignal();
        std::fprintf(stderr, "ppltool capture: %s\n", error.c_str());
        return 1;
    }
    // A reference into the tool, so these changes act on the frames rendered below. They have to
    // come after open and before the first still.
    Settings& settings = tool->settings;
    settings.demoMode = false;  // the camera stays at the pose
    settings.showFps = false;
    settings.showInfo = false;
    // Only ever switched on: without the option, the setting from demo.ini stands.
    if (request.showLights) settings.showLights = true;

    if (request.sheet) {
        RgbPicture sheet;
        const bool drawn = drawSheet(*tool, sheet, error);
        // Has to come before the error is printed, as drawSheet returns false with no error text
        // when a signal stopped it. A signal that arrives after the last tile also ends here, with
        // the finished sheet dropped.
        if (platform::quitSignal()) return stoppedBySignal();
        // Stays false when drawing failed, so that drawSheet's error and writePng's are printed by
        // the same lines below.
        bool written = false;
        if (drawn) {
            // The encoded file takes memory on top of the sheet still held, so it can fail for
            // size even though the sheet itself fitted.
            try {
                written = writePng(request.output, sheet.rgb.data(), uint32_t(sheet.width), uint32_t(sheet.height),
                                   3, error);
            } catch (const std::bad_alloc&) {
                error = "the encoded sheet does not fit in memory";
            }
        }
        if (!written) {
            std::fprintf(stderr, "ppltool capture: %s\n", error.c_str());
            return 1;
        }
        std::printf("capture: %s, %d keys, %d x %d\n", request.output.c_str(), tool->scene().cameraPath.count(),
                    sheet.width, sheet.height);
        return 0;
    }

    const CameraPath& path = tool->scene().cameraPath;
    // A pose is used as given. Otherwise viewFromKey chooses the camera from the key, -1 when none
    // was named, and from whether another level was asked for.
    if (request.hasPose) {
        const double* p = request.pose;
        tool->view.camera = {{float(p[0]), float(p[1]), float(p[2])}, float(p[3]), float(p[4]), float(p[5])};
    } else if (!tool->viewFromKey(request.key, !request.levelFile.empty())) {
        std::fprintf(stderr, "ppltool capture: no key %ld: the path has %d keys\n", request.key, path.count());
        return 1;
    }

    // A copy and not a reference, so that the line printed at the end gives the pose asked for, in
    // the same order as --pose takes it.
    const CameraPose pose = tool->view.camera;  // the frame may push the eye out of a wall
    // A false result is handled as a stop by signal, and so is a signal that came while the frame
    // was drawn. The signal is not looked at again after this, so from here on the picture is
    // written.
    if (!tool->renderStill(request.seconds * TimeUnitsPerSecond) || platform::quitSignal()) return stoppedBySignal();
    const RgbPicture picture = tool->readBackBuffer();
    if (!writePng(request.output, picture.rgb.data(), uint32_t(picture.width), uint32_t(picture.height), 3, error)) {
        std::fprintf(stderr, "ppltool capture: %s\n", error.c_str());
        return 1;
    }
    const CameraPose& c = pose;
    // The summary goes to stdout, while errors and warnings go to stderr.
    std::printf("capture: %s, %d x %d, camera %g,%g,%g,%g,%g,%g, time %g s\n", request.output.c_str(), picture.width,
                picture.height, double(c.position.x), double(c.position.y), double(c.position.z), double(c.pitch),
                double(c.yaw), double(c.roll), request.seconds);
    return 0;
}
