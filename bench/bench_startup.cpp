// Where the demo's start-up goes: each step of the scene loading on its own, the whole
// load, and the first frame, in a hidden window on the real driver (llvmpipe in CI).
// The content is the build's own (build*/out).
//
//   bench_startup [google benchmark flags]      needs a display (xvfb-run)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/cpu_clock.h"
#include "app/scene.h"
#include "app/scene_frame.h"
#include "gfx/gl/extension_report.h"
#include "platform/gl_window.h"
#include "world/level_reader.h"
#include "base/text_tokenizer.h"

namespace {

// Times the start-up steps separately and then together, each as a function registered at the end
// of the file. Steps that need GL call context() before their loop, so opening the shared window
// is not part of their time. Where a step leaves objects behind, they are shut down with the timer
// stopped. The renderer steps share registerImages() and the level steps share readDemoLevel(), so
// each works on the same content.
const std::string runDirectory = PPL_RUN_DIR;
// The literals are joined by the compiler, so the macro must expand to a string literal. File
// names are appended directly, which is why the trailing slash is needed.
const std::string textureFolder = PPL_RUN_DIR "/../Textures/";
constexpr int Width = 1024, Height = 768;

// The names matter beyond finding the files: registerImages() treats those containing "Bump" as
// height images for normal maps.
const char* const imageFiles[] = {"Font2.dds",      "pearl.jpg",          "Corona2.png",   "wood.dds",
                                  "woodBump.png",   "Fieldstone.dds",     "FieldstoneBump.png",
                                  "brickfloor.dds", "brickfloorBump.png", "metal.dds",     "metalBump.png",
                                  "rnd_lite1.dds",  "rnd_lite1Bump.png"};

// Case-sensitive: true for "woodBump.png", false for "wood.dds".
bool isBump(const std::string& file) { return file.find("Bump") != std::string::npos; }

platform::WindowConfig hiddenWindow() {
    platform::WindowConfig config;
    config.title = "bench_startup";
    config.width = Width;
    config.height = Height;
    config.hidden = true;
    return config;
}

// One window and context for the steps that need a current context.
platform::GlWindow& context() {
    // The lambda runs once, at the first call. On failure it ends the process, so callers always
    // get a window and need no check.
    static std::unique_ptr<platform::GlWindow> window = [] {
        std::string error;
        auto made = platform::GlWindow::create(hiddenWindow(), error);
        // The window has to come first, as the GL entry points are loaded for its context; if
        // there is none, the loader is not called.
        if (!made || !loadGlCore(platform::glProcAddress)) {
            std::fprintf(stderr, "bench_startup: no GL context: %s\n", error.c_str());
            std::exit(1);
        }
        gl.glViewport(0, 0, Width, Height);
        checkExtensions(glExtensions, platform::glProcAddress);
        return made;
    }();
    return *window;
}

void registerImages(Renderer& renderer) {
    for (const char* file : imageFiles) {
        const int index = renderer.addTexture((textureFolder + file).c_str());
        // A negative index is not passed on, so an image that could not be added is left out and
        // the rest still go in.
        if (index >= 0 && isBump(file)) {
            renderer.makeNormalMap(index);
            renderer.setTextureInternalFormat(index, GL_RGB5);
        }
    }
}

// Builds the material table and the tokenizer anew on each call, so levelRead times those along
// with the reading.
std::vector<Polygon> readDemoLevel() {
    MaterialTable materials;
    addDemoMaterials(materials);
    TextTokenizer tokenizer;
    std::vector<Polygon> polygons;
    readLevel(tokenizer, (runDirectory + "/testbana2.t3d").c_str(), polygons, materials);
    return polygons;
}

void windowAndContext(benchmark::State& state) {
    for (auto _ : state) {
        std::string error;
        // The window is destroyed at the end of each iteration with the timer running, so the
        // result covers opening and closing.
        auto window = platform::GlWindow::create(hiddenWindow(), error);
        benchmark::DoNotOptimize(window.get());
    }
}

void cpuClock(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(measureCpuClock());
}

void extensions(benchmark::State& state) {
    context();
    // context() has already made this check once, so the loop times repeated checks on a loaded
    // context.
    for (auto _ : state) benchmark::DoNotOptimize(checkExtensions(glExtensions, platform::glProcAddress));
}

void lookupTextures(benchmark::State& state) {
    context();
    for (auto _ : state) {
        // Covers constructing the renderer and adding the three textures. uploadAll() is not
        // called here; the upload benchmark times it.
        Renderer renderer;
        renderer.addNormalizationCubeMap(32);
        renderer.addAttenuationVolume(32);
        renderer.addLightVectorVolume(64);
        state.PauseTiming();
        renderer.shutdown();
        state.ResumeTiming();
    }
}

void imageTextures(benchmark::State& state) {
    context();
    for (auto _ : state) {
        Renderer renderer;
        registerImages(renderer);
        state.PauseTiming();
        renderer.shutdown();
        state.ResumeTiming();
    }
}

void levelRead(benchmark::State& state) {
    // Declared outside the loop so that the counter can report the last reading's polygon count.
    size_t polygons = 0;
    for (auto _ : state) polygons = readDemoLevel().size();
    state.counters["polygons"] = double(polygons);
}

void treeBuild(benchmark::State& state) {
    const std::vector<Polygon> level = readDemoLevel();
    for (auto _ : state) {
        state.PauseTiming();
        // build() takes its polygons by move, so each iteration needs a fresh copy, made while the
        // timer is stopped. The tree's destruction at the end of the iteration is timed.
        std::vector<Polygon> copy = level;
        state.ResumeTiming();
        BspTree tree;
        tree.build(std::move(copy));
        benchmark::DoNotOptimize(tree.nodeCount());
    }
}

void upload(benchmark::State& state) {
    context();
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the renderer can be destroyed by reset() while the timer is
        // still stopped.
        auto renderer = std::make_unique<Renderer>();
        renderer->addNormalizationCubeMap(32);
        renderer->addAttenuationVolume(32);
        renderer->addLightVectorVolume(64);
        registerImages(*renderer);
        state.ResumeTiming();
        renderer->uploadAll();
        // Waits until the driver has carried out the uploads, so their cost does not slip into the
        // untimed part.
        gl.glFinish();
        state.PauseTiming();
        renderer->shutdown();
        renderer.reset();
        state.ResumeTiming();
    }
}

