#include "world/bsp_tree.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <new>
#include <numeric>
#include <optional>

#include "base/usable_cores.h"
#include "world/bsp_build_progress.h"
#include "world/bsp_splitter.h"
#include "world/bsp_worker_pool.h"

namespace {

unsigned threadCount(const BspBuildOptions& options) {
    return options.threads > 0 ? options.threads : usableCores();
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

// What every part of one build shares. An allocation that fails or a cut past the budget halts
// the whole build through progress.
struct BuildSettings {
    size_t exactUpTo, bounded;
    BspBuildProgress& progress;
    PolygonBudget& budget;
    std::atomic<bool> outOfMemory{false}, pastBudget{false};

    void runOutOfMemory() {
        outOfMemory.store(true, std::memory_order_relaxed);
        progress.halt();
    }
    // Two pieces of a cut, from the budget.
    void drawCut() {
        if (budget.draw(2)) return;
        pastBudget.store(true, std::memory_order_relaxed);
        progress.halt();
    }
};

// One thread's share of a build: a store of polygons and their weights, the chooser that knows
// them, and the nodes made so far. Lists shorter than deferBelow are not partitioned here but
// handed out as jobs, each built later by a part of its own.
struct BuildPart {
    std::deque<Polygon> store;     // by id; a deque keeps references stable as pieces are added
    std::vector<uint64_t> weight;  // by id: the share of the input it stands for
    BspSplitterChooser chooser;
    BuildSettings& settings;
    std::vector<BspNode> nodes;  // polygon = store id; children: local nodes or job links
    int piecesMade = 0;
    int boundedChoices = 0;
    std::vector<PendingList> deferred;

    BuildPart(std::vector<Polygon> polygons, std::vector<uint64_t> weights, BspWorkerPool* pool,
              BuildSettings& shared)
        : store(std::make_move_iterator(polygons.begin()), std::make_move_iterator(polygons.end())),
          weight(std::move(weights)),
          chooser(pool, shared.exactUpTo, shared.bounded),
          settings(shared) {
        for (const Polygon& p : store) chooser.add(p);
    }

    void link(int parent, bool isFront, int child) {
        if (parent < 0) return;
        (isFront ? nodes[size_t(parent)].front : nodes[size_t(parent)].back) = child;
    }

    int makeNode(uint32_t polygon, int parent, bool isFront) {
        const int index = int(nodes.size());
        nodes.push_back({int(polygon), -1, -1});
        link(parent, isFront, index);
        settings.progress.place(weight[polygon]);
        return index;
    }

    // A list in one plane, every corner within its thickness: each candidate then finds all the
    // others coplanar and scores the same, so the first becomes the node, the last takes its
    // place and the rest go to its front, again and again. The chain is made at once, without
    // the list's quadratic cost of scoring and partitioning at every link.
    bool isCoplanarCrowd(const std::vector<uint32_t>& list) const {
        if (list.size() < 2 || !chooser.sharesOnePlane(list)) return false;
        const Polygon& first = store[list[0]];
        return std::all_of(list.begin(), list.end(),
                           [&](uint32_t id) { return first.classify(store[id]) == PolygonSide::Coplanar; });
    }

    void makeChain(const std::vector<uint32_t>& list, int parent, bool isFront) {
        int at = makeNode(list[0], parent, isFront);
        for (size_t k = list.size() - 1; k > 0 && !settings.progress.stopped(); --k) at = makeNode(list[k], at, true);
    }

    void partitionAll(size_t deferBelow) {
        std::vector<PendingList> pending;
        pending.push_back({std::vector<uint32_t>(store.size()), -1, false});
        std::iota(pending.back().polygons.begin(), pending.back().polygons.end(), 0u);
        std::optional<Polygon> backPiece, frontPiece;
        while (!pending.empty() && !settings.progress.stopped()) {
            PendingList work = std::move(pending.back());
            pending.pop_back();
            if (work.polygons.size() < deferBelow && work.parent >= 0) {
                link(work.parent, work.isFront, jobLink(deferred.size()));
                deferred.push_back(std::move(work));
                continue;
            }
            std::vector<uint32_t>& list = work.polygons;
            if (isCoplanarCrowd(list)) {
                makeChain(list, work.parent, work.isFront);
                continue;
            }

            // The chosen polygon leaves the list; the last entry takes its place.
            const bool bounded = chooser.boundsChoice(list.size());
            boundedChoices += bounded;
            const size_t chosenAt = chooser.choose(list);
            const uint32_t chosen = list[chosenAt];
            list[chosenAt] = list.back();
            list.pop_back();
            const int index = makeNode(chosen, work.parent, work.isFront);

            // Where the choice is bounded anyway, the polygons in the splitter's own plane follow
            // it as a chain at once, the rest of its front after them, when they are at least a
            // third of that front: there the rule too would take them one by one, each at the
            // cost of a whole list (a huge floor with less in front of it). A smaller crowd is
            // left to the rule, which spreads it over the subtrees of the planes that cross it
            // and keeps the tree shallow.
            std::vector<uint32_t> samePlane;
            PendingList back{{}, index, false}, front{{}, index, true};
            const Polygon& splitter = store[chosen];
            for (const uint32_t id : list) {
                PolygonSide side = chooser.sideByBox(id, chosen);
                if (side == PolygonSide::Spanning) side = splitter.split(store[id], backPiece, frontPiece);
                switch (side) {
                case PolygonSide::Back:
                    back.polygons.push_back(id);
                    break;
                case PolygonSide::Coplanar:
                    if (bounded && chooser.samePlane(id, chosen)) {
                        samePlane.push_back(id);
                        break;
                    }
                    [[fallthrough]];
                case PolygonSide::Front:
                    front.polygons.push_back(id);
                    break;
                case PolygonSide::Spanning: {
                    settings.drawCut();
                    uint64_t shares[2];
                    BspBuildProgress::shareWeight(weight[id], shares[0], shares[1]);
                    for (int k = 0; k < 2; ++k) {
                        Polygon& piece = *(k == 0 ? backPiece : frontPiece);
                        chooser.add(piece);
                        store.push_back(std::move(piece));
                        weight.push_back(shares[k]);
                        (k == 0 ? back : front).polygons.push_back(uint32_t(store.size() - 1));
                    }
                    store[id] = Polygon();  // the pieces replace it
                    piecesMade += 2;
                    break;
                }
                }
            }
            if (2 * samePlane.size() >= front.polygons.size())
                for (const uint32_t id : samePlane) front.parent = makeNode(id, front.parent, true);
            else
                front.polygons.insert(front.polygons.end(), samePlane.begin(), samePlane.end());
            if (!front.polygons.empty()) pending.push_back(std::move(front));
            if (!back.polygons.empty()) pending.push_back(std::move(back));
        }
    }

    // The polygons of a deferred list and their weights, in list order, for a part of their own.
    std::pair<std::vector<Polygon>, std::vector<uint64_t>> takeDeferred(size_t job) {
        std::pair<std::vector<Polygon>, std::vector<uint64_t>> taken;
        taken.first.reserve(deferred[job].polygons.size());
        taken.second.reserve(deferred[job].polygons.size());
        for (const uint32_t id : deferred[job].polygons) {
            taken.first.push_back(std::move(store[id]));
            taken.second.push_back(weight[id]);
        }
        return taken;
    }
};

// The tree's arrays, numbered as the build order defines them.
struct BuiltTree {
    std::vector<BspNode> nodes;
    std::vector<Polygon> polygons;
    int root = -1;
    BspBuildStats stats;
};

// The subtrees of the deferred lists, each a part of its own, built by the workers (or here when
// none could start) while this thread reports to the hook and passes on a stop.
std::vector<std::unique_ptr<BuildPart>> buildDeferred(BuildPart& top, BspWorkerPool& pool, BuildSettings& settings) {
    BspBuildProgress& progress = settings.progress;
    std::vector<std::unique_ptr<BuildPart>> jobs(top.deferred.size());
    if (jobs.empty() || progress.stopped()) return jobs;
    std::vector<size_t> largestFirst(jobs.size());
    std::iota(largestFirst.begin(), largestFirst.end(), size_t(0));
    std::stable_sort(largestFirst.begin(), largestFirst.end(), [&](size_t a, size_t b) {
        return top.deferred[a].polygons.size() > top.deferred[b].polygons.size();
    });
    std::vector<std::pair<std::vector<Polygon>, std::vector<uint64_t>>> inputs(jobs.size());
    for (size_t j = 0; j < jobs.size(); ++j) inputs[j] = top.takeDeferred(j);
    std::atomic<size_t> next{0};
    const std::function<void()> runJobs = [&] {
        for (size_t k; (k = next.fetch_add(1)) < jobs.size();) {
            const size_t j = largestFirst[k];
            if (!progress.stopped()) {
                try {
                    jobs[j] = std::make_unique<BuildPart>(std::move(inputs[j].first), std::move(inputs[j].second),
                                                          nullptr, settings);
                    jobs[j]->partitionAll(0);
                } catch (const std::bad_alloc&) {
                    settings.runOutOfMemory();
                }
            }
            progress.jobDone();
        }
    };
    if (pool.workers() == 0) {
        runJobs();
        return jobs;
    }
    pool.start(runJobs);
    // The workers must be done with what they share before anything of it goes.
    std::exception_ptr hookFailure;
    try {
        progress.awaitJobs(jobs.size());
    } catch (...) {
        hookFailure = std::current_exception();
        progress.halt();
    }
    pool.finish();
    if (hookFailure) std::rethrow_exception(hookFailure);
    return jobs;
}

void buildTree(std::vector<Polygon> input, unsigned threads, BuildSettings& settings, BuiltTree& tree) {
    // With several threads, the top of the tree is built here (its large lists scored in
    // parallel) and the many small subtrees below it as independent jobs.
    const size_t deferBelow = threads > 1 ? std::max<size_t>(128, input.size() / (8 * size_t(threads))) : 0;
    BspWorkerPool pool(threads > 1 ? threads : 0);
    std::vector<uint64_t> weights(input.size(), BspBuildProgress::PolygonWeight);
    BuildPart top(std::move(input), std::move(weights), &pool, settings);
    top.partitionAll(deferBelow);
    const std::vector<std::unique_ptr<BuildPart>> jobs = buildDeferred(top, pool, settings);
    if (settings.progress.stopped()) return;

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
        const int index = int(tree.nodes.size());
        tree.nodes.push_back({index, -1, -1});
        tree.polygons.push_back(std::move(e.part->store[size_t(local.polygon)]));
        if (e.parent < 0)
            tree.root = index;
        else if (e.isFront)
            tree.nodes[size_t(e.parent)].front = index;
        else
            tree.nodes[size_t(e.parent)].back = index;
        tree.stats.depth = std::max(tree.stats.depth, e.depth);
        for (const bool isFront : {true, false}) {
            const int child = isFront ? local.front : local.back;
            if (isJobLink(child))
                pending.push_back({jobs[jobOf(child)].get(), 0, index, isFront, e.depth + 1});
            else if (child >= 0)
                pending.push_back({e.part, child, index, isFront, e.depth + 1});
        }
    }
    tree.stats.piecesMade = top.piecesMade;
    tree.stats.boundedChoices = top.boundedChoices;
    for (const std::unique_ptr<BuildPart>& job : jobs) {
        tree.stats.piecesMade += job->piecesMade;
        tree.stats.boundedChoices += job->boundedChoices;
    }
}

}  // namespace

