#include "world/bsp_splitter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <limits>

#include "world/bsp_worker_pool.h"

struct BspSplitterChooser::Group {
    uint32_t begin = 0, count = 0;  // range of members_, positions ascending
};

namespace {

// Lists at least this long are scored by the worker threads.
constexpr size_t ParallelListSize = 256;
// How often (in polygons) a candidate compares its lower bound with the best score.
constexpr size_t BoundCheckInterval = 16;

// (score, position) in one word, so that the lowest word is the rule's choice.
constexpr uint64_t pack(uint64_t score, uint64_t position) { return (score << 32) | position; }

// How one polygon counts for a candidate: Front +1, Back or Coplanar -1, Spanning a cut.
enum Count : int { CountFront = 0, CountBackish = 1, CountSpanning = 2 };
constexpr int spansOf[3] = {0, 0, 1};
constexpr int balanceOf[3] = {1, -1, 0};

// Plane bits as a grouping key; -0 and +0 classify alike, so they share a key.
uint64_t keyBits(float a, float b) {
    return (uint64_t(std::bit_cast<uint32_t>(a + 0.0f)) << 32) | std::bit_cast<uint32_t>(b + 0.0f);
}

}  // namespace

// One node's scoring, shared by the threads: each takes whole groups in turn.
struct BspSplitterChooser::Scoring {
    const BspSplitterChooser& chooser;
    const std::vector<uint32_t>& list;
    std::atomic<uint64_t> best{std::numeric_limits<uint64_t>::max()};
    std::atomic<size_t> nextGroup{0};

    void share() {
        for (;;) {
            const size_t g = nextGroup.fetch_add(1, std::memory_order_relaxed);
            if (g >= chooser.groups_.size()) return;
            scoreGroup(chooser.groups_[g]);
        }
    }

    void offer(uint64_t candidate) {
        uint64_t current = best.load(std::memory_order_relaxed);
        while (candidate < current && !best.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
        }
    }

    void scoreGroup(const Group& group) {
        const BspSplitterChooser& c = chooser;
        const uint32_t* members = &c.members_[group.begin];
        const size_t n = list.size();
        const Shape& splitter = c.shapes_[list[members[0]]];
        const double nx = splitter.plane[0], ny = splitter.plane[1], nz = splitter.plane[2], d = splitter.plane[3];
        const bool boxTest = std::isfinite(nx) && std::isfinite(ny) && std::isfinite(nz) && std::isfinite(d);
        // Rounding in the corner and box distances stays many orders of magnitude below this.
        const double margin = 1e-10 * (3 * c.magnitude_ + std::fabs(d) + 1);
        const double frontFrom = PlaneEpsilon + margin, backishBelow = PlaneEpsilon - margin;
        // The box corners nearest to and farthest along the normal.
        const double* nearX = c.box_[nx >= 0 ? 0 : 3].data();
        const double* nearY = c.box_[ny >= 0 ? 1 : 4].data();
        const double* nearZ = c.box_[nz >= 0 ? 2 : 5].data();
        const double* farX = c.box_[nx >= 0 ? 3 : 0].data();
        const double* farY = c.box_[ny >= 0 ? 4 : 1].data();
        const double* farZ = c.box_[nz >= 0 ? 5 : 2].data();

        // The same arithmetic as Plane::side, corner by corner.
        auto byCorners = [&](size_t j) {
            const double* v = &c.vertices_[size_t(c.first_[j]) * 3];
            bool front = false, back = false;
            for (uint32_t i = 0; i < c.count_[j]; ++i, v += 3) {
                const double dist = nx * v[0] + ny * v[1] + nz * v[2] + d;
                if (std::fabs(dist) < PlaneEpsilon) continue;
                if (dist > 0)
                    front = true;
                else
                    back = true;
                if (front && back) return CountSpanning;
            }
            return front ? CountFront : CountBackish;
        };
        auto classify = [&](size_t j) {
            if (boxTest && c.boxUsable_[j]) {
                if (nx * nearX[j] + ny * nearY[j] + nz * nearZ[j] + d >= frontFrom) return CountFront;
                if (nx * farX[j] + ny * farY[j] + nz * farZ[j] + d <= backishBelow) return CountBackish;
            }
            return byCorners(j);
        };

        int spans = 0, balance = 0;
        // Members seen so far: the first (lowest position) of each count, which is the one
        // that would win among the members with that count.
        constexpr uint32_t none = std::numeric_limits<uint32_t>::max();
        uint32_t firstWith[3] = {none, none, none};
        uint32_t nextMember = 0;
        // A member's own entry does not count for itself; the bound takes the lowest over the
        // kinds of members seen and, while some are still to come, over those.
        auto lowerBound = [&](size_t left) {
            int64_t bound = std::numeric_limits<int64_t>::max();
            for (int k = 0; k < 3; ++k)
                if (firstWith[k] != none) {
                    const int64_t rest = std::abs(balance - balanceOf[k]) - int64_t(left);
                    bound = std::min<int64_t>(bound, 3 * (spans - spansOf[k]) + std::max<int64_t>(0, rest));
                }
            if (nextMember < group.count) {
                const int64_t rest = std::abs(balance) - (int64_t(left) - 1);
                bound = std::min<int64_t>(bound, 3 * spans + std::max<int64_t>(0, rest));
            }
            return uint64_t(std::max<int64_t>(0, bound));
        };

        for (size_t j = 0; j < n; ++j) {
            const Count k = classify(j);
            spans += spansOf[k];
            balance += balanceOf[k];
            if (nextMember < group.count && members[nextMember] == j) {
                if (firstWith[k] == none) firstWith[k] = uint32_t(j);
                ++nextMember;
            }
            if (j % BoundCheckInterval == BoundCheckInterval - 1 &&
                pack(lowerBound(n - 1 - j), members[0]) > best.load(std::memory_order_relaxed))
                return;
        }
        uint64_t mine = std::numeric_limits<uint64_t>::max();
        for (int k = 0; k < 3; ++k)
            if (firstWith[k] != none) {
                const uint64_t score = uint64_t(3 * (spans - spansOf[k]) + std::abs(balance - balanceOf[k]));
                mine = std::min(mine, pack(score, firstWith[k]));
            }
        offer(mine);
    }
};

