/*
 * Loads a level through the editor map reader or the plain one, chosen by the text itself.
 * readLevelFile decodes the file and passes its text to parseLevelText, which resets the level,
 * runs parse and clears the level again when memory runs out. Either way the polygons end up in
 * level.polygons.
 */
#include "world/level_file.h"

#include <new>

namespace {

FileReadResult parse(const std::string& text, const MaterialTable& materials, LoadedLevel& level,
                     const MapReadOptions& options) {
    if (isEditorMap(text)) {
        level.format = LevelFormat::EditorMap;
        level.mapStatus = readEditorMap(text, materials, level.map, options);
        // Any other map status still returns Ok, so callers must look at level.mapStatus too.
        if (level.mapStatus == MapReadStatus::OutOfMemory) return FileReadResult::OutOfMemory;
        level.polygons = std::move(level.map.polygons);
        level.map.polygons.clear();
        if (level.polygons.empty()) level.actorClasses = level.map.actorClasses;
        return FileReadResult::Ok;
    }
    TextTokenizer tokenizer;
    tokenizer.loadText(text);
    if (!parseLevel(tokenizer, level.polygons, materials, &level.plainReport)) return FileReadResult::OutOfMemory;
    // The plain reader keeps no actors, so the text is parsed a second time to count them.
    if (level.polygons.empty()) level.actorClasses = actorClassCounts(parseEditorMap(text));
    return FileReadResult::Ok;
}

}  // namespace

FileReadResult parseLevelText(const std::string& text, const MaterialTable& materials, LoadedLevel& level,
                              const MapReadOptions& options) {
    // readLevelFile has already stored the encoding here, and the reset would lose it.
    const LevelTextEncoding encoding = level.encoding;
    level = LoadedLevel();
    level.encoding = encoding;
    FileReadResult result;
    try {
        result = parse(text, materials, level, options);
    } catch (const std::bad_alloc&) {
        result = FileReadResult::OutOfMemory;
    }
    // Memory failures arrive as a result or as an exception; both drop the partly filled level
    // here.
    if (result == FileReadResult::OutOfMemory) {
        level = LoadedLevel();
        level.encoding = encoding;
    }
    return result;
}

FileReadResult readLevelFile(const char* path, const MaterialTable& materials, LoadedLevel& level,
                             const MapReadOptions& options) {
    // Cleared before reading, so a failed read leaves no polygons of an earlier level.
    level = LoadedLevel();
    std::string text;
    const FileReadResult read = readLevelText(path, MaxLevelFileBytes, text, &level.encoding);
    if (read != FileReadResult::Ok) return read;
    return parseLevelText(text, materials, level, options);
}

std::string describeActorClasses(const std::vector<std::pair<std::string, int>>& classes) {
    std::string text;
    for (const auto& [name, count] : classes) text += (text.empty() ? "" : ", ") + name + " " + std::to_string(count);
    return text.empty() ? "no actor" : "actors " + text;
}
