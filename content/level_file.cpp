/*
 * Chains plan, brushes and text, then copies the characters out as bytes.
 */
#include "content/level_file.h"

#include "content/level_build.h"
#include "content/level_writer.h"

std::vector<uint8_t> makeLevelFile() {
    const std::string text = writeLevelText(buildLevel(defaultLevelPlan()));
    return {text.begin(), text.end()};
}