BspSplitterChooser::BspSplitterChooser(unsigned threads) : threads_(std::max(1u, threads)) {}

BspSplitterChooser::~BspSplitterChooser() = default;

void BspSplitterChooser::add(const Polygon& polygon) {
    Shape s;
    s.plane[0] = polygon.plane.normal.x;
    s.plane[1] = polygon.plane.normal.y;
    s.plane[2] = polygon.plane.normal.z;
    s.plane[3] = polygon.plane.d;
    s.firstVertex = uint32_t(vertices_.size() / 3);
    s.vertexCount = uint32_t(polygon.vertexCount());
    bool finite = !polygon.vertices.empty();
    for (int a = 0; a < 3; ++a) {
        s.lo[a] = std::numeric_limits<double>::infinity();
        s.hi[a] = -std::numeric_limits<double>::infinity();
    }
    for (const Vec3& v : polygon.vertices) {
        const double p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            vertices_.push_back(p[a]);
            finite = finite && std::isfinite(p[a]);
            s.lo[a] = std::min(s.lo[a], p[a]);
            s.hi[a] = std::max(s.hi[a], p[a]);
            s.magnitude = std::max(s.magnitude, std::fabs(p[a]));
        }
    }
    s.boxUsable = finite;
    const Plane& plane = polygon.plane;
    const PlaneKey key{keyBits(plane.normal.x, plane.normal.y), keyBits(plane.normal.z, plane.d)};
    s.planeId = planeIds_.emplace(key, uint32_t(planeIds_.size())).first->second;
    shapes_.push_back(s);
}

PolygonSide BspSplitterChooser::sideByBox(uint32_t id, uint32_t splitter) const {
    const Shape& s = shapes_[id];
    const double* n = shapes_[splitter].plane;
    if (!s.boxUsable || !std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]) || !std::isfinite(n[3]))
        return PolygonSide::Spanning;
    double nearest = n[3], farthest = n[3];
    for (int a = 0; a < 3; ++a) {
        const double lo = n[a] * s.lo[a], hi = n[a] * s.hi[a];
        nearest += std::min(lo, hi);
        farthest += std::max(lo, hi);
    }
    const double margin = 1e-10 * (3 * s.magnitude + std::fabs(n[3]) + 1);
    if (nearest >= PlaneEpsilon + margin) return PolygonSide::Front;
    if (farthest <= -(PlaneEpsilon + margin)) return PolygonSide::Back;
    if (nearest >= -(PlaneEpsilon - margin) && farthest <= PlaneEpsilon - margin) return PolygonSide::Coplanar;
    return PolygonSide::Spanning;
}

void BspSplitterChooser::packList(const std::vector<uint32_t>& list) {
    const size_t n = list.size();
    for (std::vector<double>& b : box_) b.resize(n);
    first_.resize(n);
    count_.resize(n);
    boxUsable_.resize(n);
    magnitude_ = 0;
    for (size_t j = 0; j < n; ++j) {
        const Shape& s = shapes_[list[j]];
        for (int a = 0; a < 3; ++a) {
            box_[a][j] = s.lo[a];
            box_[a + 3][j] = s.hi[a];
        }
        first_[j] = s.firstVertex;
        count_[j] = s.vertexCount;
        boxUsable_[j] = s.boxUsable;
        if (s.boxUsable) magnitude_ = std::max(magnitude_, s.magnitude);
    }
}

void BspSplitterChooser::groupByPlane(const std::vector<uint32_t>& list) {
    // Groups in order of their first member, members in list order: two passes, no sorting.
    groupOfPlane_.resize(planeIds_.size());
    planeSeen_.resize(planeIds_.size(), 0);
    if (++listStamp_ == 0) {
        std::fill(planeSeen_.begin(), planeSeen_.end(), 0);
        listStamp_ = 1;
    }
    groups_.clear();
    groupOfPosition_.resize(list.size());
    for (size_t j = 0; j < list.size(); ++j) {
        const uint32_t plane = shapes_[list[j]].planeId;
        if (planeSeen_[plane] != listStamp_) {
            planeSeen_[plane] = listStamp_;
            groupOfPlane_[plane] = uint32_t(groups_.size());
            groups_.push_back({0, 0});
        }
        groupOfPosition_[j] = groupOfPlane_[plane];
        ++groups_[groupOfPosition_[j]].count;
    }
    uint32_t begin = 0;
    for (Group& g : groups_) {
        g.begin = begin;
        begin += g.count;
        g.count = 0;
    }
    members_.resize(list.size());
    for (size_t j = 0; j < list.size(); ++j) {
        Group& g = groups_[groupOfPosition_[j]];
        members_[g.begin + g.count++] = uint32_t(j);
    }
}

size_t BspSplitterChooser::choose(const std::vector<uint32_t>& list) {
    if (list.size() <= 1) return 0;
    packList(list);
    groupByPlane(list);
    Scoring scoring{*this, list};
    if (threads_ > 1 && list.size() >= ParallelListSize && groups_.size() > 1) {
        if (!pool_) pool_ = std::make_unique<BspWorkerPool>(threads_);
        pool_->run([&scoring] { scoring.share(); });
    } else {
        scoring.share();
    }
    return size_t(scoring.best.load() & 0xffffffffu);
}
