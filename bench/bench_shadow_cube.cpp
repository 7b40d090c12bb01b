// The cost of the lights' shadow cubes over the demo level's triangles, on the real driver
// (Mesa under Xvfb here), and the memory of each storage form:
// - cull: a light's triangles culled to its cube on the CPU (world/light_cube_cull.h) and
//   turned into element lists;
// - cube: one light's six faces drawn from element lists culled at load, up to glFinish, at
//   128, 256 and 512 texels a face, in each form (R16 and packed RGBA8 for #version 120, the
//   16-bit depth form for 330 core: its caster compiles in this compatibility context too);
// - frame: what the wandering light costs a frame: cull, upload its elements, draw, finish;
// - all: every light's cube, as a load that makes them all would.
// The lights stand as at scene time 0, each at the largest radius its animation gives it.
//
//   xvfb-run -a -s "-screen 0 1024x768x24" bench_shadow_cube [--run-dir=DIR] [--level=FILE]
//       [google benchmark flags]

#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/lights.h"
#include "base/file_bytes.h"
#include "base/text_tokenizer.h"
#include "bench/best_run_reporter.h"
#include "bench/hidden_context.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_framebuffer.h"
#include "gfx/renderer.h"
#include "gfx/shadow_cube_map.h"
#include "render/shadow_caster_pass.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"
#include "world/light_cube_cull.h"

namespace {

// Measures shadow-cube work through a single Level shared by the benchmarks: level() loads it on
// first use, with its window, triangles, lights and GL buffers. The drawing benchmarks then build
// a CubeKit for one storage form and face size, bind the element buffer that their ranges refer
// to, and draw through the kit. main() must read the two options before anything calls level(),
// since the load happens once and uses them. Times travel from the benchmarks to the printed table
// by name, so registration and table build their names with the same functions.
std::string runDirectory = PPL_RUN_DIR;
std::string levelFile;

// Both registerAll() and the summary loop over these sizes and the forms below, so a value added
// here gains its benchmarks and its table row together.
constexpr int FaceSizes[] = {128, 256, 512};
constexpr ShadowCubeStorage Forms[] = {ShadowCubeStorage::DistanceR16, ShadowCubeStorage::DistanceRgba8,
                                       ShadowCubeStorage::Depth16};
// The wandering light, a still one of the outer ring and a pulsing one of the inner.
constexpr int TimedLights[] = {0, 9, 1};

// The key is part of the benchmark names as well as the first table column. A form that is neither
// of the two tested ends up as "depth16", so a new form needs a branch of its own or its names
// collide.
const char* formKey(ShadowCubeStorage storage) {
    return storage == ShadowCubeStorage::DistanceR16     ? "r16"
           : storage == ShadowCubeStorage::DistanceRgba8 ? "rgba8"
                                                         : "depth16";
}

// The level's triangles in one vertex buffer, three vertices a triangle, and every light's
// culled elements in one static element buffer.
struct Level {
    // Declared before the renderer because members are destroyed in reverse order: the renderer
    // goes while the window still exists.
    std::unique_ptr<platform::GlWindow> window;
    std::unique_ptr<Renderer> renderer;  // the caster programs'
    std::string error;
    std::vector<ShadowTriangle> triangles;
    // Three entries a triangle, in the order of triangles: the index of each corner in the vertex
    // buffer.
    std::vector<GLuint> triangleVertices;
    std::vector<Light> lights;
    std::vector<LightMotion> motions;
    // Same index as lights and motions. Each entry describes one light's part of the static
    // element buffer, so it is only good for drawing while that buffer is bound.
    std::vector<ShadowCubeElements> lightElements;
    // Summed over the lights, so a triangle that several lights reach is counted more than once.
    size_t culledTriangles = 0;
    GLuint vertexBuffer = 0, staticElements = 0, streamElements = 0;