void wholeScene(benchmark::State& state) {
    context();
    SceneOptions options;
    options.runDirectory = runDirectory;
    for (auto _ : state) {
        SceneLoad load = Scene::load(options);
        gl.glFinish();
        state.PauseTiming();
        // Destroys the scene untimed and before the next load, so two scenes never exist at once.
        load.scene.reset();
        state.ResumeTiming();
    }
}

void firstFrame(benchmark::State& state) {
    context();
    SceneOptions options;
    options.runDirectory = runDirectory;
    SceneLoad load = Scene::load(options);
    Settings settings;  // 1024 x 768, as the demo starts
    for (auto _ : state) {
        // The scene is loaded once, ahead of the loop, but the frame object and the view are new
        // in each iteration, so their setup is timed with the rendering.
        SceneFrame frame(*load.scene);
        ViewState view;
        frame.render(settings, view, {});
        context().swapBuffers();
        gl.glFinish();
    }
}

}  // namespace

// Benchmarks run in the order registered unless flags change it, so these windows are closed
// before context() opens the one that stays.
BENCHMARK(windowAndContext)->Unit(benchmark::kMillisecond);
BENCHMARK(cpuClock)->Unit(benchmark::kMillisecond);
BENCHMARK(extensions)->Unit(benchmark::kMillisecond);
BENCHMARK(lookupTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(imageTextures)->Unit(benchmark::kMillisecond);
BENCHMARK(levelRead)->Unit(benchmark::kMillisecond);
BENCHMARK(treeBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(upload)->Unit(benchmark::kMillisecond);
BENCHMARK(wholeScene)->Unit(benchmark::kMillisecond);
BENCHMARK(firstFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
