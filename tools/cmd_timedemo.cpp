// ppltool timedemo: plays the tour at fixed steps of scene time as fast as the driver draws
// it, and reports the frame times and what the lit world sent.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_time_stats.h"
#include "app/scene.h"
#include "app/tool_scene.h"
#include "base/atomic_file.h"
#include "platform/clock.h"
#include "platform/gl_window.h"
#include "platform/quit_signals.h"
#include "gfx/gl/gl_dialect.h"
#include "tools/commands.h"
#include "tools/scene_arguments.h"

namespace {

// Plays a chosen number of frames through a ToolScene, times each one, and turns the records into
// a report, a table row or CSV text. The command checks its arguments, the run directory and the
// CSV target first, then catches quit signals, opens the scene and hands it to play, which fills
// one FrameRecord per frame. Output is formatted after play has returned, so it costs no frame
// time. With --lighting all the same records are filled again for each path, after the scene has
// been put back to its starting state.
constexpr long DefaultFrames = 1000;

// The text is one format string: a percent sign meant for the reader is doubled, and the arguments
// must follow the order of the placeholders. The shared option helps come in as %s arguments, so
// their own text needs no doubling.
void printHelp(FILE* out) {
    std::fprintf(out,
                 "usage: ppltool timedemo [--run-dir DIR] [--level FILE [--textures DIR]] [--frames N]\n"
                 "                        [--size WxH] [--csv FILE] [--lighting PATH | --lighting all]\n"
                 "                        [--shadows MODE] [--context KIND]\n"
                 "\n"
                 "Plays the camera tour of path.pth in a window, with the demo's own scene and frame\n"
                 "code, for N frames (default %ld), each presented as soon as it is drawn (no wait\n"
                 "for the display's refresh). Every frame advances the scene by a fixed 80 ms, so the\n"
                 "tour, which plays half a key a second, moves 0.04 keys a frame: N frames cover\n"
                 "N / 25 keys, and the default 1000 frames the generated 40-key tour exactly once.\n"
                 "The same frames are drawn on every run; only their times differ. Frame k is at\n"
                 "scene time k x 80 ms (see ppltool capture --time).\n"
                 "\n"
                 "Prints the frame count, the seconds they took, the average frame rate, the frame\n"
                 "time's minimum, average, maximum, standard deviation, 1%% low and 0.1%% low (the\n"
                 "mean of the slowest 1%% and 0.1%% of the frames, at least one) in milliseconds,\n"
                 "the lighting path and the shadows it draws (mode, maps and their memory), then the\n"
                 "lit world's counters per frame (averages). Every frame counts, the first with the\n"
                 "driver's warm-up.\n"
                 "\n"
                 "  --run-dir DIR  the demo's files (demo.ini, testbana2.t3d, path.pth; textures in\n"
                 "                 DIR/../Textures/); default %s. demo.ini's\n"
                 "                 ShowFPS, ShowInfo, ShowLights and Coronas apply; DemoMode is on\n"
                 "  --level FILE   another T3D map in place of testbana2.t3d, as ppldemo --level\n"
                 "                 shows it; the tour is FILE's name + .pth in the run directory\n"
                 "                 (WheelOfTime.t3d.pth), else one made for the map\n"
                 "  --textures DIR an editor's map's texture images (see ppldemo --help)\n"
                 "  --frames N     frames to play, 1 to 1000000\n"
                 "  --size WxH     window size in pixels (default demo.ini's Width x Height)\n"
                 "  --csv FILE     also write one row per frame: frame, frame time in ms and the\n"
                 "                 counters, under a header row. Whether FILE can be written is\n"
                 "                 checked before the run\n"
                 "%s%s"
                 "  --lighting all plays the frames once with every path the driver can do, one\n"
                 "                 after another in the same window, and prints one table row per\n"
                 "                 path (frame rate, frame times, draws, state calls and shadow\n"
                 "                 maps drawn per frame, and the shadows drawn)\n"
                 "                 in place of the report; not with --csv\n"
                 "%s"
                 "\n"
                 "Needs a display. Exit status: 0 when the run was played and reported, 1 when the\n"
                 "run directory, the display, the window, a required extension, the lighting path\n"
                 "or the CSV file failed, 2 for a bad command line. Ctrl+C, SIGTERM, SIGHUP or\n"
                 "SIGQUIT stop it after the frame being drawn, with no report and no CSV, and it\n"
                 "ends by that signal.\n",
                 DefaultFrames, defaultRunDirectory(), LightingOptionHelp, ShadowsOptionHelp, ContextOptionHelp);
}

// Returns the status for a bad command line, so a caller can report and leave in one statement.
// Failures of the work itself print their own message and return 1.
int usageError(const std::string& message) {
    std::fprintf(stderr, "ppltool timedemo: %s (see --help)\n", message.c_str());
    return 2;
}

// One frame's time, measured from the end of the previous present to the end of its own, and the
// counters that render filled for it.
struct FrameRecord {
    double ms = 0;
    FrameCounters counters;
};

// The column order is written twice, in the header and in the row format, so a new counter has to
// go into the same place in both.
std::string csvOf(const std::vector<FrameRecord>& frames) {
    std::string csv =
        "frame,frame_ms,nodes_visited,polygons_drawn,light_passes,black_fills,draw_calls,state_calls_sent,"
        "state_calls_skipped,light_draws,shadow_maps_drawn\n";
    // Room for the longest row: seven %u values of up to 10 digits, two %llu values and the index
    // of up to 20 each, and 11 separators make 141 characters, which leaves more than 100 for the
    // time.
    char row[256];
    for (size_t i = 0; i < frames.size(); ++i) {
        const FrameCounters& c = frames[i].counters;
        // The casts make the two state call counters match %llu whatever integer type they are
        // declared with.
        std::snprintf(row, sizeof row, "%zu,%.4f,%u,%u,%u,%u,%u,%llu,%llu,%u,%u\n", i, frames[i].ms, c.nodesVisited,
                      c.polygonsDrawn, c.lightPasses, c.blackFills, c.drawCalls,
                      static_cast<unsigned long long>(c.stateCallsSent),
                      static_cast<unsigned long long>(c.stateCallsSkipped), c.lightDraws, c.shadowMapsDrawn);
        csv += row;
    }
    return csv;
}

// The counters' averages per frame.
struct CounterAverages {
    // While averagesOf walks the frames these hold sums; they become averages only with its last
    // loop.
    double nodes = 0, polygons = 0, passes = 0, blacks = 0, draws = 0, lightDraws = 0, sent = 0, skipped = 0,
           shadowMaps = 0;
};

// Adds up every counter, then divides the sums in place. A new field needs a line in the first
// loop and an entry in the pointer list below; without the entry it would be returned as a sum.
CounterAverages averagesOf(const std::vector<FrameRecord>& frames) {
    CounterAverages a;
    for (const FrameRecord& f : frames) {
        a.nodes += f.counters.nodesVisited;
        a.polygons += f.counters.polygonsDrawn;
        a.passes += f.counters.lightPasses;
        a.blacks += f.counters.blackFills;
        a.draws += f.counters.drawCalls;
        a.lightDraws += f.counters.lightDraws;
        a.sent += double(f.counters.stateCallsSent);
        a.skipped += double(f.counters.stateCallsSkipped);
        a.shadowMaps += f.counters.shadowMapsDrawn;
    }
    // With no frames the divisor is 1, so the averages come out as 0 and not as 0/0, which is not
    // a number.
    const double n = frames.empty() ? 1 : double(frames.size());
    // Going through pointers changes the fields themselves. Three frames with 10, 20 and 30 draw
    // calls have the sum 60 here and leave with 60 / 3 = 20.
    for (double* v : {&a.nodes, &a.polygons, &a.passes, &a.blacks, &a.draws, &a.lightDraws, &a.sent, &a.skipped,
                      &a.shadowMaps})
        *v /= n;
    return a;
}

// The report and the table both take their figures from here, so the same frames give the same
// numbers in either form.
FrameTimeStats timesOf(const std::vector<FrameRecord>& frames) {
    std::vector<double> ms;
    for (const FrameRecord& f : frames) ms.push_back(f.ms);
    return summarizeFrameTimes(ms);
}

// An empty swapInterval only changes the wording of the vsync line, which then says that the
// driver could not be asked.
void printReport(const std::vector<FrameRecord>& frames, const Settings& settings, LightingPath path,
                 const ShadowState& shadows, std::optional<int> swapInterval) {
    const FrameTimeStats s = timesOf(frames);
    const CounterAverages a = averagesOf(frames);
    const double n = double(frames.size());
    // 80 ms at half a key a second is 0.04 keys a frame, so 1000 frames print as 40.00 tour keys.
    std::printf("timedemo: %d x %d, %zu frames of 80 ms scene time (%.2f tour keys)\n", settings.width,
                settings.height, s.frames, n * 0.04);
    std::printf("lighting path:           %s\n", lightingPathName(path));
    std::printf("shadows:                 %s\n", describeShadows(shadows).c_str());
    std::printf("context:                 %s\n", describeGlContext(glDialect).c_str());
    // Asked for none whatever the settings; some drivers cannot be asked.
    std::printf("vsync:                   off (%s)\n",
                swapInterval ? "swap interval 0" : "swap interval 0 asked, the driver cannot be asked");
    std::printf("frames:                  %zu\n", s.frames);
    std::printf("seconds:                 %.3f\n", s.seconds);
    std::printf("average fps:             %.2f\n", s.averageFps);
    std::printf("frame time min ms:       %.3f\n", s.minMs);
    std::printf("frame time avg ms:       %.3f\n", s.averageMs);
    std::printf("frame time max ms:       %.3f\n", s.maxMs);
    std::printf("frame time stddev ms:    %.3f\n", s.standardDeviationMs);
    std::printf("frame time 1%% low ms:    %.3f\n", s.onePercentLowMs);
    std::printf("frame time 0.1%% low ms:  %.3f\n", s.pointOnePercentLowMs);
    std::printf("lit world per frame (averages):\n");
    std::printf("nodes visited:           %.1f\n", a.nodes);
    std::printf("polygons drawn:          %.1f\n", a.polygons);
    std::printf("light passes:            %.1f\n", a.passes);
    std::printf("black fills:             %.1f\n", a.blacks);
    std::printf("draw calls:              %.1f\n", a.draws);
    std::printf("light draws:             %.1f\n", a.lightDraws);
    std::printf("state calls sent:        %.1f\n", a.sent);
    std::printf("state calls skipped:     %.1f\n", a.skipped);
    std::printf("shadow maps drawn:       %.1f\n", a.shadowMaps);
}

void printTableHeader(const Settings& settings, size_t frames) {
    std::printf("timedemo: %d x %d, %zu frames of 80 ms scene time (%.2f tour keys) per lighting path\n",
                settings.width, settings.height, frames, double(frames) * 0.04);
    // The widths must stay equal to those in printTableRow, or the headings no longer stand above
    // their numbers. The percent sign in "1% low ms" is single because it is in an argument, not
    // in the format.
    std::printf("%-19s %9s %8s %8s %8s %9s %8s %8s %8s %8s  %s\n", "path", "avg fps", "avg ms", "min ms", "max ms",
                "1% low ms", "draws", "lights", "states", "maps", "shadows");
}

// The states column holds the state calls sent, without the skipped ones, and the last column
// names the shadow mode that was drawn.
void printTableRow(const std::vector<FrameRecord>& frames, LightingPath path, const ShadowState& shadows) {
    const FrameTimeStats s = timesOf(frames);
    const CounterAverages a = averagesOf(frames);
    std::printf("%-19s %9.2f %8.3f %8.3f %8.3f %9.3f %8.1f %8.1f %8.1f %8.2f  %s\n", lightingPathName(path),
                s.averageFps, s.averageMs, s.minMs, s.maxMs, s.onePercentLowMs, a.draws, a.lightDraws, a.sent,
                a.shadowMaps, shadowModeName(shadows.drawn));
}

// A run stopped by a quit signal: said, with nothing written. main then ends by the signal.
int stoppedBySignal() {
    std::fprintf(stderr, "ppltool timedemo: stopped by %s; no report, nothing written\n",
                 platform::quitSignalName(platform::quitSignal()));
    // The status must not be 0: main ends the process by the signal only when a command returns
    // something else.
    return 1;
}

// Plays frames.size() frames from the tool's state as it stands, presenting each. False when
// a quit signal stopped it.
bool play(ToolScene& tool, std::vector<FrameRecord>& frames) {
    // Each tick advances scene time by the same step, however long the frame took to draw, so a
    // slow driver gets the same frames as a fast one.
    FrameClock clock = FrameClock::fixedStep(ToolFrameTime);
    // Turns counter ticks into milliseconds: at 1,000,000,000 ticks a second this is 1,000,000,
    // and a difference of 16,000,000 ticks becomes 16 ms.
    const double ticksPerMs = double(platform::performanceFrequency()) / 1000.0;
    // Read before the first frame, so that frame's time covers all of its own drawing, warm-up
    // included.
    int64_t previous = platform::performanceCounter();
    for (FrameRecord& frame : frames) {
        // Looked at between frames, so a frame already begun is still drawn and presented. After a
        // false return the remaining records hold no measurements, and the caller must not report
        // them.
        if (platform::quitSignal()) return false;
        tool.render(clock.tick(), &frame.counters);
        tool.present();
        // Read once after present and used both as this frame's end and the next one's start. The
        // times therefore join without gaps and add up to the whole run, loop overhead included.
        const int64_t now = platform::performanceCounter();
        frame.ms = double(now - previous) / ticksPerMs;
        previous = now;
    }
    return true;
}

}  // namespace