    Level() {
        TextTokenizer tokenizer;
        MaterialTable materials;
        addDemoMaterials(materials);
        std::vector<Polygon> polygons;
        // A level given on the command line replaces the default path entirely; the run directory
        // is not put in front of it.
        const std::string path = levelFile.empty() ? runDirectory + "/testbana2.t3d" : levelFile;
        const FileReadResult read = readLevel(tokenizer, path.c_str(), polygons, materials);
        // Returning here leaves the triangles empty and the window null, the two things the
        // benchmarks test, so each of them skips with this message instead of running.
        if (read != FileReadResult::Ok) {
            error = path + " " + describeFileRead(read);
            return;
        }
        BspTree tree;
        // The polygons are moved into the tree, and the triangles are then taken from the tree's
        // own list, not from the vector read above.
        tree.build(std::move(polygons));
        triangles = shadowTrianglesOf(tree.polygons());
        lights = createLights();
        // The animation step comes before the motions are described and before the culling below,
        // which reads the positions it leaves in lights.
        LightAnimation animation;
        animateLights(lights, 0, animation);
        motions = describeLightMotion(lights);

        window = bench_support::openHiddenContext(error);
        if (!window) return;
        renderer = std::make_unique<Renderer>();
        if (!loadGl2Core(platform::glProcAddress).loaded) {
            error = "no GL 2.0";
            return;
        }
        const FramebufferLoad framebuffers = loadFramebufferObjects(platform::glProcAddress);
        if (!framebuffers.loaded) {
            error = framebuffers.reason;
            return;
        }
        std::vector<float> positions;
        for (const ShadowTriangle& t : triangles)
            for (const Vec3& corner : t.corners) {
                // The index is taken before the corner is appended. The first corner of the second
                // triangle finds 9 floats stored and gets 9 / 3 = 3. Corners shared by triangles
                // are stored again for each of them.
                triangleVertices.push_back(GLuint(positions.size() / 3));
                positions.insert(positions.end(), {corner.x, corner.y, corner.z});
            }
        std::vector<GLuint> elements;
        LightCubeTriangles culled;
        for (size_t i = 0; i < lights.size(); ++i) {
            cullTrianglesToLight(triangles, lights[i].position, motions[i].largestRadius, culled);
            culledTriangles += culled.total();
            // The element list is not cleared between lights: each light's elements follow those
            // of the lights before it, and one upload serves them all.
            lightElements.push_back(appendShadowElements(culled, triangleVertices, elements));
        }
        GLuint buffers[3];
        gl2.glGenBuffers(3, buffers);
        vertexBuffer = buffers[0];
        staticElements = buffers[1];
        streamElements = buffers[2];
        gl2.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
        gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(positions.size() * sizeof(float)), positions.data(),
                         GL_STATIC_DRAW);
        gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, staticElements);
        gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(elements.size() * sizeof(GLuint)), elements.data(),
                         GL_STATIC_DRAW);
        // The pointer call records the buffer bound to GL_ARRAY_BUFFER at this moment, so the
        // vertex buffer has to be bound first. Stride 0 means tightly packed, 12 bytes a vertex,
        // and the null pointer is offset 0 in that buffer. The benchmarks later switch only the
        // element buffer and rely on this setup staying in place.
        gl2.glVertexAttribPointer(ShadowPositionAttribute, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
        gl2.glEnableVertexAttribArray(ShadowPositionAttribute);
        // With GL_LESS the nearest surface along each direction wins, whatever the order of the
        // triangles. The depth mask must be on for depth writes, and for depth clears too.
        gl.glEnable(GL_DEPTH_TEST);
        gl.glDepthFunc(GL_LESS);
        gl.glDepthMask(GL_TRUE);
    }
};

// The function's static is built at the first call and never again, so a failed load is not
// retried. The benchmarks call this ahead of their timed loops, which keeps the loading out of the
// results.
Level& level() {
    static Level loaded;
    return loaded;
}

// A form at a size: the map, its target and the caster program.
struct CubeKit {
    std::unique_ptr<ShadowCubeMap> map;
    std::unique_ptr<ShadowCubeTarget> target;
    std::unique_ptr<ShadowCasterPass> pass;
    std::string error;
    // Each step runs only if the one before it succeeded, and the first failure leaves its message
    // in error. A pass therefore implies a map and a target, which is why ok() tests the pass
    // alone.
    CubeKit(Renderer& renderer, ShadowCubeStorage storage, int size) {
        const ShaderLanguage language =
            isDistanceStorage(storage) ? ShaderLanguage::Glsl120 : ShaderLanguage::Glsl330Core;
        map = ShadowCubeMap::create(storage, size, error);
        if (map) target = ShadowCubeTarget::create(storage, size, error);
        if (target) pass = ShadowCasterPass::build(renderer, language, storage, error);
    }
    bool ok() const { return pass != nullptr; }
    // The light number indexes both lights and motions. The elements must belong to the element
    // buffer bound at the time of the call; the callers bind it beforehand.
    bool draw(Level& l, int light, const ShadowCubeElements& elements) {
        return pass->draw(*l.renderer, *target, *map, l.lights[size_t(light)].position,
                          l.motions[size_t(light)].largestRadius, elements, &error);
    }
};