std::string describeBspBuildFailure(const BspBuildResult& result) {
    switch (result.status) {
    case BspBuildStatus::Built: return "it was built";
    case BspBuildStatus::Stopped: return "its build was stopped";
    case BspBuildStatus::OutOfMemory: return "it does not fit in memory";
    case BspBuildStatus::TooComplex: return "the level is too complex: " + result.budget;
    }
    return "its build failed";
}

BspBuildResult BspTree::build(std::vector<Polygon> input, const BspBuildOptions& options) {
    destroy();
    BspBuildProgress progress(options.progress, input.size());
    PolygonBudget ownBudget = PolygonBudget::forLevel(input.size());
    PolygonBudget& budget = options.budget ? *options.budget : ownBudget;
    BuildSettings settings{options.exactChoiceUpTo, options.boundedCandidates, progress, budget};
    try {
        // Nothing to place is all placed: one report says so.
        if (input.empty() && progress.report()) return {};
        BuiltTree built;
        if (progress.report()) buildTree(std::move(input), threadCount(options), settings, built);
        // The last report, at 1, may still stop it.
        if (progress.report()) {
            nodes_ = std::move(built.nodes);
            polygons_ = std::move(built.polygons);
            root_ = built.root;
            stats_ = built.stats;
            return {};
        }
    } catch (const std::bad_alloc&) {
        settings.runOutOfMemory();
    }
    destroy();
    BspBuildResult result;
    result.status = settings.outOfMemory.load() ? BspBuildStatus::OutOfMemory
                    : settings.pastBudget.load() ? BspBuildStatus::TooComplex
                                                 : BspBuildStatus::Stopped;
    if (result.status == BspBuildStatus::TooComplex) {
        result.polygonsMade = budget.made();
        result.polygonBudget = budget.limit();
        result.budget = budget.describe();
    }
    return result;
}

void BspTree::destroy() {
    nodes_.clear();
    polygons_.clear();
    root_ = -1;
    stats_ = {};
}
