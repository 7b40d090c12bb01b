#include "world/bsp_tree.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <numeric>
#include <optional>
#include <thread>

#include "world/bsp_splitter.h"
#include "world/bsp_worker_pool.h"

namespace {

unsigned threadCount(const BspBuildOptions& options) {
    if (options.threads > 0) return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

// A list still to be partitioned, and where its node hangs.
struct PendingList {
    std::vector<uint32_t> polygons;  // ids in the part's polygon store
    int parent = -1;
    bool isFront = false;
};

// A child link to the first node of a subtree built as a job of its own.
constexpr int jobLink(size_t job) { return -2 - int(job); }
constexpr bool isJobLink(int link) { return link <= -2; }
constexpr size_t jobOf(int link) { return size_t(-2 - link); }

// One thread's share of a build: a store of polygons, the chooser that knows them, and the
// nodes made so far. Lists shorter than deferBelow are not partitioned here but handed out as
// jobs, each built later by a part of its own.
struct BuildPart {
    std::deque<Polygon> store;  // by id; a deque keeps references stable as pieces are added
    BspSplitterChooser chooser;
    std::vector<BspNode> nodes;  // polygon = store id; children: local nodes or job links
    int piecesMade = 0;
    std::vector<PendingList> deferred;

    BuildPart(std::vector<Polygon> polygons, unsigned threads)
        : store(std::make_move_iterator(polygons.begin()), std::make_move_iterator(polygons.end())),
          chooser(threads) {
        for (const Polygon& p : store) chooser.add(p);
    }

    void link(int parent, bool isFront, int child) {
        if (parent < 0) return;
        (isFront ? nodes[size_t(parent)].front : nodes[size_t(parent)].back) = child;
    }

    void partitionAll(size_t deferBelow) {
        std::vector<PendingList> pending;
        pending.push_back({std::vector<uint32_t>(store.size()), -1, false});
        std::iota(pending.back().polygons.begin(), pending.back().polygons.end(), 0u);
        std::optional<Polygon> backPiece, frontPiece;
        while (!pending.empty()) {
            PendingList work = std::move(pending.back());
            pending.pop_back();
            if (work.polygons.size() < deferBelow && work.parent >= 0) {
                link(work.parent, work.isFront, jobLink(deferred.size()));
                deferred.push_back(std::move(work));
                continue;
            }
            std::vector<uint32_t>& list = work.polygons;

            // The chosen polygon leaves the list; the last entry takes its place.
            const size_t chosenAt = chooser.choose(list);
            const uint32_t chosen = list[chosenAt];
            list[chosenAt] = list.back();
            list.pop_back();

            const int index = int(nodes.size());
            nodes.push_back({int(chosen), -1, -1});
            link(work.parent, work.isFront, index);

            PendingList back{{}, index, false}, front{{}, index, true};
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
                    piecesMade += 2;
                    break;
                }
            }
            if (!front.polygons.empty()) pending.push_back(std::move(front));
            if (!back.polygons.empty()) pending.push_back(std::move(back));
        }
    }

    // The polygons of a deferred list, in list order, for a part of their own.
    std::vector<Polygon> takeDeferred(size_t job) {
        std::vector<Polygon> polygons;
        polygons.reserve(deferred[job].polygons.size());
        for (const uint32_t id : deferred[job].polygons) polygons.push_back(std::move(store[id]));
        return polygons;
    }
};

}  // namespace

void BspTree::build(std::vector<Polygon> input, const BspBuildOptions& options) {
    destroy();
    if (input.empty()) return;
    const unsigned threads = threadCount(options);
    // With several threads, the top of the tree is built here (its large lists scored in
    // parallel) and the many small subtrees below it as independent jobs.
    const size_t deferBelow = threads > 1 ? std::max<size_t>(128, input.size() / (8 * size_t(threads))) : 0;
    BuildPart top(std::move(input), threads);
    top.partitionAll(deferBelow);

    std::vector<std::unique_ptr<BuildPart>> jobs(top.deferred.size());
    if (!jobs.empty()) {
        std::vector<size_t> largestFirst(jobs.size());
        std::iota(largestFirst.begin(), largestFirst.end(), size_t(0));
        std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](size_t a, size_t b) {
            return top.deferred[a].polygons.size() > top.deferred[b].polygons.size();
        });
        std::vector<std::vector<Polygon>> inputs(jobs.size());
        for (size_t j = 0; j < jobs.size(); ++j) inputs[j] = top.takeDeferred(j);
        std::atomic<size_t> next{0};
        BspWorkerPool pool(threads);
        pool.run([&] {
            for (size_t k; (k = next.fetch_add(1)) < jobs.size();) {
                const size_t j = largestFirst[k];
                jobs[j] = std::make_unique<BuildPart>(std::move(inputs[j]), 1u);
                jobs[j]->partitionAll(0);
            }
        });
    }

    // Number the nodes as the build order defines them: a node, its back subtree, then its
    // front subtree; and move each node's polygon into place.
    struct Entry {
        BuildPart* part;
        int node;
        int parent;
        bool isFront;
        int depth;
    };
    std::vector<Entry> pending{{&top, 0, -1, false, 1}};
    while (!pending.empty()) {
        const Entry e = pending.back();
        pending.pop_back();
        const BspNode& local = e.part->nodes[size_t(e.node)];
        const int index = int(nodes_.size());
        nodes_.push_back({index, -1, -1});
        polygons_.push_back(std::move(e.part->store[size_t(local.polygon)]));
        if (e.parent < 0)
            root_ = index;
        else if (e.isFront)
            nodes_[size_t(e.parent)].front = index;
        else
            nodes_[size_t(e.parent)].back = index;
        stats_.depth = std::max(stats_.depth, e.depth);
        for (const bool isFront : {true, false}) {
            const int child = isFront ? local.front : local.back;
            if (isJobLink(child))
                pending.push_back({jobs[jobOf(child)].get(), 0, index, isFront, e.depth + 1});
            else if (child >= 0)
                pending.push_back({e.part, child, index, isFront, e.depth + 1});
        }
    }
    stats_.piecesMade = top.piecesMade;
    for (const std::unique_ptr<BuildPart>& job : jobs) stats_.piecesMade += job->piecesMade;
}

void BspTree::destroy() {
    nodes_.clear();
    polygons_.clear();
    root_ = -1;
    stats_ = {};
}
