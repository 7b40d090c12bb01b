#pragma once
// How many polygons the steps that make them from a level's own may make between them: the
// tree build's cuts, and the solid geometry of another editor's map before it. A sound level
// stays far below it; a small file of large polygons that cross one another is cut into
// millions of pieces, each crossing the next (a thousand such triangles, 216 KB, into 6.6
// million: 12.5 s and 3.3 GB), and without a bound a few thousand exhaust the machine.
//
// Several threads may draw from one budget at once.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class PolygonBudget {
public:
    static constexpr uint64_t PerInputPolygon = 64;
    static constexpr uint64_t AtLeast = 1000000;

    // The budget of a level of inputPolygons: the larger of 64 a polygon and a million.
    static uint64_t limitFor(size_t inputPolygons);

    explicit PolygonBudget(uint64_t limit) : limit_(limit) {}
    // limitFor(inputPolygons), which the description names.
    static PolygonBudget forLevel(size_t inputPolygons);
    // The same on the heap, for a budget that outlives the step that made it (a map's CSG,
    // then its tree).
    static std::unique_ptr<PolygonBudget> newForLevel(size_t inputPolygons);
    PolygonBudget(const PolygonBudget&) = delete;
    PolygonBudget& operator=(const PolygonBudget&) = delete;

    // Takes count polygons; false once the polygons made go past the limit (what was drawn
    // counts all the same, so the figures tell how far past it the step went).
    bool draw(uint64_t count) { return made_.fetch_add(count, std::memory_order_relaxed) + count <= limit_; }
    uint64_t limit() const { return limit_; }
    uint64_t made() const { return made_.load(std::memory_order_relaxed); }
    bool exceeded() const { return made() > limit_; }

    // The polygons made against the limit, in words: "1000002 polygons made from it, past the
    // budget of 1000000 for a level of 1000 (64 a polygon, at least 1000000)".
    std::string describe() const;

private:
    PolygonBudget(uint64_t limit, size_t inputPolygons) : limit_(limit), inputPolygons_(inputPolygons) {}

    const uint64_t limit_;
    size_t inputPolygons_ = SIZE_MAX;  // SIZE_MAX: a limit given as it is
    std::atomic<uint64_t> made_{0};
};
