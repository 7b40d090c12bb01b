// Tree build time: the real build against the plain reference build (every candidate against
// every polygon, one thread), on generated levels of rooms, pillars and stairs and on the
// largest real level; and the real build alone on two very large maps, 200,000 floor tiles in
// one plane and 200,000 small random triangles (far beyond what the reference can build), and on
// 300 large triangles that cross one another, cut into a hundred thousand pieces, where the
// budget of pieces is drawn from at every cut. The real build runs once on one thread, so that
// its ratio to the reference is the algorithm's alone, and once on N threads, reported as a
// figure of its own. Prints a summary with both speed-ups and the build's growth exponent.
//
//   bench_bsp [--threads=N] [google benchmark flags]   (threads default 2; 0 = one per hardware thread)
//   e.g. taskset -c 0,1 bench_bsp --benchmark_repetitions=3   for the two-core figures

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>

#include "bench/best_run_reporter.h"
#include "tests/support/generated_levels.h"
#include "tests/support/reference_bsp.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

unsigned buildThreads = 2;
constexpr int levelSizes[] = {1000, 2000, 5000, 10000};
const char* const largestRealLevel = PPL_TESTDATA_DIR "/t3d/nist_worldgen_Cubicle.t3d";

const std::vector<Polygon>& generatedLevel(int polygons) {
    static std::map<int, std::vector<Polygon>> cache;
    auto found = cache.find(polygons);
    if (found == cache.end()) found = cache.emplace(polygons, generated_levels::roomsLevel(polygons, 2024)).first;
    return found->second;
}

constexpr int largeMapSize = 200000;

const std::vector<Polygon>& largeMap(const std::string& kind) {
    static std::map<std::string, std::vector<Polygon>> cache;
    auto found = cache.find(kind);
    if (found == cache.end())
        found = cache.emplace(kind, kind == "grid"        ? generated_levels::quadGrid(largeMapSize)
                                    : kind == "triangles" ? generated_levels::randomTriangles(largeMapSize, 2024)
                                                          : generated_levels::crossingTriangles(300, 2024))
                    .first;
    return found->second;
}

// Read once before any benchmark runs; a level that cannot be read ends the program, since a
// figure for an empty tree would look like a very fast build.
std::vector<Polygon> realPolygons;

bool readRealLevel() {
    MaterialTable materials;
    addDemoMaterials(materials);
    TextTokenizer tokenizer;
    if (readLevel(tokenizer, largestRealLevel, realPolygons, materials) != FileReadResult::Ok) {
        std::fprintf(stderr, "bench_bsp: cannot read %s\n", largestRealLevel);
        return false;
    }
    if (realPolygons.empty()) {
        std::fprintf(stderr, "bench_bsp: no polygons in %s\n", largestRealLevel);
        return false;
    }
    return true;
}

template <class Build>
void timeBuilds(benchmark::State& state, const std::vector<Polygon>& level, Build build) {
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<Polygon> copy = level;
        state.ResumeTiming();
        nodes = build(std::move(copy));
    }
    state.counters["polygons"] = double(level.size());
    state.counters["nodes"] = nodes;
}

int fastBuild(std::vector<Polygon> polygons, unsigned threads) {
    BspTree tree;
    tree.build(std::move(polygons), {threads});
    return tree.nodeCount();
}
int fastBuildOneThread(std::vector<Polygon> polygons) { return fastBuild(std::move(polygons), 1); }
int fastBuildThreaded(std::vector<Polygon> polygons) { return fastBuild(std::move(polygons), buildThreads); }

bool threadedRuns() { return buildThreads != 1; }

int referenceBuild(std::vector<Polygon> polygons) {
    return int(reference_bsp::build(std::move(polygons)).nodes.size());
}

