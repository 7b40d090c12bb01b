/*
 * Derives a level's polygon limit from its size and puts the count drawn against it into words.
 */
#include "world/polygon_budget.h"

#include <algorithm>

uint64_t PolygonBudget::limitFor(size_t inputPolygons) {
    // The floor decides up to 15625 input polygons: 1000 give 64000, so the limit is 1000000.
    return std::max(PerInputPolygon * uint64_t(inputPolygons), AtLeast);
}

PolygonBudget PolygonBudget::forLevel(size_t inputPolygons) {
    return PolygonBudget(limitFor(inputPolygons), inputPolygons);
}

std::unique_ptr<PolygonBudget> PolygonBudget::newForLevel(size_t inputPolygons) {
    // std::make_unique could not reach this private constructor, hence the plain new.
    return std::unique_ptr<PolygonBudget>(new PolygonBudget(limitFor(inputPolygons), inputPolygons));
}

std::string PolygonBudget::describe() const {
    std::string text = std::to_string(made()) + " polygons made from it, " + (exceeded() ? "past" : "within") +
                       " the budget of " + std::to_string(limit_);
    if (inputPolygons_ != SIZE_MAX)
        text += " for a level of " + std::to_string(inputPolygons_) + " (" + std::to_string(PerInputPolygon) +
                " a polygon, at least " + std::to_string(AtLeast) + ")";
    return text;
}
