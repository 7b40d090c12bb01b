/*
 * Appends material rows and finds them by linear scan; rows are never reordered, so ids hold until
 * the table is cleared.
 */
#include "world/material_table.h"

#include "base/ascii_case.h"

int MaterialTable::add(std::string_view name, int width, int height, int flags) {
    rows_.push_back({std::string(name), {width, height, flags}});
    return int(rows_.size()) - 1;
}

int MaterialTable::indexOf(std::string_view name) const {
    for (size_t i = 0; i < rows_.size(); ++i)
        if (equalsIgnoringAsciiCase(rows_[i].name, name)) return int(i);
    return -1;
}

int MaterialTable::find(std::string_view name, bool* matched) const {
    const int index = indexOf(name);
    if (matched) *matched = index >= 0;
    if (index >= 0) return index;
    // Without matched, a caller cannot tell this fallback from a real hit on row 0.
    return rows_.empty() ? -1 : 0;
}
