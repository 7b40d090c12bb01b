// libFuzzer target: the level reader and the tree build on arbitrary text, then a full walk.

#include <cstddef>
#include <cstdint>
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
    addDemoMaterials(materials, {});
    std::vector<Polygon> polygons;
    parseLevel(tokenizer, polygons, materials);
    BspTree tree;
    BspBuildOptions options;
    options.threads = 2;
    tree.build(std::move(polygons), options);
    size_t visited = 0;
    tree.walkNearToFar(Vec3(0, 0, 0), [&](int) { ++visited; });
    return 0;
}
