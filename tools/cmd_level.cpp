// ppltool level stats|dump|tour FILE: what the level readers make of a T3D file (an editor's
// map with its CSG, lights and start, or a plain level), the BSP tree built from it, with the
// demo's material table, and the tour made for it.


#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/camera_path.h"
#include "app/map_textures.h"
#include "base/file_problem.h"
#include "tools/commands.h"
#include "world/bsp_tree.h"
#include "world/demo_materials.h"
#include "world/level_file.h"
#include "world/map_tour.h"
#include "world/zone_ambient.h"

namespace {

// Goes to standard output for --help and to standard error for a bad command line. The two %zu
// values come from default-constructed build options, so the help follows a change of those
// defaults, and their order must match the text.
void printUsage(FILE* out) {
    const BspBuildOptions defaults;
    std::fprintf(out,
                 "usage: ppltool level stats [--exact] [--textures DIR] FILE\n"
                 "       ppltool level dump [--exact] FILE\n"
                 "       ppltool level tour FILE OUT.pth\n"
                 "\n"
                 "stats  polygons read and skipped (and why), materials used, names that fell\n"
                 "       back to the first material, bounding box, BSP nodes, pieces made by\n"
                 "       splits, tree depth, build time and the nodes of bounded choice; for an\n"
                 "       editor's map also its brushes, what the CSG kept, its lights, its start\n"
                 "       and its textures: each with its image in DIR (--textures, as ppldemo\n"
                 "       --textures reads it) and that image's size, else the demo's material of\n"
                 "       its name, else (missing) the grid; the missing ones named once. Exits 1\n"
                 "       when the file gives no polygon, saying what it holds instead\n"
                 "dump   the built tree as JSON on standard output: {\"polygons\": [...],\n"
                 "       \"nodes\": [{\"polygon\", \"front\", \"back\"}, ...], \"root\"}, -1 for none\n"
                 "tour   the tour made for a map without a path of its own, written as a camera\n"
                 "       path: from the map's start (an editor's map's PlayerStart, else its first\n"
                 "       light, else the centre of its box) to its lit places and back, every key in\n"
                 "       open space and the curve between them clear of walls by the camera's\n"
                 "       radius; it says how many keys and lit places it has\n"
                 "\n"
                 "A file with a CsgOper line, a light or a PlayerStart actor is an editor's map and\n"
                 "is built as its editor builds it: brushes placed by Location, Rotation, scales and\n"
                 "PrePivot, then added and subtracted in file order; any other file is read as a\n"
                 "plain level. UTF-16 files read as UTF-8 ones do.\n"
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

// With the threshold at SIZE_MAX no list can be longer than it, so each splitter is chosen by
// scoring the whole list. Without exact, the defaults stand.
BspBuildOptions buildOptions(bool exact) {
    BspBuildOptions options;
    if (exact) options.exactChoiceUpTo = SIZE_MAX;
    return options;
}

// What one FILE gave, handed from the reading to the printing. Building the tree moves
// loaded.polygons out, so whatever needs the polygons must run before that; the counts, lights and
// actor classes stay usable afterwards.
struct Level {
    LoadedLevel loaded;
    MaterialTable materials;
    std::string textureDirectory;  // --textures
    // Time spent in readLevelFile alone, without filling the material table.
    double readMilliseconds = 0;
};

// Fills level, or says on standard error why it could not and returns false. The demo's rows go
// into the material table first, because the reader is given that table to match the file's
// texture names against.
bool readFile(const char* file, Level& level) {
    addDemoMaterials(level.materials);
    const auto start = std::chrono::steady_clock::now();
    const FileReadResult result = readLevelFile(file, level.materials, level.loaded);
    level.readMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (result != FileReadResult::Ok) {
        // Asked only after a failed read. A problem with the file itself gives the more useful
        // message; when there is none to name, the read result is described instead.
        const std::string why = fileProblem(file);
        if (why.empty())
            std::fprintf(stderr, "ppltool level: %s %s\n", file, describeFileRead(result));
        else
            std::fprintf(stderr, "ppltool level: cannot read %s: %s\n", file, why.c_str());
        return false;
    }
    // Checked separately, since a file can be read without error and still hold a map whose CSG
    // was given up.
    if (level.loaded.mapStatus == MapReadStatus::TooComplex) {
        std::fprintf(stderr,
                     "ppltool level: %s: the level is too complex: its CSG would cut more pieces or take more steps "
                     "than a map may\n",
                     file);
        return false;
    }
    return true;
}

// What a file that gives no polygon holds instead, on standard error.
void sayWhatItHolds(const char* file, const LoadedLevel& level) {
    // Uses only the actor classes, so it can be called after the tree has taken the polygons.
    std::fprintf(stderr, "ppltool level: %s gives no polygon to draw; it holds %s\n", file,
                 describeActorClasses(level.actorClasses).c_str());
}

// The box is seeded with a real vertex rather than with zero, which would stretch it to the origin
// for a level lying away from it. This needs at least one vertex in the first polygon; the readers
// skip polygons with fewer than three.
void printBoundingBox(const std::vector<Polygon>& polygons) {
    if (polygons.empty()) {
        std::printf("bounding box: none\n");
        return;
    }
    Vec3 lo = polygons[0].vertices[0], hi = lo;
    for (const Polygon& p : polygons)
        for (const Vec3& v : p.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    // Nine significant digits are enough for a float to read back unchanged.
    std::printf("bounding box: min %.9g %.9g %.9g max %.9g %.9g %.9g\n", double(lo.x), double(lo.y), double(lo.z),
                double(hi.x), double(hi.y), double(hi.z));
}

// The tree, or false with the reason on standard error.
bool buildTree(const char* file, std::vector<Polygon> polygons, BspBuildOptions options, PolygonBudget* budget,
               BspTree& tree) {
    // options is a copy, so setting the budget here does not alter the caller's. The budget may be
    // null, as it is for the statistics of a plain level.
    options.budget = budget;
    const BspBuildResult built = tree.build(std::move(polygons), options);
    // The result converts to true on success. Otherwise it carries the reason, which is put into
    // words below.
    if (built) return true;
    std::fprintf(stderr, "ppltool level: %s cannot be used: %s\n", file, describeBspBuildFailure(built).c_str());
    return false;
}

// Takes the polygons by value so that callers can move them in and no second copy of a large level
// is made. The figures are printed only once the tree is built.
bool printTree(const char* file, std::vector<Polygon> polygons, const BspBuildOptions& options,
               PolygonBudget* budget) {
    BspTree tree;
    // The time covers the whole of buildTree, which is the build itself and the handing over of
    // the polygons.
    const auto start = std::chrono::steady_clock::now();
    if (!buildTree(file, std::move(polygons), options, budget, tree)) return false;
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    std::printf("BSP nodes: %d\n", tree.nodeCount());
    std::printf("pieces made by splits: %d\n", tree.buildStats().piecesMade);
    std::printf("tree depth: %d\n", tree.buildStats().depth);
    std::printf("build time: %.3f ms\n", took.count());
    // The limits come from the options in use, so with --exact the threshold shown is SIZE_MAX.
    // The last figure counts the choices made from a limited set of candidates.
    std::printf("splitters chosen among %zu candidates (lists over %zu polygons): %d\n", options.boundedCandidates,
                options.exactChoiceUpTo, tree.buildStats().boundedChoices);
    return true;
}

// Joins names and counts with commas: the pairs (A, 2) and (B, 1) give "A 2, B 1". An empty list
// gives an empty string, and the caller then leaves out the brackets too.
std::string classList(const std::vector<std::pair<std::string, int>>& classes) {
    std::string list;
    for (const auto& [name, count] : classes) list += (list.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return list;
}

// Each texture with what draws it: its image in the texture folder and the image's size, the
// demo's material of its name, or the grid; then those found nowhere, once.
void printMapTextures(const Level& level) {
    const EditorMap& map = level.loaded.map;
    std::optional<TextureFolder> folder;
    // An empty directory means that --textures was not given, and then no folder is opened at all.
    if (!level.textureDirectory.empty()) folder.emplace(level.textureDirectory);
    // A folder with a problem is reported and then treated as if none had been given, so the rest
    // of the statistics still appear.
    const bool usable = folder && folder->problem().empty();
    if (folder && !usable)
        std::fprintf(stderr, "ppltool level: cannot use the texture folder %s: %s\n", folder->path().c_str(),
                     folder->problem().c_str());
    MapMaterials found;
    // Fills found with rows and with the row of each texture. A null folder leaves only the demo's
    // materials to match. Problems met on the way come through the callback and go to standard
    // error, which keeps them out of the statistics.
    findMapMaterials(map, level.materials, usable ? &*folder : nullptr, found, nullptr, [](const std::string& problem) {
        std::fprintf(stderr, "ppltool level: %s\n", problem.c_str());
    });
    int images = 0, demo = 0;
    for (const MapMaterial& row : found.rows) {
        // Each comparison adds 1 when true and 0 when false. A row that matches neither line is
        // drawn as the grid.
        images += row.source == MapTextureSource::Image;
        demo += row.source == MapTextureSource::DemoMaterial;
    }
    const std::vector<std::string> nowhere = found.foundNowhere();
    std::printf("textures used: %zu: %d from %s, %d the demo's materials, %zu found nowhere (drawn as a grid)\n",
                map.textures.size(), images, usable ? folder->path().c_str() : "no texture folder", demo,
                nowhere.size());
    for (size_t t = 0; t < map.textures.size(); ++t) {
        // rows has its own order, so a texture's index must go through rowOfTexture and must not
        // be used on rows directly.
        const MapMaterial& row = found.rows[size_t(found.rowOfTexture[t])];
        std::printf("  %s: %d", row.name.c_str(), row.polygons);
        if (row.source == MapTextureSource::Image) {
            // Without a height map both the label and the name are empty strings, so the line ends
            // after the size. With one it ends in ", height map " and the file's name.
            std::printf(", %s, %u x %u%s%s\n", row.file.c_str(), row.colour.width, row.colour.height,
                        row.heightFile.empty() ? "" : ", height map ", row.heightFile.c_str());
        } else {
            std::printf("%s\n", row.source == MapTextureSource::DemoMaterial ? ", the demo's material" : " (missing)");
        }
    }
    if (!nowhere.empty()) std::printf("%s\n", describeTexturesFoundNowhere(nowhere).c_str());
}

// Prints the report of an editor's map and ends by building its tree, whose success is the return
// value. The references below point into level.loaded, so level must not be replaced while they
// are in use.
bool printMapStats(const char* file, Level& level, const BspBuildOptions& options) {
    const EditorMap& map = level.loaded.map;
    const MapPolygonCounts& p = map.polygonCounts;
    const MapBrushCounts& b = map.brushCounts;
    std::printf("level: %s\n", file);
    std::printf("format: editor's map (%s), the world starting %s%s\n",
                map.dialect == MapDialect::BeginMap ? "Begin Map" : "Begin Level",
                map.worldStartsSolid ? "solid" : "empty",
                level.loaded.encoding == LevelTextEncoding::Bytes ? "" : ", read from UTF-16");
    std::printf("read time: %.3f ms\n", level.readMilliseconds);
    std::printf("polygons in brushes: %d\n", p.inBrushes);
    // Movers are added because they do not pass through the CSG but are still read and drawn where
    // they stand.
    std::printf("polygons read: %d\n", p.intoCsg + p.movers);
    std::printf("polygons skipped: %d\n", p.skippedBeforeCsg());
    std::printf("  builder brush: %d\n", p.builderBrush);
    // The first number counts polygons, while the bracketed list comes from the brush counts and
    // gives classes with their numbers. The two therefore need not add up to the same figure.
    std::printf("  volumes and other brush actors: %d%s%s%s\n", p.otherActors, b.otherActors.empty() ? "" : " (",
                classList(b.otherActors).c_str(), b.otherActors.empty() ? "" : ")");
    std::printf("  intersect and deintersect brushes: %d\n", p.editorOnlyCsg);
    std::printf("  invisible and non-solid: %d\n", p.invisibleNonSolid);
    std::printf("  fewer than three vertices: %d\n", p.fewerThanThreeCorners);
    std::printf("  more than %zu vertices: %d\n", MaxPolygonCorners, p.tooManyCorners);
    std::printf("  degenerate (no area, or not a number): %d\n", p.degenerate);
    std::printf("  outside any actor: %d\n", p.outsideActors);
    std::printf("  beyond %zu brushes or %zu polygons a brush: %d\n", MaxMapBrushes, MaxBrushPolygons, p.beyondLimits);
    std::printf("brushes: %d add, %d subtract, %d semi-solid, %d non-solid, %d open or inside out (kept as sheets), "
                "%d builder, %d intersect or deintersect, %d movers\n",
                b.add, b.subtract, b.semiSolid, b.nonSolid, b.open, b.builder, b.editorOnly, b.movers);
    // Follows the faces that went into the CSG: kept whole, kept in part or removed. Pieces and
    // slivers are results of the cutting, so they stand apart from the number of faces.
    std::printf("CSG: %d faces, %d kept whole, %d kept in part, %d removed; %zu pieces made by cuts, %d slivers "
                "left out\n",
                p.intoCsg, p.keptWhole, p.keptInPart, p.removedByCsg, map.csgPiecesMade, p.slivers);
    std::printf("movers drawn where they stand: %d polygons\n", p.movers);
    // Reads the size of the polygon list, so it has to come before printTree takes that list.
    std::printf("polygons after CSG: %zu (%d drawn, %d invisible, for collision only)\n", level.loaded.polygons.size(),
                p.drawn, p.collisionOnly);
    const MapLightCounts& l = map.lightCounts;
    std::printf("lights: %d (left out: %d of type none, %d dark, %d directional)\n", l.lights, l.typeNone, l.dark,
                l.directional);
    std::printf("zone ambient light: %s\n",
                map.zoneAmbients.empty() ? "none" : describeZoneAmbients(map.zoneAmbients).c_str());
    const MapStart& s = map.start;
    std::printf("start: %s, at %.9g %.9g %.9g, pitch %.9g yaw %.9g roll %.9g\n", describeMapStart(s.source),
                double(s.position.x), double(s.position.y), double(s.position.z), double(s.pitch), double(s.yaw),
                double(s.roll));
    printMapTextures(level);
    // The box needs the polygons and so is printed before the next call, which moves them into the
    // tree.
    printBoundingBox(level.loaded.polygons);
    return printTree(file, std::move(level.loaded.polygons), options, treeBudgetOf(level.loaded));
}

// Sends an editor's map to its own report, since the two formats are counted in different
// structures. Both branches return whether the tree could be built.
bool printStats(const char* file, Level& level, const BspBuildOptions& options) {
    if (level.loaded.format == LevelFormat::EditorMap) return printMapStats(file, level, options);
    // Only a notice: the folder has no part in a plain level, and the statistics go on without it.
    if (!level.textureDirectory.empty())
        std::fprintf(stderr, "ppltool level: %s is not an editor's map: its textures are the demo's materials, not "
                             "images of the texture folder\n", file);
    const LevelReadReport& r = level.loaded.plainReport;
    std::printf("level: %s\n", file);
    std::printf("polygons read: %d\n", r.polygonsRead);
    std::printf("polygons skipped: %d\n", r.skipped());
    std::printf("  invisible flag: %d\n", r.skippedInvisible);
    std::printf("  Group actor: %d\n", r.skippedGroupActor);
    std::printf("  fewer than three vertices: %d\n", r.skippedTooFewVertices);
    std::printf("  degenerate plane: %d\n", r.skippedDegeneratePlane);
    std::printf("materials used:\n");
    // materialUse is indexed by row of the material table, so the two must match in length and
    // order. Rows that no polygon uses are left out.
    for (size_t i = 0; i < level.materials.size(); ++i)
        if (r.materialUse[i] > 0) std::printf("  %s: %d\n", level.materials.row(i).name.c_str(), r.materialUse[i]);
    std::printf("polygons before any Texture key (first material): %d\n", r.withoutTexture);
    std::printf("names that fell back to the first material: %zu\n", r.fallbackNames.size());
    for (const LevelReadReport::Fallback& f : r.fallbackNames) std::printf("  %s: %d\n", f.name.c_str(), f.polygons);
    // Has to precede printTree, which empties the polygon list by moving it.
    printBoundingBox(level.loaded.polygons);
    return printTree(file, std::move(level.loaded.polygons), options, nullptr);
}

// Shortest text that reads back to the same float; JSON has no infinities or NaN.
void putNumber(float value) {
    // The text is exact when read back though not always the neatest: 0.1f is written as
    // 0.100000001. A value that is not finite becomes null, which keeps the output valid JSON.
    if (std::isfinite(value))
        std::printf("%.9g", double(value));
    else
        std::fputs("null", stdout);
}

// Writes a JSON array in the order x, y, z. Readers of the dump depend on that order, as the
// components carry no names.
void putVector(const Vec3& v) {
    std::fputc('[', stdout);
    putNumber(v.x);
    std::fputs(", ", stdout);
    putNumber(v.y);
    std::fputs(", ", stdout);
    putNumber(v.z);
    std::fputc(']', stdout);
}

// Nothing is written until the tree is built, so a failure leaves standard output empty instead of
// holding half a JSON object. The polygons listed are the tree's and not the file's, because
// splits make new pieces and the nodes refer to the tree's numbering.
bool printDump(const char* file, Level& level, const BspBuildOptions& options) {
    BspTree tree;
    if (!buildTree(file, std::move(level.loaded.polygons), options, treeBudgetOf(level.loaded), tree)) return false;
    std::fputs("{\"polygons\": [", stdout);
    for (size_t i = 0; i < tree.polygons().size(); ++i) {
        const Polygon& p = tree.polygons()[i];
        // The separator goes in front of each polygon but the first, so no comma is left before
        // the closing bracket, which JSON forbids.
        std::fputs(i ? ",\n  {\"vertices\": [" : "\n  {\"vertices\": [", stdout);
        for (size_t k = 0; k < p.vertices.size(); ++k) {
            if (k) std::fputs(", ", stdout);
            putVector(p.vertices[k]);
        }
        std::fputs("], \"plane\": [", stdout);
        // The plane is one array of four numbers: the three components of the normal, then d.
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
    // Without polygons the bracket closes on the same line, giving "[]"; otherwise it goes on a
    // line of its own after the last polygon. The nodes and their closing bracket below are laid
    // out in the same way.
    std::fputs(tree.polygons().empty() ? "],\n\"nodes\": [" : "\n],\n\"nodes\": [", stdout);
    for (int i = 0; i < tree.nodeCount(); ++i) {
        const BspNode& n = tree.node(i);
        // polygon is an index into the list above, while front and back are indexes into this list
        // of nodes. The order of printing is therefore part of the format and must stay that of
        // the tree.
        std::printf("%s{\"polygon\": %d, \"front\": %d, \"back\": %d}", i ? ",\n  " : "\n  ", n.polygon, n.front,
                    n.back);
    }
    std::printf("%s],\n\"root\": %d}\n", tree.nodeCount() ? "\n" : "", tree.root());
    return true;
}

// The start the demo takes: an editor's map's own, else the centre of the box.
MapStart startOf(const LoadedLevel& level) {
    // An editor's map always uses the start its reader settled on, even when the map has no
    // polygon.
    if (level.format == LevelFormat::EditorMap) return level.map.start;
    MapStart start;
    // Without polygons there is no box to take a centre from, so the default start is returned.
    if (level.polygons.empty()) return start;
    Vec3 lo = level.polygons[0].vertices[0], hi = lo;
    for (const Polygon& p : level.polygons)
        for (const Vec3& v : p.vertices) {
            lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
            hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
        }
    // Halfway between the corners on each axis: from -100 to 300 gives 100. Only the position is
    // set, so the angles and the source keep their defaults. The centre may lie inside a wall, and
    // the tour reports when it had to move the start.
    start.position = (lo + hi) * 0.5f;
    return start;
}

// Returns the command's exit status, not a success flag as the print functions do: 0 once the tour
// is saved, 1 when the tree or the output file fails.
int writeTour(const char* file, Level& level, const char* out) {
    // Must be taken before the tree is built, because for a plain level it is worked out from the
    // polygons that the build moves away.
    const MapStart start = startOf(level.loaded);
    BspTree tree;
    if (!buildTree(file, std::move(level.loaded.polygons), {}, treeBudgetOf(level.loaded), tree)) return 1;
    const auto began = std::chrono::steady_clock::now();
    // The lights are still in place, since only the polygons were moved out. The time measured
    // covers this call and neither the tree nor the saving.
    const MapTour tour = makeMapTour(tree, start, level.loaded.map.lights);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - began;
    CameraPath path;
    // The keys are added in the order of the tour, which is the order in which the camera passes
    // them.
    for (const TourKey& k : tour.keys) path.addKey(k.x, k.y, k.z, k.pitch, k.yaw, k.roll);
    std::string error;
    // Saving comes before the summary, so the line on standard output appears only when the file
    // was written.
    if (!path.save(out, &error)) {
        std::fprintf(stderr, "ppltool level: %s\n", error.c_str());
        return 1;
    }
    std::printf("tour: %zu keys, %d lit places (%d lights seen from nowhere the camera can go), from %s%s; "
                "%zu points of open space flooded in %.3f ms%s\n",
                tour.keys.size(), tour.litPlaces, tour.lightsUnreached, describeMapStart(start.source),
                tour.startMoved ? ", moved out of the wall it stands in" : "", tour.latticePoints, took.count(),
                tour.backAndForth ? "; no curve through them all kept clear of the walls within the key bound, so "
                                    "it goes back and forth along one clear stretch"
                                  : "");
    return 0;
}

}  // namespace

// Options may stand anywhere among the words, so the loop only collects, and the words are judged
// once all are known. The status is 2 for a bad command line, 1 when the file cannot be used or
// the output cannot be written, and 0 otherwise.
int runLevelCommand(int argc, char** argv) {
    bool exact = false;
    std::string textureDirectory;
    std::vector<const char*> words;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--help") || !std::strcmp(argv[i], "-h")) {
            printUsage(stdout);
            return 0;
        }
        if (!std::strcmp(argv[i], "--textures")) {
            // An empty name is refused as well as a missing one, because later code takes an empty
            // textureDirectory to mean that the option was not given.
            if (i + 1 >= argc || !argv[i + 1][0]) {
                std::fprintf(stderr, "ppltool level: --textures needs a folder\n");
                return 2;
            }
            textureDirectory = argv[++i];
            continue;
        }
        if (!std::strcmp(argv[i], "--exact"))
            exact = true;
        else if (argv[i][0] == '-' && argv[i][1] != 0) {
            // Reached by a dash followed by something else. A lone "-" is not an option and is
            // kept as a word.
            std::fprintf(stderr, "ppltool level: unknown option %s\n", argv[i]);
            printUsage(stderr);
            return 2;
        } else {
            words.push_back(argv[i]);
        }
    }
    const bool tour = words.size() == 3 && !std::strcmp(words[0], "tour");
    // strcmp gives zero for equal strings, so the inner pair is true only when the first word is
    // neither stats nor dump. Those two need exactly one file after them, and tour needs a file
    // and an output.
    if (!tour && (words.size() != 2 || (std::strcmp(words[0], "stats") && std::strcmp(words[0], "dump")))) {
        printUsage(stderr);
        return 2;
    }
    // By now the first word is known to be valid, so a nonzero result means dump or tour, which
    // have no use for images.
    if (!textureDirectory.empty() && std::strcmp(words[0], "stats")) {
        std::fprintf(stderr, "ppltool level: --textures is for stats\n");
        return 2;
    }
    Level level;
    level.textureDirectory = textureDirectory;
    if (!readFile(words[1], level)) return 1;
    if (tour) return writeTour(words[1], level, words[2]);
    const bool stats = !std::strcmp(words[0], "stats");
    // Noted now because both print functions move the polygons into the tree, after which the list
    // no longer tells whether the file gave any.
    const bool nothing = level.loaded.polygons.empty();
    const bool built = stats ? printStats(words[1], level, buildOptions(exact))
                             : printDump(words[1], level, buildOptions(exact));
    if (!built) return 1;
    // The many printf calls above are not checked one by one. Flushing brings out a failure still
    // waiting in the buffer, such as a full disk, and ferror catches an earlier one, so a
    // truncated dump does not end with status 0.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "ppltool level: cannot write the output\n");
        return 1;
    }
    // Comes after the statistics and the flush, so the counts that show why polygons were skipped
    // are out before this message. For a dump, an empty level is not an error in itself: a tree
    // that builds gives valid JSON with empty lists.
    if (stats && nothing) {
        sayWhatItHolds(words[1], level.loaded);
        return 1;
    }
    return 0;
}
