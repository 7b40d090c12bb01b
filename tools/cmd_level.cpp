// ppltool level stats|dump FILE: what the level reader makes of a T3D file, and the BSP tree
// built from it, with the demo's material table.


#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/commands.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_reader.h"

namespace {

void printUsage(FILE* out) {
    const BspBuildOptions defaults;
    std::fprintf(out,
                 "usage: ppltool level stats [--exact] FILE\n"
                 "       ppltool level dump [--exact] FILE\n"
                 "\n"
                 "stats  polygons read and skipped (and why), materials used, names that fell\n"
                 "       back to the first material, bounding box, BSP nodes, pieces made by\n"
                 "       splits, tree depth, build time and the nodes of bounded choice\n"
                 "dump   the built tree as JSON on standard output: {\"polygons\": [...],\n"
                 "       \"nodes\": [{\"polygon\", \"front\", \"back\"}, ...], \"root\"}, -1 for none\n"
                 "\n"
                 "The material table is the demo's: \"material\" is a polygon's row in it (0 rClfWl1a,\n"
                 "1 rClfFlr1x, 2 rClfPlr1, 3 rClfFlr6x, 4 rnd_lite1; names no row has take row 0).\n"
                 "The floors and the metal carry the specular flag, which the lighting paths with a\n"
                 "specular formula honour.\n"
                 "\n"
                 "Each node's splitter is the polygon of its list that cuts the fewest others and\n"
                 "balances the rest best (3 per cut + |in front - the rest|). A list of more than\n"
                 "%zu polygons, as only very large maps have, chooses among %zu of them spread evenly\n"
                 "over it, each scored against the whole list, as the demo does. --exact scores every\n"
                 "polygon of every list, which can take minutes on maps of 100,000 polygons or more.\n",
                 defaults.exactChoiceUpTo, defaults.boundedCandidates);
}

BspBuildOptions buildOptions(bool exact) {
    BspBuildOptions options;
    if (exact) options.exactChoiceUpTo = SIZE_MAX;
    return options;
}

struct Level {
    std::vector<Polygon> polygons;
    LevelReadReport report;
    MaterialTable materials;
};

bool readFile(const char* file, Level& level) {
    addDemoMaterials(level.materials);
    TextTokenizer tokenizer;
    const FileReadResult result = readLevel(tokenizer, file, level.polygons, level.materials, &level.report);
    if (result != FileReadResult::Ok) {
        std::fprintf(stderr, "ppltool level: %s %s\n", file, describeFileRead(result));
        return false;
    }
    return true;
}

void printStats(const char* file, Level& level, const BspBuildOptions& options) {
    const LevelReadReport& r = level.report;
    std::printf("level: %s\n", file);
    std::printf("polygons read: %d\n", r.polygonsRead);
    std::printf("polygons skipped: %d\n", r.skipped());
    std::printf("  invisible flag: %d\n", r.skippedInvisible);
    std::printf("  Group actor: %d\n", r.skippedGroupActor);
    std::printf("  fewer than three vertices: %d\n", r.skippedTooFewVertices);
    std::printf("  degenerate plane: %d\n", r.skippedDegeneratePlane);
    std::printf("materials used:\n");
    for (size_t i = 0; i < level.materials.size(); ++i)
        if (r.materialUse[i] > 0) std::printf("  %s: %d\n", level.materials.row(i).name.c_str(), r.materialUse[i]);
    std::printf("polygons before any Texture key (first material): %d\n", r.withoutTexture);
    std::printf("names that fell back to the first material: %zu\n", r.fallbackNames.size());
    for (const LevelReadReport::Fallback& f : r.fallbackNames) std::printf("  %s: %d\n", f.name.c_str(), f.polygons);

    if (level.polygons.empty()) {
        std::printf("bounding box: none\n");
    } else {
        Vec3 lo = level.polygons[0].vertices[0], hi = lo;
        for (const Polygon& p : level.polygons)
            for (const Vec3& v : p.vertices) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
        std::printf("bounding box: min %.9g %.9g %.9g max %.9g %.9g %.9g\n", double(lo.x), double(lo.y),
                    double(lo.z), double(hi.x), double(hi.y), double(hi.z));
    }

    BspTree tree;
    const auto start = std::chrono::steady_clock::now();
    tree.build(std::move(level.polygons), options);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("BSP nodes: %d\n", tree.nodeCount());
    std::printf("pieces made by splits: %d\n", tree.buildStats().piecesMade);
    std::printf("tree depth: %d\n", tree.buildStats().depth);
    std::printf("build time: %.3f ms\n", took.count());
    std::printf("splitters chosen among %zu candidates (lists over %zu polygons): %d\n", options.boundedCandidates,
                options.exactChoiceUpTo, tree.buildStats().boundedChoices);
}

// Shortest text that reads back to the same float; JSON has no infinities or NaN.
void putNumber(float value) {
    if (std::isfinite(value))
        std::printf("%.9g", double(value));
    else
        std::fputs("null", stdout);
}

void putVector(const Vec3& v) {
    std::fputc('[', stdout);
    putNumber(v.x);
    std::fputs(", ", stdout);
    putNumber(v.y);
    std::fputs(", ", stdout);
    putNumber(v.z);
    std::fputc(']', stdout);
}

void printDump(Level& level, const BspBuildOptions& options) {
    BspTree tree;
    tree.build(std::move(level.polygons), options);
    std::fputs("{\"polygons\": [", stdout);
    for (size_t i = 0; i < tree.polygons().size(); ++i) {
        const Polygon& p = tree.polygons()[i];
        std::fputs(i ? ",\n  {\"vertices\": [" : "\n  {\"vertices\": [", stdout);
        for (size_t k = 0; k < p.vertices.size(); ++k) {
            if (k) std::fputs(", ", stdout);
            putVector(p.vertices[k]);
        }
        std::fputs("], \"plane\": [", stdout);
        putNumber(p.plane.normal.x);
        std::fputs(", ", stdout);
        putNumber(p.plane.normal.y);
        std::fputs(", ", stdout);
        putNumber(p.plane.normal.z);
        std::fputs(", ", stdout);
        putNumber(p.plane.d);
        std::printf("], \"flags\": %d, \"texOrigin\": ", p.flags);
        putVector(p.texOrigin);
        std::fputs(", \"texU\": ", stdout);
        putVector(p.texU);
        std::fputs(", \"texV\": ", stdout);
        putVector(p.texV);
        std::fputs(", \"texScaleU\": ", stdout);
        putNumber(p.texScaleU);
        std::fputs(", \"texScaleV\": ", stdout);
        putNumber(p.texScaleV);
        std::printf(", \"material\": %d}", p.material);
    }
    std::fputs(tree.polygons().empty() ? "],\n\"nodes\": [" : "\n],\n\"nodes\": [", stdout);
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const BspNode& n = tree.node(i);
        std::printf("%s{\"polygon\": %d, \"front\": %d, \"back\": %d}", i ? ",\n  " : "\n  ", n.polygon, n.front,
                    n.back);
    }
    std::printf("%s],\n\"root\": %d}\n", tree.nodeCount() ? "\n" : "", tree.root());
}

}  // namespace

int runLevelCommand(int argc, char** argv) {
    bool exact = false;
    std::vector<const char*> words;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printUsage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--exact"))
            exact = true;
        else if (argv[i][0] == '-' && argv[i][1] != 0) {
            std::fprintf(stderr, "ppltool level: unknown option %s\n", argv[i]);
            printUsage(stderr);
            return 2;
        } else {
            words.push_back(argv[i]);
        }
    }
    if (words.size() != 2 || (std::strcmp(words[0], "stats") && std::strcmp(words[0], "dump"))) {
        printUsage(stderr);
        return 2;
    }
    Level level;
    if (!readFile(words[1], level)) return 1;
    if (!std::strcmp(words[0], "stats"))
        printStats(words[1], level, buildOptions(exact));
    else
        printDump(level, buildOptions(exact));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ppltool level: cannot write the output\n");
        return 1;
    }
    return 0;
}
