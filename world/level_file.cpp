#include "world/level_file.h"

void parseLevelText(const std::string& text, const MaterialTable& materials, LoadedLevel& level,
                    const MapReadOptions& options) {
    const LevelTextEncoding encoding = level.encoding;
    level = LoadedLevel();
    level.encoding = encoding;
    if (isEditorMap(text)) {
        level.format = LevelFormat::EditorMap;
        level.mapStatus = readEditorMap(text, materials, level.map, options);
        level.polygons = std::move(level.map.polygons);
        level.map.polygons.clear();
        if (level.polygons.empty()) level.actorClasses = level.map.actorClasses;
        return;
    }
    TextTokenizer tokenizer;
    tokenizer.loadText(text);
    parseLevel(tokenizer, level.polygons, materials, &level.plainReport);
    if (level.polygons.empty()) level.actorClasses = actorClassCounts(parseEditorMap(text));
}

FileReadResult readLevelFile(const char* path, const MaterialTable& materials, LoadedLevel& level,
                             const MapReadOptions& options) {
    level = LoadedLevel();
    std::string text;
    const FileReadResult read = readLevelText(path, MaxLevelFileBytes, text, &level.encoding);
    if (read == FileReadResult::Ok) parseLevelText(text, materials, level, options);
    return read;
}
