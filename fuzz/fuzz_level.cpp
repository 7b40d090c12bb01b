// libFuzzer target: the level reader and the tree build on arbitrary text, then a full walk.
//
// Run with a short -max_len (fuzz/run-smoke.sh gives 4096): the real levels among the seeds are
// up to 190 KB, and a tree build for each input at that length, under the sanitizers and the
// comparison tracing, holds the run to a hundred inputs a second or less. The reader's paths
// lie in the first few polygons, the build's in a few dozen: fuzz/seeds/level has 20 polygons
// in two storeys, walls and slanted triangles, in 2 KB.
//
// The input's last byte, a line end in every seed, also sets how the tree is built, so that
// a mutation reaches each way: bit 0 a low limit for the bounded splitter choice, bit 2 two
// threads (subtrees built as jobs; on one core a second thread only costs time), bit 5 a
// progress hook that stops the build halfway, which must leave the tree empty. The hook
// must always see the placed share rise from 0 to exactly 1.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"
#include "base/text_tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TextTokenizer tokenizer;
    tokenizer.loadText(std::string(reinterpret_cast<const char*>(data), size));
    MaterialTable materials;
    addDemoMaterials(materials);
    std::vector<Polygon> polygons;
    parseLevel(tokenizer, polygons, materials);

    const uint8_t knobs = size > 0 ? data[size - 1] : 0;
    BspBuildOptions options;
    options.threads = knobs & 4 ? 2 : 1;
    if (knobs & 1) {
        options.exactChoiceUpTo = 16;
        options.boundedCandidates = 4;
    }
    const bool stopHalfway = knobs & 0x20;
    double last = -1;
    options.progress = [&](double share) {
        if (share < last) std::abort();
        last = share;
        return !(stopHalfway && share >= 0.5);
    };
    BspTree tree;
    const bool built = tree.build(std::move(polygons), options);
    if (built != (last == 1 && !(stopHalfway && last >= 0.5))) std::abort();
    if (!built && !tree.empty()) std::abort();
    size_t visited = 0;
    tree.walkNearToFar(Vec3(0, 0, 0), [&](int) { ++visited; });
    if (visited != size_t(tree.nodeCount())) std::abort();
    return 0;
}
