#include "world/bsp_tree.h"

#include <algorithm>
#include <deque>
#include <numeric>
#include <optional>
#include <thread>

#include "world/bsp_splitter.h"

namespace {

unsigned threadCount(const BspBuildOptions& options) {
    if (options.threads > 0) return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// A list still to be partitioned, and where its node hangs.
struct PendingList {
    std::vector<uint32_t> polygons;  // ids in the build's polygon store
    int parent = -1;
    bool isFront = false;
    int depth = 1;
};

}  // namespace

void BspTree::build(std::vector<Polygon> input, const BspBuildOptions& options) {
    destroy();
    if (input.empty()) return;
    // Every polygon ever made during the build, by id; a deque keeps references stable as
    // pieces are appended.
    std::deque<Polygon> store(std::make_move_iterator(input.begin()), std::make_move_iterator(input.end()));
    input.clear();
    BspSplitterChooser chooser(threadCount(options));
    for (const Polygon& p : store) chooser.add(p);

    std::vector<uint32_t> nodePolygon;  // store id per node
    std::vector<PendingList> pending;
    pending.push_back({std::vector<uint32_t>(store.size()), -1, false, 1});
    std::iota(pending.back().polygons.begin(), pending.back().polygons.end(), 0u);
    std::optional<Polygon> backPiece, frontPiece;

    while (!pending.empty()) {
        PendingList work = std::move(pending.back());
        pending.pop_back();
        std::vector<uint32_t>& list = work.polygons;

        // The chosen polygon leaves the list; the last entry takes its place.
        const size_t chosenAt = chooser.choose(list);
        const uint32_t chosen = list[chosenAt];
        list[chosenAt] = list.back();
        list.pop_back();

        const int index = int(nodes_.size());
        nodes_.push_back({index, -1, -1});
        nodePolygon.push_back(chosen);
        if (work.parent < 0)
            root_ = index;
        else if (work.isFront)
            nodes_[size_t(work.parent)].front = index;
        else
            nodes_[size_t(work.parent)].back = index;
        stats_.depth = std::max(stats_.depth, work.depth);

        PendingList back{{}, index, false, work.depth + 1}, front{{}, index, true, work.depth + 1};
        const Polygon& splitter = store[chosen];
        for (const uint32_t id : list) {
            PolygonSide side = chooser.sideByBox(id, chosen);
            if (side == PolygonSide::Spanning) side = splitter.split(store[id], backPiece, frontPiece);
            switch (side) {
            case PolygonSide::Back:
                back.polygons.push_back(id);
                break;
            case PolygonSide::Front:
            case PolygonSide::Coplanar:
                front.polygons.push_back(id);
                break;
            case PolygonSide::Spanning:
                for (std::optional<Polygon>* piece : {&backPiece, &frontPiece}) {
                    chooser.add(**piece);
                    store.push_back(std::move(**piece));
                    (piece == &backPiece ? back : front).polygons.push_back(uint32_t(store.size() - 1));
                }
                store[id] = Polygon();  // the pieces replace it
                stats_.piecesMade += 2;
                break;
            }
        }
        // Last in, first out: the back subtree is built (and numbered) before the front one.
        if (!front.polygons.empty()) pending.push_back(std::move(front));
        if (!back.polygons.empty()) pending.push_back(std::move(back));
    }

    polygons_.reserve(nodePolygon.size());
    for (const uint32_t id : nodePolygon) polygons_.push_back(std::move(store[id]));
}

void BspTree::destroy() {
    nodes_.clear();
    polygons_.clear();
    root_ = -1;
    stats_ = {};
}
