// The frustum's polygon and plane tests over 10,000 polygons scattered around the camera,
// with the frame's projection (75 degrees, near 1, far 32000). The reference runs the same
// polygon test without stopping at the first plane that rejects, and differs in nothing else.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "world/frustum.h"

namespace {

constexpr int PolygonCount = 10000;
constexpr int VerticesPerPolygon = 4;

struct Scene {
    Frustum frustum;
    std::vector<Vec3> vertices;  // PolygonCount quads, one after the other
    std::vector<Plane> planes;   // each quad's plane
    int accepted = 0;
};

Scene makeScene() {
    Scene scene;
    const double f = 1.0 / std::tan(37.5 * std::numbers::pi / 180.0);
    float projection[16] = {};
    projection[0] = float(f * 3.0 / 4.0);
    projection[5] = float(f);
    projection[10] = float(-32001.0 / 31999.0);
    projection[11] = -1;
    projection[14] = float(-64000.0 / 31999.0);
    // Looking a little to the side and down from (100, 50, 200).
    const double yaw = 0.4, pitch = -0.2;
    const double cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
    const double r[3][3] = {{cy, 0, -sy}, {sy * sp, cp, cy * sp}, {sy * cp, -sp, cy * cp}};
    const double eye[3] = {100, 50, 200};
    float modelview[16] = {};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) modelview[4 * col + row] = float(r[row][col]);
        modelview[12 + row] = float(-(r[row][0] * eye[0] + r[row][1] * eye[1] + r[row][2] * eye[2]));
    }
    modelview[15] = 1;
    scene.frustum = Frustum::fromMatrices(Mat4::fromColumns(projection), Mat4::fromColumns(modelview));

    std::mt19937 random(12345);
    std::uniform_real_distribution<float> position(-3000.0f, 3000.0f), size(8.0f, 128.0f);
    for (int i = 0; i < PolygonCount; ++i) {
        const Vec3 corner(position(random), position(random) * 0.2f, position(random));
        const float w = size(random), h = size(random);
        const Vec3 quad[VerticesPerPolygon] = {corner, corner + Vec3(0, h, 0), corner + Vec3(w, h, 0),
                                               corner + Vec3(w, 0, 0)};
        scene.vertices.insert(scene.vertices.end(), quad, quad + VerticesPerPolygon);
        scene.planes.push_back(Plane::throughPolygon(quad, VerticesPerPolygon));
        scene.accepted += scene.frustum.acceptsPolygon(quad, VerticesPerPolygon);
    }
    return scene;
}

const Scene scene = makeScene();

// Frustum::acceptsPolygon with its one shortcut taken out: every plane is tried even after one
// has rejected. The rest is the same: the same double arithmetic, and within a plane the
// search still stops at the first vertex inside. (The rejecting planes are counted rather
// than and-ed, so that the compiler cannot put the shortcut back.)
bool acceptsWithoutEarlyExit(const Frustum& frustum, const Vec3* vertices, int count) {
    if (!vertices || count <= 0) return false;
    int rejecting = 0;
    for (const Vec4& plane : frustum.planes) {
        bool anyInside = false;
        for (int i = 0; i < count && !anyInside; ++i)
            anyInside = double(plane.x) * vertices[i].x + double(plane.y) * vertices[i].y +
                            double(plane.z) * vertices[i].z + plane.w >
                        0;
        rejecting += !anyInside;
    }
    return rejecting == 0;
}

void BM_AcceptsPolygon(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(scene.frustum.acceptsPolygon(&scene.vertices[size_t(i) * VerticesPerPolygon], 4));
        if (++i == PolygonCount) i = 0;
    }
}
BENCHMARK(BM_AcceptsPolygon);

void BM_ReferenceAllPlanes(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            acceptsWithoutEarlyExit(scene.frustum, &scene.vertices[size_t(i) * VerticesPerPolygon], 4));
        if (++i == PolygonCount) i = 0;
    }
}
BENCHMARK(BM_ReferenceAllPlanes);

void BM_ClassifyPlane(benchmark::State& state) {
    int i = 0;
    for (auto _ : state) {
        const Plane& p = scene.planes[size_t(i)];
        benchmark::DoNotOptimize(scene.frustum.classifyPlane(p.normal.x, p.normal.y, p.normal.z, p.d));
        if (++i == PolygonCount) i = 0;
    }
}
BENCHMARK(BM_ClassifyPlane);

void BM_FromMatrices(benchmark::State& state) {
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float projection[16] = {1.3f, 0, 0, 0, 0, 1.3f, 0, 0, 0, 0, -1.0000625f, -1, 0, 0, -2.0000625f, 0};
    for (auto _ : state) {
        benchmark::DoNotOptimize(projection);
        benchmark::DoNotOptimize(Frustum::fromMatrices(Mat4::fromColumns(projection), Mat4::fromColumns(identity)));
    }
}
BENCHMARK(BM_FromMatrices);

}  // namespace

int main(int argc, char** argv) {
    std::printf("%d quads, %d accepted by the frustum; one call per iteration\n", PolygonCount, scene.accepted);
    for (int i = 0; i < PolygonCount; ++i)
        if (acceptsWithoutEarlyExit(scene.frustum, &scene.vertices[size_t(i) * VerticesPerPolygon], 4) !=
            scene.frustum.acceptsPolygon(&scene.vertices[size_t(i) * VerticesPerPolygon], 4)) {
            std::fprintf(stderr, "bench_frustum: reference disagrees at polygon %d\n", i);
            return 1;
        }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
