#pragma once
// The level's polygons in a BSP tree, one polygon per node, built once at start-up and then
// walked every frame (drawing in depth order, collision, line of sight).
//
// Nodes and polygons live in flat arrays and every walk keeps its own stack, so neither
// building nor walking recurses: a degenerate, list-like tree of any depth is fine.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "world/polygon.h"
#include "world/polygon_budget.h"

struct BspNode {
    int polygon = -1;  // index into BspTree::polygons(); its plane splits the node's space
    int front = -1;    // child node for the side the plane's normal points to, -1 none
    int back = -1;     // child node behind the plane, -1 none
};

struct BspBuildOptions {
    // Threads for the build: they score the candidates of large lists together and build small
    // subtrees side by side, while the calling thread reports. 0 = one per core this process may
    // use (usableCores). Fewer when some cannot start. The tree is the same for any count.
    unsigned threads = 0;
    // A list of more than exactChoiceUpTo polygons chooses its splitter among boundedCandidates of
    // them spread evenly over it (positions k * n / boundedCandidates), each scored by the rule
    // against the whole list, and the polygons in the chosen one's plane, when they make up a
    // third of its front or more, follow it in a chain at once. Shorter lists score every
    // polygon. Levels made for the demo stay far below the limit; the bound keeps maps of
    // hundreds of thousands of polygons in many planes to seconds. SIZE_MAX: the rule everywhere.
    size_t exactChoiceUpTo = 8192;
    size_t boundedCandidates = 256;
    // Called on the building thread with the share of the input placed in nodes so far, from 0
    // (at the start) to 1 (when done, the last call), never falling, about every 10 ms between.
    // Returning false stops the build at once and leaves the tree empty.
    std::function<bool(double placed)> progress = nullptr;
    // What the cuts may make, shared with the steps that made polygons before the build; null:
    // the build's own, PolygonBudget::forLevel(the polygons given).
    PolygonBudget* budget = nullptr;
};

enum class BspBuildStatus : uint8_t {
    Built,
    Stopped,      // the progress hook said stop
    OutOfMemory,  // an allocation failed
    TooComplex,   // the cuts went past the budget of polygons
};

// How a build ended. Anything but Built leaves the tree empty, every polygon released.
struct BspBuildResult {
    BspBuildStatus status = BspBuildStatus::Built;
    uint64_t polygonsMade = 0, polygonBudget = 0;  // TooComplex: the budget's figures at the end
    std::string budget;                            // TooComplex: the same in words (PolygonBudget::describe)
    explicit operator bool() const { return status == BspBuildStatus::Built; }
};

// Why a build gave up, for a message after "cannot be used: ": "the level is too complex: ..."
// with the budget's figures, "it does not fit in memory", "its build was stopped".
std::string describeBspBuildFailure(const BspBuildResult& result);

struct BspBuildStats {
    int piecesMade = 0;      // polygons created by cuts, two per cut polygon (drawn from the budget)
    int depth = 0;           // nodes on the longest path from the root
    int boundedChoices = 0;  // nodes whose splitter was chosen among boundedCandidates
};

enum class BspChild : uint8_t { None, Front, Back };

// How far beyond the camera sphere's contact distance collide places a pushed position.
inline constexpr float CollisionSkin = 0.05f;

// What a walk does at a node it enters: enter `first`, then visit the node itself when
// `visitSelf` is set, then enter `second`. None (or a missing child) skips that part.
struct BspStep {
    BspChild first = BspChild::None;
    bool visitSelf = false;
    BspChild second = BspChild::None;
};

class BspTree {
public:
    // Partitions the polygons (consumed). Each node's splitter is the polygon of its list with
    // the lowest score, 3 per polygon it would cut plus |polygons in front - the rest|, the
    // first in list order among equal scores (lists over options.exactChoiceUpTo aside);
    // coplanar polygons go to the front. Nodes are
    // numbered in creation order: a node, then its back subtree, then its front subtree.
    // An empty list gives an empty tree. Nothing is thrown: running out of memory is a result.
    BspBuildResult build(std::vector<Polygon> polygons, const BspBuildOptions& options = {});
    void destroy();

