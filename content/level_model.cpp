/*
 * Gathers the non-hidden faces of ungrouped brushes in file order, as pointers that dangle once
 * the model's vectors reallocate.
 */
#include "content/level_model.h"

std::vector<const LevelFace*> facesAsRead(const LevelModel& level) {
    std::vector<const LevelFace*> faces;
    for (const LevelBrush& brush : level.brushes) {
        if (!brush.group.empty()) continue;
        for (const LevelFace& face : brush.faces)
            if (!(face.flags & LevelFlagInvisible)) faces.push_back(&face);
    }
    return faces;
}
