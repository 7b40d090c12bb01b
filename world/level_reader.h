#pragma once
// Reads a level in the T3D text map format into world-space polygons (Y up; the file is Z up).

#include <cstdint>
#include <string>
#include <vector>

#include "base/text_tokenizer.h"
#include "world/material_table.h"
#include "world/polygon.h"

// What the reader met on its way, for tools and tests.
struct LevelReadReport {
    int polygonsRead = 0;               // appended to the output
    int skippedInvisible = 0;           // level flag 0x01
    int skippedGroupActor = 0;          // inside an actor after its Group key
    int skippedTooFewVertices = 0;
    int skippedDegeneratePlane = 0;     // zero-length normal or non-finite values
    std::vector<int> materialUse;       // polygons read per material row
    int withoutTexture = 0;             // polygons read before any Texture key (row 0's values)
    struct Fallback {
        std::string name;
        int polygons = 0;
    };
    std::vector<Fallback> fallbackNames;  // names no row matched, in order of first use

    int skipped() const {
        return skippedInvisible + skippedGroupActor + skippedTooFewVertices + skippedDegeneratePlane;
    }
};

// Largest level file read: far beyond any editor's maps (a 200,000-polygon map is about
// 120 MB), small enough that a stray huge file is refused before it is allocated.
constexpr uint64_t MaxLevelFileBytes = uint64_t(512) << 20;

// Loads the file into tokenizer and parses it (parseLevel). Not Ok when the file cannot be read
// (nothing is parsed then; the reason) or its polygons do not fit in memory (OutOfMemory, the
// list left empty); the text stays in the tokenizer.
FileReadResult readLevel(TextTokenizer& tokenizer, const char* path, std::vector<Polygon>& polygons,
                         const MaterialTable& materials, LevelReadReport* report = nullptr);

// Parses the text the tokenizer holds from its start, appending one polygon per accepted
// polygon block in file order. Names no row matches take row 0's values. False when the
// polygons do not fit in memory: the list is then empty, its memory released, and the report
// empty too.
bool parseLevel(TextTokenizer& tokenizer, std::vector<Polygon>& polygons, const MaterialTable& materials,
                LevelReadReport* report = nullptr);