// Works from cheap to costly: the command line, then the run directory and CSV target, and only
// then the window. A mistake is thus reported before anything opens or plays.
int runTimedemoCommand(int argc, char** argv) {
    std::string runDirectory = defaultRunDirectory(), csvFile, levelFile, textureDirectory;
    long frameCount = DefaultFrames;
    // Zero stands for no --size given; parseSize accepts nothing below 1, so it cannot come from
    // the user.
    int width = 0, height = 0;
    // Stays empty until the option is given, which keeps "not asked" apart from an explicit auto.
    std::optional<LightingRequest> lighting;
    ShadowRequest shadows;
    std::optional<platform::ContextKind> context;
    bool everyPath = false;
    for (int i = 0; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            printHelp(stdout);
            return 0;
        }
        // Checked before the value, so an unknown last argument is called unknown and not short of
        // a value. A new option has to be added here and to the chain below, whose final branch
        // takes whatever is left as --size.
        if (option != "--run-dir" && option != "--frames" && option != "--size" && option != "--csv" &&
            option != "--lighting" && option != "--shadows" && option != "--context" && option != "--level" &&
            option != "--textures")
            return usageError("unknown argument '" + option + "'");
        // An empty value counts as missing. Otherwise --csv "" would pass for no --csv at all,
        // since the code below tests these strings for being empty.
        if (i + 1 >= argc || !argv[i + 1][0]) return usageError(option + " needs a value");
        const char* value = argv[++i];
        if (option == "--run-dir") {
            runDirectory = value;
        } else if (option == "--level") {
            levelFile = value;
        } else if (option == "--textures") {
            textureDirectory = value;
        } else if (option == "--csv") {
            csvFile = value;
        } else if (option == "--lighting") {
            // Set anew by each --lighting, so the last one decides: --lighting all --lighting glsl
            // plays glsl alone.
            everyPath = std::string(value) == "all";
            if (!everyPath && !parseLighting(value, lighting))
                return usageError(std::string("--lighting takes ") + lightingPathChoices() + " or all");
        } else if (option == "--shadows") {
            if (!parseShadows(value, shadows)) return usageError(std::string("--shadows takes ") + shadowModeChoices());
        } else if (option == "--context") {
            if (!parseContext(value, context))
                return usageError(std::string("--context takes ") + platform::ContextKindChoices);
        } else if (option == "--frames") {
            if (!parseCount(value, 1, 1000000, frameCount)) return usageError("--frames takes 1 to 1000000");
        } else if (!parseSize(value, width, height)) {
            return usageError("--size takes WxH, each 1 to 16384");
        }
    }
    // Tested after the loop because the two options may come in either order; the same goes for
    // --textures and --level.
    if (everyPath && !csvFile.empty()) return usageError("--csv takes the frames of one path, not of --lighting all");
    if (!textureDirectory.empty() && levelFile.empty())
        return usageError("--textures is for another map's textures: give --level too");
    if (const std::string problem = runDirectoryProblem(runDirectory); !problem.empty()) {
        std::fprintf(stderr, "ppltool timedemo: %s\n", problem.c_str());
        return 1;
    }
    // Before the run, not after every frame of it has been played.
    if (std::string error; !csvFile.empty() && !checkFileReplaceable(csvFile, error)) {
        std::fprintf(stderr, "ppltool timedemo: %s\n", error.c_str());
        return 1;
    }

    // Before SDL starts, which would otherwise take SIGINT and SIGTERM for a quit event.
    platform::catchQuitSignals();
    ToolSceneOptions options;
    options.runDirectory = runDirectory;
    options.levelFile = levelFile;
    options.textureDirectory = textureDirectory;
    options.width = width;
    options.height = height;
    options.visible = true;
    options.lighting = lighting;
    options.shadows = shadows;
    options.context = context;
    options.title = "ppltool timedemo";
    // Goes to standard error, so a redirected report or table does not get warnings mixed into it.
    options.warn = [](const std::string& problem) { std::fprintf(stderr, "ppltool timedemo: %s\n", problem.c_str()); };
    std::string error;
    const std::unique_ptr<ToolScene> tool = ToolScene::open(options, error);
    if (!tool) {
        // Asked before the error is printed: a quit while the scene was opening is to end as a
        // stop by signal, not as a failure to open.
        if (platform::quitSignal()) return stoppedBySignal();
        // The hint appears only when neither the X11 nor the Wayland variable exists; with either
        // one set, the error stands alone.
        const bool noDisplay = !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY");
        std::fprintf(stderr, "ppltool timedemo: %s%s\n", error.c_str(),
                     noDisplay ? " (it needs a display, and DISPLAY is not set)" : "");
        return 1;
    }
    // Set after opening and before the first frame, so the tour plays whatever demo.ini says about
    // DemoMode.
    tool->settings.demoMode = true;
    // Only a warning: the frames are still played and timed, from a camera that does not move.
    if (tool->scene().cameraPath.count() == 0)
        std::fprintf(stderr, "ppltool timedemo: %s has no keys: the camera stands still\n",
                     tool->scene().pathFile().c_str());
    // Frames as fast as they come: never a wait for the display's refresh.
    const std::optional<int> swapInterval = tool->window().setVsync(false);

    // Allocated in full before the run, so no growth of the vector falls into a frame's time. Its
    // size is also what tells play how many frames to draw.
    std::vector<FrameRecord> frames(static_cast<size_t>(frameCount));
    if (everyPath) {
        // Every path from the same start: lights, their animation and the camera as loaded.
        Scene& scene = tool->scene();
        // These three are copies, not references, because playing changes the originals and each
        // path has to start from them again.
        const std::vector<Light> startLights = scene.lights();
        const LightAnimation startAnimation = scene.lightAnimation();
        const ViewState startView = tool->view;
        printTableHeader(tool->settings, frames.size());
        for (const LightingPath path : allLightingPaths) {
            // A path that cannot be set gets no row, and the loop goes on with the next one; the
            // exit status is not affected.
            if (!scene.setLightingPath(path, "timedemo --lighting all")) continue;
            // Without this the second path would start where the first one's tour ended and draw
            // other frames, and the rows could not be compared.
            scene.lights() = startLights;
            scene.lightAnimation() = startAnimation;
            tool->view = startView;
            // Clears the last path's times and counters, so nothing of them can reach this path's
            // averages.
            std::fill(frames.begin(), frames.end(), FrameRecord{});
            if (!play(*tool, frames)) return stoppedBySignal();
            printTableRow(frames, path, scene.shadows());
            // Output to a pipe or file is normally held back in a buffer; flushing shows each row
            // as soon as its path is done.
            std::fflush(stdout);
        }
        return 0;
    }
    if (!play(*tool, frames)) return stoppedBySignal();

    // Printed before the CSV is written, so a failed write does not cost the user the report.
    printReport(frames, tool->settings, tool->scene().lightingPath(), tool->scene().shadows(), swapInterval);
    if (!csvFile.empty()) {
        const std::string csv = csvOf(frames);
        // The bytes are passed as a pointer into csv and a length, so csv must live until the call
        // returns. The check before the run does not rule out a failure now, such as a disk that
        // has filled up since.
        if (!replaceFileAtomically(
                csvFile, {reinterpret_cast<const uint8_t*>(csv.data()), csv.size()}, error)) {
            std::fprintf(stderr, "ppltool timedemo: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}
