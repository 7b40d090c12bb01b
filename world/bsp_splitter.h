#pragma once
// Chooses each node's splitting polygon during a tree build. The rule scores candidate i of a
// list by classifying every other polygon j against i's plane: 3 per Spanning, +1 per Front,
// -1 per Back or Coplanar into a balance; score = 3 * spanning + |balance|; the lowest score
// wins, the first in list order among equal scores.
//
// Lists longer than exactUpTo are the exception: there the candidates are only `bounded` of the
// list's polygons, at positions k * n / bounded, each still scored against the whole list. On
// huge lists of polygons in many planes the full rule costs about n^1.6 per node, and a choice
// among a few hundred candidates makes little difference to the tree.
//
// The choice is exactly that rule's, made faster:
// - corners and planes are kept packed in double precision, the precision of the side test,
//   with each polygon's bounding box;
// - a box clear of the plane's thickness settles a polygon without its corners: by a margin far
//   above rounding error for a tilted plane, exactly for an axis-aligned one (whose distances
//   are monotonic in one coordinate, so a box's extremes are corner distances);
// - a bounding-box hierarchy over the list settles whole groups of polygons at once; it is
//   walked breadth first, so that the balance is soon known to within the polygons still open;
// - candidates with bit-identical planes share one pass, since they classify every polygon alike;
// - a candidate stops as soon as its lower bound, 3 * spans so far + max(0, |balance so far| -
//   polygons left), can no longer beat the best score found;
// - large lists are scored by the pool's threads, which share the best (score, position) pair.

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "world/polygon.h"

class BspWorkerPool;

class BspSplitterChooser {
public:
    // bounded >= 1; exactUpTo = SIZE_MAX scores every candidate of any list. Without a pool
    // (null) every list is scored on the calling thread.
    BspSplitterChooser(BspWorkerPool* pool, size_t exactUpTo, size_t bounded);
    ~BspSplitterChooser();

    // Registers the next polygon; polygons are identified by the order they were added in.
    void add(const Polygon& polygon);
    // Position in list (of polygon ids) of the chosen splitter.
    size_t choose(const std::vector<uint32_t>& list);
    // Whether choose scores only some of a list of this length.
    bool boundsChoice(size_t listSize) const { return listSize > exactUpTo_ && listSize > bounded_; }
    bool samePlane(uint32_t a, uint32_t b) const { return shapes_[a].planeId == shapes_[b].planeId; }
    // Whether every polygon of the list has bit for bit the same plane as the first.
    bool sharesOnePlane(const std::vector<uint32_t>& list) const;
    // Where polygon id lies against the plane of polygon splitter, when its bounding box
    // settles it (the answer Polygon::split would give); Spanning when the corners must decide.
    PolygonSide sideByBox(uint32_t id, uint32_t splitter) const;

    struct Group;
    struct BoxNode;
    struct Scoring;

private:
    struct Shape {
        double plane[4];         // normal, d
        double box[2][3];        // lowest and highest corner coordinates
        double magnitude = 0;    // largest absolute corner coordinate
        uint32_t firstVertex = 0, vertexCount = 0;
        uint32_t planeId = 0;    // equal for bit-identical planes
        bool boxUsable = false;  // finite corners, at least one
    };
    struct PlaneKey {
        uint64_t a, b;
        bool operator==(const PlaneKey&) const = default;
    };
    struct PlaneKeyHash {
        size_t operator()(const PlaneKey& k) const { return size_t(k.a * 0x9e3779b97f4a7c15ull ^ k.b); }
    };

    void arrange(const std::vector<uint32_t>& list, bool split);
    void groupByPlane(const std::vector<uint32_t>& list);

    BspWorkerPool* pool_;
    size_t exactUpTo_, bounded_;
    std::vector<Shape> shapes_;
    std::vector<double> vertices_;  // x, y, z per corner, in the order the polygons were added
    std::unordered_map<PlaneKey, uint32_t, PlaneKeyHash> planeIds_;

    // The list at hand, reused between nodes: its polygons in hierarchy order (boxes as a
    // structure of arrays, corner ranges), the hierarchy, the polygons without a usable box,
    // and the candidates grouped by plane.
    std::vector<double> box_[6];  // low x, y, z, high x, y, z
    std::vector<uint32_t> first_, count_;
    std::vector<BoxNode> nodes_;
    std::vector<uint32_t> loose_;  // shape ids
    double magnitude_ = 0;         // largest absolute coordinate of the list's boxes
    std::vector<uint32_t> order_;    // scratch: positions in hierarchy order
    std::vector<double> centres_;    // scratch: box centres (doubled) per position
    std::vector<uint32_t> members_;  // candidates' list positions, grouped
    std::vector<Group> groups_;
    std::vector<uint32_t> groupOfPlane_, planeSeen_;  // per plane id, for the list at hand
    std::vector<uint32_t> groupOfCandidate_;
    uint32_t listStamp_ = 0;
};