    bool empty() const { return root_ < 0; }
    int root() const { return root_; }  // -1 for an empty tree
    int nodeCount() const { return int(nodes_.size()); }
    const BspNode& node(int index) const { return nodes_[size_t(index)]; }
    const Polygon& polygonOf(int nodeIndex) const { return polygons_[size_t(node(nodeIndex).polygon)]; }
    const std::vector<BspNode>& nodes() const { return nodes_; }
    const std::vector<Polygon>& polygons() const { return polygons_; }
    const BspBuildStats& buildStats() const { return stats_; }

    int child(int nodeIndex, BspChild which) const {
        if (which == BspChild::Front) return node(nodeIndex).front;
        if (which == BspChild::Back) return node(nodeIndex).back;
        return -1;
    }

    // The general walk from the root: plan(nodeIndex) -> BspStep when a node is entered,
    // visit(nodeIndex) -> bool when it is visited; true from visit ends the whole walk, and
    // walk then returns true.
    template <class Plan, class Visit>
    bool walk(Plan&& plan, Visit&& visit) const;

    // Every node, nearest to eye first: the side of each plane that holds the eye (the front
    // when the eye lies within the plane's thickness) before the node, the other side after.
    template <class Visit>
    void walkNearToFar(const Vec3& eye, Visit&& visit) const {
        walk([&](int n) { return stepByEye(n, eye, true); }, [&](int n) { visit(n); return false; });
    }
    template <class Visit>
    void walkFarToNear(const Vec3& eye, Visit&& visit) const {
        walk([&](int n) { return stepByEye(n, eye, false); }, [&](int n) { visit(n); return false; });
    }

    // The child on eye's side of the node's plane (the front unless the eye is behind it).
    BspChild nearChild(int nodeIndex, const Vec3& eye) const {
        return polygonOf(nodeIndex).plane.side(eye) < 0 ? BspChild::Back : BspChild::Front;
    }
    static BspChild otherChild(BspChild c) { return c == BspChild::Front ? BspChild::Back : BspChild::Front; }

    // Pushes position, a sphere of radius that moved here from previous, out of the first
    // solid polygon it passed through or touches, to radius plus skin from its plane: on
    // previous's side of a two-sided polygon, in front of a one-sided one (which blocks only
    // from its front: a sphere behind it that was behind it stays). True when it pushed; the
    // caller repeats (up to a limit) until false, so a position can be corrected against
    // several walls.
    bool collide(Vec3& position, const Vec3& previous, float radius) const;

    // True when a solid polygon lies between from and to (one-sided ones only seen from their
    // front); hitPoint and hitPolygon (an index into polygons()) then name the crossing met
    // first from `from` as far as the tree order tells. hitPolygon is -1 otherwise.
    bool segmentBlocked(const Vec3& from, const Vec3& to, Vec3& hitPoint, int& hitPolygon) const;
    // Whether the level hides `to` from an eye at `from`: as segmentBlocked, but nothing that
    // is never drawn (an editor's invisible faces) hides anything.
    bool sightBlocked(const Vec3& from, const Vec3& to) const;

private:
    // segmentBlocked with the polygons that carry any of passFlags left out.
    bool blockedBy(const Vec3& from, const Vec3& to, int passFlags, Vec3& hitPoint, int& hitPolygon) const;
    BspStep stepByEye(int nodeIndex, const Vec3& eye, bool nearFirst) const {
        const BspChild nearSide = nearChild(nodeIndex, eye);
        const BspChild farSide = otherChild(nearSide);
        return nearFirst ? BspStep{nearSide, true, farSide} : BspStep{farSide, true, nearSide};
    }

    std::vector<BspNode> nodes_;
    std::vector<Polygon> polygons_;
    int root_ = -1;
    BspBuildStats stats_;
};

template <class Plan, class Visit>
bool BspTree::walk(Plan&& plan, Visit&& visit) const {
    if (root_ < 0) return false;
    // Pending work, last first: a node to enter (its index) or a node to visit (~index).
    std::vector<int> pending;
    pending.reserve(64);
    pending.push_back(root_);
    while (!pending.empty()) {
        const int item = pending.back();
        pending.pop_back();
        if (item < 0) {
            if (visit(~item)) return true;
            continue;
        }
        const BspStep step = plan(item);
        const int first = child(item, step.first), second = child(item, step.second);
        if (second >= 0) pending.push_back(second);
        if (step.visitSelf) pending.push_back(~item);
        if (first >= 0) pending.push_back(first);
    }
    return false;
}
