// Tree build time: the real build against the plain reference build (every candidate against
// every polygon, one thread), on generated levels of rooms, pillars and stairs and on the
// largest real level. Prints a summary with the speed-up and the build's growth exponent.
//
//   bench_bsp [--threads=N] [google benchmark flags]   (threads default 2)
//   e.g. taskset -c 0,1 bench_bsp --benchmark_repetitions=3   for the two-core figures

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <map>
#include <string>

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

const std::vector<Polygon>& realLevel() {
    static const std::vector<Polygon> polygons = [] {
        MaterialTable materials;
        addDemoMaterials(materials, {}, false);
        TextTokenizer tokenizer;
        std::vector<Polygon> out;
        readLevel(tokenizer, largestRealLevel, out, materials);
        return out;
    }();
    return polygons;
}

// Seconds per build, per benchmark name, for the summary.
std::map<std::string, double> measured;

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

int fastBuild(std::vector<Polygon> polygons) {
    BspTree tree;
    tree.build(std::move(polygons), {buildThreads});
    return tree.nodeCount();
}

int referenceBuild(std::vector<Polygon> polygons) {
    return int(reference_bsp::build(std::move(polygons)).nodes.size());
}

void registerAll() {
    for (const int size : levelSizes) {
        benchmark::RegisterBenchmark(("fast/rooms/" + std::to_string(size)).c_str(),
                                     [size](benchmark::State& s) { timeBuilds(s, generatedLevel(size), fastBuild); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.5);
        benchmark::RegisterBenchmark(
            ("reference/rooms/" + std::to_string(size)).c_str(),
            [size](benchmark::State& s) { timeBuilds(s, generatedLevel(size), referenceBuild); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    benchmark::RegisterBenchmark("fast/real/Cubicle",
                                 [](benchmark::State& s) { timeBuilds(s, realLevel(), fastBuild); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("reference/real/Cubicle",
                                 [](benchmark::State& s) { timeBuilds(s, realLevel(), referenceBuild); })
        ->Unit(benchmark::kMillisecond);
}

class RecordingReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // The best of the repetitions: on a shared machine the slower ones measure the neighbours.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
                const double seconds = run.real_accumulated_time / double(run.iterations);
                const auto [entry, added] = measured.emplace(run.run_name.function_name, seconds);
                if (!added) entry->second = std::min(entry->second, seconds);
            }
        ConsoleReporter::ReportRuns(runs);
    }
};

void printSummary() {
    std::printf("\nTree build (best run), %u thread(s) for the fast build; the reference uses one.\n", buildThreads);
    std::printf("%-10s %12s %14s %10s\n", "level", "fast (ms)", "reference (ms)", "speed-up");
    auto row = [](const std::string& label, const std::string& key) {
        const auto fast = measured.find("fast/" + key), reference = measured.find("reference/" + key);
        if (fast == measured.end()) return;
        std::printf("%-10s %12.1f", label.c_str(), fast->second * 1e3);
        if (reference != measured.end())
            std::printf(" %14.1f %9.1fx\n", reference->second * 1e3, reference->second / fast->second);
        else
            std::printf(" %14s %10s\n", "-", "-");
    };
    for (const int size : levelSizes) row(std::to_string(size), "rooms/" + std::to_string(size));
    row("Cubicle", "real/Cubicle");
    const auto t2 = measured.find("fast/rooms/2000"), t10 = measured.find("fast/rooms/10000");
    if (t2 != measured.end() && t10 != measured.end())
        std::printf("growth exponent of the fast build, 2000 to 10000 polygons: %.2f\n",
                    std::log(t10->second / t2->second) / std::log(5.0));
    const auto r2 = measured.find("reference/rooms/2000"), r10 = measured.find("reference/rooms/10000");
    if (r2 != measured.end() && r10 != measured.end())
        std::printf("growth exponent of the reference build, 2000 to 10000 polygons: %.2f\n",
                    std::log(r10->second / r2->second) / std::log(5.0));
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (!std::strncmp(argv[i], "--threads=", 10)) {
            buildThreads = unsigned(std::atoi(argv[i] + 10));
            argv[i--] = argv[--argc];
        }
    benchmark::Initialize(&argc, argv);
    registerAll();
    RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary();
    benchmark::Shutdown();
    return 0;
}