// Names: fast1/ (one thread), fastN/ (buildThreads threads) and reference/, then the level.
void registerAll() {
    for (const int size : levelSizes) {
        const std::string level = "rooms/" + std::to_string(size);
        benchmark::RegisterBenchmark(("fast1/" + level).c_str(), [size](benchmark::State& s) {
            timeBuilds(s, generatedLevel(size), fastBuildOneThread);
        })->Unit(benchmark::kMillisecond)->MinTime(0.5);
        if (threadedRuns())
            benchmark::RegisterBenchmark(("fastN/" + level).c_str(), [size](benchmark::State& s) {
                timeBuilds(s, generatedLevel(size), fastBuildThreaded);
            })->Unit(benchmark::kMillisecond)->MinTime(0.5);
        benchmark::RegisterBenchmark(("reference/" + level).c_str(), [size](benchmark::State& s) {
            timeBuilds(s, generatedLevel(size), referenceBuild);
        })->Unit(benchmark::kMillisecond)->Iterations(1);
    }
    benchmark::RegisterBenchmark("fast1/real/Cubicle", [](benchmark::State& s) {
        timeBuilds(s, realPolygons, fastBuildOneThread);
    })->Unit(benchmark::kMillisecond);
    if (threadedRuns())
        benchmark::RegisterBenchmark("fastN/real/Cubicle", [](benchmark::State& s) {
            timeBuilds(s, realPolygons, fastBuildThreaded);
        })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reference/real/Cubicle", [](benchmark::State& s) {
        timeBuilds(s, realPolygons, referenceBuild);
    })->Unit(benchmark::kMillisecond);
    for (const std::string kind : {"grid", "triangles", "crossing"}) {
        const std::string level = "large/" + kind;
        benchmark::RegisterBenchmark(("fast1/" + level).c_str(), [kind](benchmark::State& s) {
            timeBuilds(s, largeMap(kind), fastBuildOneThread);
        })->Unit(benchmark::kMillisecond)->Iterations(1);
        if (threadedRuns())
            benchmark::RegisterBenchmark(("fastN/" + level).c_str(), [kind](benchmark::State& s) {
                timeBuilds(s, largeMap(kind), fastBuildThreaded);
            })->Unit(benchmark::kMillisecond)->Iterations(1);
    }
}

void printSummary(const bench_support::BestRunReporter& measured) {
    std::printf("\nTree build (best run). Algorithm: the fast build on one thread against the reference, also on\n"
                "one thread. Threads: the fast build on %u threads against itself on one.\n",
                buildThreads);
    std::printf("%-10s %14s %12s %10s %12s %10s\n", "level", "reference (ms)", "fast 1t (ms)", "algorithm",
                "fast Nt (ms)", "threads");
    auto cell = [&](const char* key, const std::string& level) { return measured.best(key + level); };
    auto row = [&](const std::string& label, const std::string& level) {
        const double reference = cell("reference/", level), one = cell("fast1/", level), many = cell("fastN/", level);
        if (one < 0) return;
        std::printf("%-10s ", label.c_str());
        if (reference >= 0)
            std::printf("%14.1f %12.1f %9.1fx", reference * 1e3, one * 1e3, reference / one);
        else
            std::printf("%14s %12.1f %10s", "-", one * 1e3, "-");
        if (many >= 0)
            std::printf(" %12.1f %9.2fx\n", many * 1e3, one / many);
        else
            std::printf(" %12s %10s\n", "-", "-");
    };
    for (const int size : levelSizes) row(std::to_string(size), "rooms/" + std::to_string(size));
    row("Cubicle", "real/Cubicle");
    row("grid 200k", "large/grid");
    row("tris 200k", "large/triangles");
    row("cross 300", "large/crossing");
    const double t2 = cell("fast1/", "rooms/2000"), t10 = cell("fast1/", "rooms/10000");
    if (t2 > 0 && t10 > 0)
        std::printf("growth exponent of the fast build (one thread), 2000 to 10000 polygons: %.2f\n",
                    std::log(t10 / t2) / std::log(5.0));
    const double r2 = cell("reference/", "rooms/2000"), r10 = cell("reference/", "rooms/10000");
    if (r2 > 0 && r10 > 0)
        std::printf("growth exponent of the reference build, 2000 to 10000 polygons: %.2f\n",
                    std::log(r10 / r2) / std::log(5.0));
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "--threads=", 10)) {
            buildThreads = unsigned(std::atoi(argv[i] + 10));
            argv[i--] = argv[--argc];
        }
    if (buildThreads == 0) buildThreads = std::max(1u, std::thread::hardware_concurrency());  // as the build reads 0
    benchmark::Initialize(&argc, argv);
    if (!readRealLevel()) return 1;
    registerAll();
    bench_support::BestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
