// Collision and line-of-sight queries per second on the demo level: camera moves sampled
// along the demo's tour, corrected as a frame corrects them (up to 50 collide calls), and
// sight lines from the tour to each of the 37 lights.
//
//   bench_collision [--level=FILE --path=FILE] [google benchmark flags]
//   (defaults: the level and tour the build generates in out/run)

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/camera_path.h"
#include "content/light_layout.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

std::string levelFile = PPL_RUN_DIR "/testbana2.t3d";
std::string pathFile = PPL_RUN_DIR "/path.pth";

struct Scene {
    BspTree tree;
    CameraPath path;
    std::vector<Vec3> tourPoints;  // the tour sampled at a tenth of a key
};

const Scene& scene() {
    static const Scene loaded = [] {
        Scene s;
        MaterialTable materials;
        addDemoMaterials(materials);
        TextTokenizer tokenizer;
        std::vector<Polygon> polygons;
        if (readLevel(tokenizer, levelFile.c_str(), polygons, materials) != FileReadResult::Ok || polygons.empty())
            std::fprintf(stderr, "bench_collision: no level in %s\n", levelFile.c_str());
        s.tree.build(std::move(polygons));
        if (!s.path.load(pathFile.c_str()) || s.path.count() == 0)
            std::fprintf(stderr, "bench_collision: no tour in %s\n", pathFile.c_str());
        for (float t = 0; t < float(s.path.count()); t += 0.1f) {
            const PathKey k = s.path.sample(t);
            s.tourPoints.emplace_back(k.x, k.y, k.z);
        }
        return s;
    }();
    return loaded;
}

struct Move {
    Vec3 previous, moved;
};

// From every tour point a step of the given length in a random direction: short ones are a
// frame of free flight, long ones a stalled frame.
std::vector<Move> movesOf(float length) {
    std::mt19937 rng(7);
    std::normal_distribution<float> g(0, 1);
    std::vector<Move> moves;
    for (const Vec3& p : scene().tourPoints) {
        Vec3 d(g(rng), g(rng), g(rng));
        d.normalize();
        moves.push_back({p, p + d * length});
    }
    return moves;
}

void collideMoves(benchmark::State& state) {
    const BspTree& tree = scene().tree;
    const std::vector<Move> moves = movesOf(float(state.range(0)));
    int64_t calls = 0, pushes = 0;
    for (auto _ : state) {
        for (const Move& m : moves) {
            Vec3 position = m.moved;
            for (int i = 0; i < 50; ++i) {
                ++calls;
                if (!tree.collide(position, m.previous, 50)) break;
                ++pushes;
            }
            benchmark::DoNotOptimize(position);
        }
    }
    state.SetItemsProcessed(calls);
    state.counters["calls_per_move"] = double(calls) / double(state.iterations() * moves.size());
    state.counters["pushes_per_move"] = double(pushes) / double(state.iterations() * moves.size());
}
BENCHMARK(collideMoves)->Arg(10)->Arg(60)->Arg(200)->ArgName("step")->Unit(benchmark::kMicrosecond);

void sightLinesToLights(benchmark::State& state) {
    const BspTree& tree = scene().tree;
    const auto lights = lightLayout();
    int64_t queries = 0, blocked = 0;
    for (auto _ : state) {
        for (const Vec3& eye : scene().tourPoints) {
            for (const PlacedLight& light : lights) {
                Vec3 hit;
                int polygon;
                blocked += tree.segmentBlocked(eye, light.position, hit, polygon);
                ++queries;
            }
        }
    }
    state.SetItemsProcessed(queries);
    state.counters["blocked_share"] = double(blocked) / double(queries);
}
BENCHMARK(sightLinesToLights)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--level=", 8) == 0) levelFile = argv[i] + 8;
        if (std::strncmp(argv[i], "--path=", 7) == 0) pathFile = argv[i] + 7;
    }
    benchmark::Initialize(&argc, argv);
    std::printf("level %s: %d nodes, depth %d; %zu tour points\n", levelFile.c_str(), scene().tree.nodeCount(),
                scene().tree.buildStats().depth, scene().tourPoints.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
