// One full render of the demo level (pass 0 and pass 1) from several keys of its tour, on the
// real driver (Mesa under Xvfb here), split into time in our code and time in the driver: the
// same frame once against a GL that does nothing, once against the driver up to glFinish.
// The scene is the demo's own, loaded as ppltool loads it; each key's frame counters are
// printed with the figures.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" bench_render [--lighting=PATH] [--size=WxH]
//       [--run-dir=DIR] [--level=FILE] [--frames=DIR] [google benchmark flags]
//   --lighting=PATH draws with that lighting path (auto by default);
//   --frames=DIR writes each key's frame there as key_N.png, to be looked at.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "app/scene.h"
#include "app/scene_frame.h"
#include "app/tool_scene.h"
#include "bench/noop_gl.h"
#include "gfx/gl/gl_extensions.h"
#include "image/png_writer.h"
#include "render/frame_counters.h"
#include "render/view.h"

namespace {

ToolSceneOptions benchOptions() {
    ToolSceneOptions options;
    options.runDirectory = PPL_RUN_DIR;
    options.width = 640;
    options.height = 480;
    options.title = "bench_render";
    return options;
}

ToolSceneOptions options = benchOptions();
std::string frameDir;
constexpr int TourKeysTimed = 4;

// The demo's scene in a hidden window, lights as they stand at scene time 0.
struct LoadedScene {
    std::unique_ptr<ToolScene> tool;
    std::string error;

    LoadedScene() {
        tool = ToolScene::open(options, error);
        if (tool && tool->scene().cameraPath.count() == 0) {
            error = "no tour in " + options.runDirectory;
            tool.reset();
        }
        if (tool) animateLights(tool->scene().lights(), 0, tool->scene().lightAnimation());
    }
    const CameraPath& path() const { return tool->scene().cameraPath; }

    // Both passes seen from a tour key, through the frame's projection and view.
    void renderBothPasses(const PathKey& key, FrameCounters* counters) const {
        Scene& scene = tool->scene();
        const CameraPose pose{{key.x, key.y, key.z}, key.pitch, key.yaw, key.roll};
        const View view(sceneProjection(double(tool->settings.width) / tool->settings.height), viewMatrix(pose),
                        pose.position);
        for (const int pass : {0, 1})
            scene.lighting().drawPass(pass, view, scene.lights(), counters);
    }
};

LoadedScene& loaded() {
    static LoadedScene scene;
    static const bool reported = [] {
        if (!scene.tool) std::fprintf(stderr, "bench_render: %s\n", scene.error.c_str());
        return true;
    }();
    (void)reported;
    return scene;
}

int tourKey(int which) { return which * loaded().path().count() / TourKeysTimed; }

struct Figures {
    double oursMs = 0, withDriverMs = 0;
    FrameCounters counters;
};
std::map<int, Figures> figures;

void frameInOurCode(benchmark::State& state) {
    LoadedScene& s = loaded();
    if (!s.tool) return state.SkipWithError(s.error.c_str());
    const int key = tourKey(int(state.range(0)));
    FrameCounters counters;
    {
        const NoopGl silent;
        for (auto _ : state) {
            counters.clear();
            s.renderBothPasses(s.path().key(key), &counters);
        }
    }
    figures[key].counters = counters;
    state.counters["polygons"] = counters.polygonsDrawn;
    state.counters["light_passes"] = counters.lightPasses;
}

void saveFrame(const std::string& file) {
    const RgbPicture picture = loaded().tool->readBackBuffer();
    std::string error;
    if (!writePng(file, picture.rgb.data(), uint32_t(picture.width), uint32_t(picture.height), 3, error))
        std::fprintf(stderr, "bench_render: %s\n", error.c_str());
}

// The same frame without counters asked for: what counting costs.
void frameInOurCodeUncounted(benchmark::State& state) {
    LoadedScene& s = loaded();
    if (!s.tool) return state.SkipWithError(s.error.c_str());
    const PathKey& key = s.path().key(tourKey(int(state.range(0))));
    {
        const NoopGl silent;
        for (auto _ : state) s.renderBothPasses(key, nullptr);
    }
}

void frameWithDriver(benchmark::State& state) {
    LoadedScene& s = loaded();
    if (!s.tool) return state.SkipWithError(s.error.c_str());
    const int key = tourKey(int(state.range(0)));
    auto drawFrame = [&] {
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LEQUAL);
        s.renderBothPasses(s.path().key(key), nullptr);
        gl.glFinish();
    };
    // Untimed: the driver compiles its shaders for each new state combination on first use,
    // which a running demo pays once, not every frame.
    drawFrame();
    for (auto _ : state) drawFrame();
    if (!frameDir.empty()) saveFrame(frameDir + "/key_" + std::to_string(key) + ".png");
}

// The driver's frames come first: against the GL that does nothing the renderer's cache
// records state the driver never got, so no real frame may follow those.
BENCHMARK(frameWithDriver)->DenseRange(0, TourKeysTimed - 1)->ArgName("key_quarter")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(frameInOurCode)->DenseRange(0, TourKeysTimed - 1)->ArgName("key_quarter")->Unit(benchmark::kMillisecond);
BENCHMARK(frameInOurCodeUncounted)->Arg(0)->ArgName("key_quarter")->Unit(benchmark::kMillisecond);

// The per-key table: our code, the whole frame, the driver's share, and the counters.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const std::string name = run.benchmark_name();
            if (run.error_occurred || run.run_type != Run::RT_Iteration || name.find("Uncounted") != std::string::npos)
                continue;
            const int quarter = std::atoi(name.substr(name.rfind(':') + 1).c_str());
            const double ms = run.GetAdjustedRealTime() * (run.time_unit == benchmark::kMillisecond ? 1 : 1e-6);
            Figures& f = figures[tourKey(quarter)];
            (name.rfind("frameInOurCode", 0) == 0 ? f.oursMs : f.withDriverMs) = ms;
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        std::printf("\n%dx%d, %s path\n", options.width, options.height,
                    loaded().tool ? lightingPathName(loaded().tool->scene().lightingPath()) : "no");
        std::printf("key  ours ms  frame ms  driver ms  nodes  polygons  light passes  black  draw calls  light draws"
                    "  state sent  skipped\n");
        for (const auto& [key, f] : figures) {
            const FrameCounters& c = f.counters;
            std::printf("%3d  %7.3f  %8.2f  %9.2f  %5u  %8u  %12u  %5u  %10u  %11u  %10llu  %7llu\n", key, f.oursMs,
                        f.withDriverMs, f.withDriverMs - f.oursMs, c.nodesVisited, c.polygonsDrawn, c.lightPasses,
                        c.blackFills, c.drawCalls, c.lightDraws, (unsigned long long)c.stateCallsSent,
                        (unsigned long long)c.stateCallsSkipped);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        if (std::strncmp(a, "--run-dir=", 10) == 0) options.runDirectory = a + 10;
        if (std::strncmp(a, "--level=", 8) == 0) options.levelFile = a + 8;
        if (std::strncmp(a, "--frames=", 9) == 0) frameDir = a + 9;
        if (std::strncmp(a, "--size=", 7) == 0) std::sscanf(a + 7, "%dx%d", &options.width, &options.height);
        if (std::strncmp(a, "--lighting=", 11) == 0) {
            LightingRequest request;
            if (!parseLightingRequest(a + 11, request)) {
                std::fprintf(stderr, "bench_render: --lighting=%s\n", lightingPathChoices());
                return 2;
            }
            options.lighting = request;
        }
    }
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
