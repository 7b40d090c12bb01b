// libFuzzer target: the level readers (the plain one, or an editor's map with its CSG, lights
// and start, whichever the text is) and the tree build on arbitrary text, then a full walk, and
// for an editor's map a small tour.
//
// Run with a short -max_len (fuzz/run-smoke.sh gives 4096): the real levels among the seeds are
// up to 190 KB, and a tree build for each input at that length, under the sanitizers and the
// comparison tracing, holds the run to a hundred inputs a second or less. The reader's paths
// lie in the first few polygons, the build's in a few dozen: fuzz/seeds/level has 20 polygons
// in two storeys, walls and slanted triangles, in 2 KB; editor_map.t3d has a room, a turned,
// sheared and mirrored pillar, a semi-solid block, the builder brush, a mover, a light and a
// player start in 4 KB.
//
// The input's last byte, a line end in every seed, also sets how the tree is built, so that
// a mutation reaches each way: bit 0 a low limit for the bounded splitter choice, bit 2 two
// threads (subtrees built as jobs; on one core a second thread only costs time), bit 3 a
// budget of 16 pieces, bit 4 a CSG budget of a few pieces, which must leave an editor's map
// empty when it is exceeded, bit 5 a progress hook that stops the build halfway; a build that
// stops or goes past its budget must leave the tree empty. The hook must see the placed share
// rise from 0, and reach exactly 1 when the build is done.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <cmath>

#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_file.h"
#include "world/map_tour.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const uint8_t knobs = size > 0 ? data[size - 1] : 0;
    MaterialTable materials;
    addDemoMaterials(materials);
    MapReadOptions mapOptions;
    if (knobs & 0x10) mapOptions.maxPieces = 6;
    LoadedLevel level;
    std::string text;
    if (decodeLevelText({data, size}, MaxLevelFileBytes, text) != FileReadResult::Ok) std::abort();
    parseLevelText(text, materials, level, mapOptions);
    std::vector<Polygon>& polygons = level.polygons;
    for (const Polygon& p : polygons)
        if (p.vertexCount() < 3 || !p.hasUsablePlane()) std::abort();
    const EditorMap& map = level.map;
    const bool editor = level.format == LevelFormat::EditorMap;
    if (editor) {
        if (map.polygonTexture.size() != polygons.size()) std::abort();
        if (size_t(map.polygonCounts.drawn + map.polygonCounts.collisionOnly) != polygons.size()) std::abort();
        if (level.mapStatus == MapReadStatus::TooComplex && !polygons.empty()) std::abort();
        const MapPolygonCounts& c = map.polygonCounts;
        const bool built = level.mapStatus == MapReadStatus::Ok;
        if (built && c.inBrushes + c.outsideActors != c.skippedBeforeCsg() + c.intoCsg + c.movers) std::abort();
        if (built && c.intoCsg != c.keptWhole + c.keptInPart + c.removedByCsg) std::abort();
        for (const Light& l : map.lights)
            if (!(l.radius > 0) || !std::isfinite(l.position.x) || l.colour.x > 1 || l.colour.y > 1 || l.colour.z > 1)
                std::abort();
    }

    BspBuildOptions options;
    options.threads = knobs & 4 ? 2 : 1;
    if (knobs & 1) {
        options.exactChoiceUpTo = 16;
        options.boundedCandidates = 4;
    }
    PolygonBudget small(16);
    if (knobs & 8) options.budget = &small;
    const bool stopHalfway = knobs & 0x20;
    double last = -1;
    options.progress = [&](double share) {
        if (share < last) std::abort();
        last = share;
        return !(stopHalfway && share >= 0.5);
    };
    BspTree tree;
    const BspBuildResult result = tree.build(std::move(polygons), options);
    const bool built = bool(result);
    if (result.status == BspBuildStatus::TooComplex && !small.exceeded()) std::abort();
    if (result.status == BspBuildStatus::Stopped && !(stopHalfway && last >= 0.5)) std::abort();
    if (built && last != 1) std::abort();
    if (!built && !tree.empty()) std::abort();
    size_t visited = 0;
    tree.walkNearToFar(Vec3(0, 0, 0), [&](int) { ++visited; });
    if (visited != size_t(tree.nodeCount())) std::abort();
    if (editor && built) {
        MapTourOptions tourLimits;
        tourLimits.maxLatticePoints = 64;
        tourLimits.maxLitPlaces = 3;
        tourLimits.maxKeys = 12;
        const MapTour tour = makeMapTour(tree, map.start, map.lights, tourLimits);
        if (tour.keys.empty() || int(tour.keys.size()) > tourLimits.maxKeys) std::abort();
        for (const TourKey& k : tour.keys)
            if (!std::isfinite(k.x) || !std::isfinite(k.y) || !std::isfinite(k.z) || !std::isfinite(k.yaw)) std::abort();
    }
    return 0;
}
