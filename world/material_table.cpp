/*
 * Appends materials in call order and finds names by linear scan, so a row's index holds until
 * clear.
 */
#include "world/material_table.h"

#include "base/ascii_case.h"

void MaterialTable::add(std::string_view name, int width, int height, int diffuseTexture, int bumpTexture,
                        int flags) {
    // Textures come before sizes here, unlike in the parameters; all are ints, so a swap would
    // still compile.
    rows_.push_back({std::string(name), {diffuseTexture, bumpTexture, width, height, flags}});
}

int MaterialTable::indexOf(std::string_view name) const {
    // After adding "Wall" and then "WALL", both names give the earlier row.
    for (size_t i = 0; i < rows_.size(); ++i)
        if (equalsIgnoringAsciiCase(rows_[i].name, name)) return int(i);
    return -1;
}

bool MaterialTable::find(std::string_view name, MaterialValues& out) const {
    const int index = indexOf(name);
    if (index >= 0) {
        out = rows_[size_t(index)].values;
        return true;
    }
    if (!rows_.empty()) out = rows_[0].values;
    return false;
}