void cull(benchmark::State& state, int light) {
    Level& l = level();
    if (l.triangles.empty()) return state.SkipWithError(l.error.c_str());
    LightCubeTriangles culled;
    std::vector<GLuint> elements;
    for (auto _ : state) {
        cullTrianglesToLight(l.triangles, l.lights[size_t(light)].position, l.motions[size_t(light)].largestRadius,
                             culled);
        // Elements are appended, so without the clear the list would grow with every iteration.
        // Clearing keeps the capacity, and later iterations need no new allocation.
        elements.clear();
        benchmark::DoNotOptimize(appendShadowElements(culled, l.triangleVertices, elements));
    }
    // Read after the loop: culled still holds the result of the last iteration.
    state.counters["triangles"] = double(culled.total());
    state.counters["of"] = double(l.triangles.size());
}

void cube(benchmark::State& state, ShadowCubeStorage storage, int size, int light) {
    Level& l = level();
    if (!l.window) return state.SkipWithError(l.error.c_str());
    CubeKit kit(*l.renderer, storage, size);
    if (!kit.ok()) return state.SkipWithError(kit.error.c_str());
    // The ranges in lightElements were made for the static buffer. A frame benchmark may have left
    // the stream buffer bound, so it is bound again here.
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.staticElements);
    // Untimed: the driver makes its machine code at the first draw.
    if (!kit.draw(l, light, l.lightElements[size_t(light)])) return state.SkipWithError(kit.error.c_str());
    // Waits for the warm-up draw, which would otherwise finish inside the first timed iteration.
    gl.glFinish();
    for (auto _ : state) {
        kit.draw(l, light, l.lightElements[size_t(light)]);
        // GL calls may return before the drawing is done; the finish puts the whole cost of the
        // cube inside its own iteration.
        gl.glFinish();
    }
}

void wanderingFrame(benchmark::State& state, ShadowCubeStorage storage, int size) {
    Level& l = level();
    if (!l.window) return state.SkipWithError(l.error.c_str());
    CubeKit kit(*l.renderer, storage, size);
    if (!kit.ok()) return state.SkipWithError(kit.error.c_str());
    LightCubeTriangles culled;
    std::vector<GLuint> elements;
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.streamElements);
    auto frame = [&] {
        cullTrianglesToLight(l.triangles, l.lights[0].position, l.motions[0].largestRadius, culled);
        elements.clear();
        const ShadowCubeElements faces = appendShadowElements(culled, l.triangleVertices, elements);
        // Replaces the buffer's whole contents each frame. As the list was cleared first, the
        // ranges in faces count from the start of the new data. The stream buffer must still be
        // bound here and during the draw.
        gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(elements.size() * sizeof(GLuint)), elements.data(),
                         GL_STREAM_DRAW);
        kit.draw(l, 0, faces);
        gl.glFinish();
    };
    // One untimed frame first, so that the first draw's one-off work in the driver stays out of
    // the loop.
    frame();
    for (auto _ : state) frame();
}

void everyLight(benchmark::State& state, ShadowCubeStorage storage, int size) {
    Level& l = level();
    if (!l.window) return state.SkipWithError(l.error.c_str());
    CubeKit kit(*l.renderer, storage, size);
    if (!kit.ok()) return state.SkipWithError(kit.error.c_str());
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, l.staticElements);
    auto all = [&] {
        // One map drawn over and over: the draws cost the same as into maps of their own.
        for (size_t i = 0; i < l.lights.size(); ++i) kit.draw(l, int(i), l.lightElements[i]);
        // One finish for the whole set, not one a light, so this time need not equal the sum of
        // single-cube times.
        gl.glFinish();
    };
    all();
    for (auto _ : state) all();
    state.counters["triangles"] = double(l.culledTriangles);
}

