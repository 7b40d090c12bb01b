// An editor's map read as its editor builds it: parse, brush transforms and CSG
// (readEditorMap), then the tree of the result, and the tour made for it, on generated maps of
// rooms, corridors, pillars and blocks of 100 to 1,200 brushes. The goal is under a second for
// the CSG of 300 brushes on one core (the CSG runs on one thread).
//
//   bench_csg [google benchmark flags]

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

#include "bench/best_run_reporter.h"
#include "tests/support/editor_map_text.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/editor_map.h"
#include "world/map_tour.h"

namespace {

// Both the registration loop in main and the rows of printSummary run over this list, so a new
// size appears in both. The goal line looks up csg/300 by name and needs 300 to stay here.
constexpr int mapSizes[] = {100, 300, 600, 1200};

// Each size is generated on first request and then kept. The benchmarks call this before their
// timed loops, so generating the text is never part of a figure. The returned reference stays good
// as later sizes are added, because std::map does not move its elements.
const std::string& mapText(int brushes) {
    static std::map<int, std::string> cache;
    auto found = cache.find(brushes);
    if (found == cache.end()) found = cache.emplace(brushes, map_fixture::generatedMap(brushes, 2024)).first;
    return found->second;
}

const MaterialTable& materials() {
    static const MaterialTable table = [] {
        MaterialTable t;
        addDemoMaterials(t);
        return t;
    }();
    return table;
}

void readMap(benchmark::State& state, int brushes) {
    const std::string& text = mapText(brushes);
    // Kept across iterations, so each read goes into the map left by the one before; the counters
    // below describe the last read.
    EditorMap map;
    for (auto _ : state) {
        if (readEditorMap(text, materials(), map) != MapReadStatus::Ok) state.SkipWithError("too complex");
        benchmark::DoNotOptimize(map.polygons.data());
    }
    state.counters["brushes"] = map.brushCounts.add + map.brushCounts.subtract + map.brushCounts.semiSolid;
    state.counters["faces"] = map.polygonCounts.intoCsg;
    state.counters["polygons"] = double(map.polygons.size());
    state.counters["pieces"] = double(map.csgPiecesMade);
}

void readAndBuild(benchmark::State& state, int brushes) {
    const std::string& text = mapText(brushes);
    int nodes = 0;
    for (auto _ : state) {
        // Fresh in each iteration, since build is handed its polygons by move. Making and
        // destroying the map and the tree therefore count in the time.
        EditorMap map;
        readEditorMap(text, materials(), map);
        BspTree tree;
        BspBuildOptions options{1};
        // The pointer comes from the map's own budget, so the map must outlive the build; only its
        // polygons are moved out.
        options.budget = map.budget.get();
        tree.build(std::move(map.polygons), options);
        nodes = tree.nodeCount();
    }
    state.counters["nodes"] = nodes;
}

void makeTour(benchmark::State& state, int brushes) {
    EditorMap map;
    readEditorMap(mapText(brushes), materials(), map);
    BspTree tree;
    // Reading and building are set-up here, done once outside the loop; only makeMapTour is timed.
    tree.build(map.polygons, {1});
    size_t keys = 0;
    for (auto _ : state) keys = makeMapTour(tree, map.start, map.lights).keys.size();
    state.counters["keys"] = double(keys);
}

void printSummary(const bench_support::BestRunReporter& measured) {
    std::printf("\nEditor's maps (best run, one thread): read with CSG, then also the tree, and the tour\n");
    std::printf("%-8s %12s %16s %10s\n", "brushes", "CSG (ms)", "CSG + tree (ms)", "tour (ms)");
    for (const int size : mapSizes) {
        // These keys must match the names registered in main. The best times are in seconds: 0.25
        // prints as 250.0 ms.
        const std::string n = std::to_string(size);
        std::printf("%-8d %12.1f %16.1f %10.1f\n", size, measured.best("csg/" + n) * 1e3,
                    measured.best("csg+tree/" + n) * 1e3, measured.best("tour/" + n) * 1e3);
    }
    const double goal = measured.best("csg/300");
    if (goal >= 0) std::printf("CSG of 300 brushes: %.3f s (goal: under 1 s)\n", goal);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const int size : mapSizes) {
        const std::string n = std::to_string(size);
        // The size is captured by value because the lambda runs later, in RunSpecifiedBenchmarks,
        // when the loop variable is gone.
        benchmark::RegisterBenchmark(("csg/" + n).c_str(), [size](benchmark::State& s) { readMap(s, size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("csg+tree/" + n).c_str(), [size](benchmark::State& s) { readAndBuild(s, size); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("tour/" + n).c_str(), [size](benchmark::State& s) { makeTour(s, size); })
            ->Unit(benchmark::kMillisecond);
    }
    bench_support::BestRunReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    printSummary(reporter);
    benchmark::Shutdown();
    return 0;
}
