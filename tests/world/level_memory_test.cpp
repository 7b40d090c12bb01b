// The level reader where memory runs out, step by step, in a child limited to a few megabytes
// more than it holds: the file's bytes, then its polygons. Each gives the file's out-of-memory
// result, releases what it had made, and the process reads a small level right after.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/address_space_limit.h"
#include "tests/support/test_paths.h"
#include "tests/support/editor_map_text.h"
#include "world/level_file.h"
#include "world/level_reader.h"
#include "world/map_tour.h"

namespace {

MaterialTable materials() {
    MaterialTable table;
    table.add("rClfWl1a", 256, 256, 8);
    return table;
}

// count squares of 64 units in one floor, written as an editor writes them.
std::string squares(int count) {
    std::string text = "Begin Map\n";
    char corner[96];
    for (int i = 0; i < count; ++i) {
        text += "Begin Polygon Texture=rClfWl1a\n";
        const double x = (i % 500) * 64.0, y = (i / 500) * 64.0;
        for (const auto& [dx, dy] : {std::pair{0, 0}, {0, 64}, {64, 64}, {64, 0}}) {
            std::snprintf(corner, sizeof corner, "Vertex   %+013.6f,%+013.6f,%+013.6f\n", x + dx, y + dy, 0.0);
            text += corner;
        }
        text += "End Polygon\n";
    }
    return text + "End Map\n";
}

// The child's exit status.
enum Outcome : int { AsExpected = 0, WrongResult = 1, PolygonsLeft = 2, NoRecovery = 3 };

int readsASmallLevelAfter() {
    TextTokenizer tokenizer;
    tokenizer.loadText(squares(3));
    std::vector<Polygon> polygons;
    return parseLevel(tokenizer, polygons, materials()) && polygons.size() == 3 ? int(AsExpected) : int(NoRecovery);
}

constexpr uint64_t Headroom = uint64_t(4) << 20;

TEST(LevelMemory, AFileWhoseBytesDoNotFit) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/large.t3d";
    std::ofstream(path) << squares(1) << std::string(size_t(16) << 20, ' ');
    const auto work = [&] {
        TextTokenizer tokenizer;
        std::vector<Polygon> polygons;
        if (readLevel(tokenizer, path.c_str(), polygons, materials()) != FileReadResult::OutOfMemory)
            return int(WrongResult);
        if (!polygons.empty() || tokenizer.hasText()) return int(PolygonsLeft);
        return readsASmallLevelAfter();
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, AsExpected);
    std::filesystem::remove_all(dir);
}

TEST(LevelMemory, PolygonsThatDoNotFit) {
    // 200,000 squares: 25 MB of text held before the limit, about 40 MB of polygons after it.
    TextTokenizer tokenizer;
    tokenizer.loadText(squares(200000));
    const auto work = [&] {
        std::vector<Polygon> polygons = {Polygon(3)};  // appended to, and released with the rest
        LevelReadReport report;
        if (parseLevel(tokenizer, polygons, materials(), &report)) return int(WrongResult);
        if (!polygons.empty() || polygons.capacity() != 0 || report.polygonsRead != 0) return int(PolygonsLeft);
        return readsASmallLevelAfter();
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, AsExpected);
}

// The text is kept as read: a level of 48 MB fits in a little more than its size, not twice it.
TEST(LevelMemory, ALevelFileTakesItsSizeOnce) {
    const std::string dir = testing_paths::makeTempDir();
    const std::string path = dir + "/spacious.t3d";
    std::ofstream(path) << squares(2) << std::string(size_t(48) << 20, ' ');
    const auto work = [&] {
        TextTokenizer tokenizer;
        std::vector<Polygon> polygons;
        if (readLevel(tokenizer, path.c_str(), polygons, materials()) != FileReadResult::Ok) return int(WrongResult);
        return polygons.size() == 2 ? int(AsExpected) : int(PolygonsLeft);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{uint64_t(64) << 20}, work, AsExpected);
    std::filesystem::remove_all(dir);
}

// An editor's map where memory runs out: the parse, the CSG or the tour. The reader gives the
// level's out-of-memory result with nothing kept, the tour no keys, and both work right after.
namespace editor_map_memory {

using namespace map_fixture;

std::string roomsMap(int brushes) { return generatedMap(brushes, 7); }

int readsASmallMapAfter() {
    LoadedLevel level;
    return parseLevelText(roomsMap(7), materials(), level) == FileReadResult::Ok && !level.polygons.empty()
               ? int(AsExpected)
               : int(NoRecovery);
}

TEST(LevelMemory, AnEditorsMapThatDoesNotFit) {
    // 2,000 brushes: about 5 MB of text held before the limit, some 60 MB of parse, CSG and
    // polygons after it.
    const std::string text = roomsMap(2000);
    const auto work = [&] {
        LoadedLevel level;
        if (parseLevelText(text, materials(), level) != FileReadResult::OutOfMemory) return int(WrongResult);
        if (!level.polygons.empty() || level.format != LevelFormat::Plain || level.map.budget) return int(PolygonsLeft);
        return readsASmallMapAfter();
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{Headroom}, work, AsExpected);
}

TEST(LevelMemory, ATourThatDoesNotFit) {
    LoadedLevel level;
    ASSERT_EQ(parseLevelText(roomsMap(300), materials(), level), FileReadResult::Ok);
    const MapStart start = level.map.start;
    const std::vector<Light> lights = level.map.lights;
    BspTree tree;
    BspBuildOptions options{1};
    options.budget = treeBudgetOf(level);
    ASSERT_TRUE(tree.build(std::move(level.polygons), options));
    const auto work = [&] {
        MapTourOptions large;
        large.spacing = 8;  // a lattice of millions of points, far more than the limit leaves room for
        large.maxLatticePoints = 50000000;
        const MapTour tour = makeMapTour(tree, start, lights, large);
        if (!tour.outOfMemory || !tour.keys.empty()) return int(WrongResult);
        const MapTour small = makeMapTour(tree, start, lights);
        return small.keys.size() > 1 && !small.outOfMemory ? int(AsExpected) : int(NoRecovery);
    };
    EXPECT_STATUS_UNDER_ADDRESS_LIMIT(address_space::Limit{uint64_t(16) << 20}, work, AsExpected);
}

}  // namespace editor_map_memory

}  // namespace