// For example "cube/r16/256/light9". The summary finds a time by this exact string.
std::string cubeName(ShadowCubeStorage storage, int size, int light) {
    return std::string("cube/") + formKey(storage) + "/" + std::to_string(size) + "/light" + std::to_string(light);
}
std::string frameName(ShadowCubeStorage storage, int size) {
    return std::string("frame/") + formKey(storage) + "/" + std::to_string(size);
}
std::string allName(ShadowCubeStorage storage, int size) {
    return std::string("all/") + formKey(storage) + "/" + std::to_string(size);
}

// Adds 3 cull benchmarks and, for each of the 9 pairs of form and size, 3 cubes, a frame and an
// all: 48 in total. The lambdas capture by value because they run after these loops have ended.
void registerAll() {
    for (const int light : TimedLights)
        benchmark::RegisterBenchmark(("cull/light" + std::to_string(light)).c_str(), [light](benchmark::State& s) {
            cull(s, light);
        })->Unit(benchmark::kMicrosecond);
    for (const ShadowCubeStorage storage : Forms)
        for (const int size : FaceSizes) {
            // The drawing benchmarks use wall time. The default, the main thread's CPU time, would
            // miss work done on the driver's threads and time spent waiting in glFinish.
            for (const int light : TimedLights)
                benchmark::RegisterBenchmark(cubeName(storage, size, light).c_str(),
                                             [=](benchmark::State& s) { cube(s, storage, size, light); })
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime();
            benchmark::RegisterBenchmark(frameName(storage, size).c_str(),
                                         [=](benchmark::State& s) { wanderingFrame(s, storage, size); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::RegisterBenchmark(allName(storage, size).c_str(),
                                         [=](benchmark::State& s) { everyLight(s, storage, size); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
}

class SummaryReporter : public bench_support::BestRunReporter {
public:
    void Finalize() override {
        // The base class finishes its own report before the table is printed.
        BestRunReporter::Finalize();
        const Level& l = level();
        std::printf("\n%zu triangles; %zu lights, %zu of them still\n", l.triangles.size(), l.lights.size(),
                    countStill(l));
        std::printf("cull (CPU), best ms:");
        for (const int light : TimedLights)
            std::printf("  light %d %.3f", light, ms("cull/light" + std::to_string(light)));
        // The headings, and the row lookups below, spell out lights 0, 9 and 1. They have to
        // change together with TimedLights.
        std::printf(
            "\n\nform     face  light 0 ms  light 9 ms  light 1 ms  light 0 a frame ms  all lights ms"
            "  a map MiB  still maps MiB  all maps MiB  target MiB\n");
        const double MiB = 1024.0 * 1024.0;
        for (const ShadowCubeStorage storage : Forms)
            for (const int size : FaceSizes) {
                const double map = double(shadowCubeBytes(storage, size));
                std::printf("%-7s  %4d  %10.2f  %10.2f  %10.2f  %18.2f  %13.2f  %9.2f  %14.2f  %12.2f  %10.2f\n",
                            formKey(storage), size, ms(cubeName(storage, size, 0)), ms(cubeName(storage, size, 9)),
                            ms(cubeName(storage, size, 1)), ms(frameName(storage, size)), ms(allName(storage, size)),
                            map / MiB, map * double(countStill(l)) / MiB, map * double(l.lights.size()) / MiB,
                            double(shadowTargetBytes(storage, size)) / MiB);
            }
    }

private:
    // Turns seconds into milliseconds: 0.0025 becomes 2.5.
    double ms(const std::string& name) const { return best(name) * 1000; }
    static size_t countStill(const Level& l) {
        size_t still = 0;
        // Adds 1 for each light whose position does not change, whatever its radius does, since
        // the cubes are made for the largest radius.
        for (const LightMotion& m : l.motions) still += !m.positionChanges();
        return still;
    }
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // The numbers are the lengths of the prefixes, so the value starts right after the equals
        // sign. If an option is repeated, the last one counts. Both stay in argv, where Initialize
        // leaves arguments it does not know.
        if (std::strncmp(argv[i], "--run-dir=", 10) == 0) runDirectory = argv[i] + 10;
        if (std::strncmp(argv[i], "--level=", 8) == 0) levelFile = argv[i] + 8;
    }
    benchmark::Initialize(&argc, argv);
    registerAll();
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
