#include "world/bsp_splitter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>

#include "base/bit_copy.h"
#include "world/bsp_worker_pool.h"

namespace {

// Lists at least this long are scored by the worker threads.
constexpr size_t ParallelListSize = 512;
// Hierarchy leaves hold at most this many polygons.
constexpr uint32_t LeafSize = 16;
// Lists whose candidates lie in fewer planes than this are scanned without a hierarchy.
constexpr size_t MinGroupsForHierarchy = 4;
constexpr uint32_t NoChild = std::numeric_limits<uint32_t>::max();
constexpr uint32_t None = std::numeric_limits<uint32_t>::max();

// (score, position) in one word, so that the lowest word is the rule's choice.
constexpr uint64_t pack(uint64_t score, uint64_t position) { return (score << 32) | position; }

// How one polygon counts for a candidate: Front +1, Back or Coplanar -1, Spanning a cut.
enum Count : int { CountFront = 0, CountBackish = 1, CountSpanning = 2 };
constexpr int spansOf[3] = {0, 0, 1};
constexpr int balanceOf[3] = {1, -1, 0};

// Plane bits as a grouping key; -0 and +0 classify alike, so they share a key.
uint64_t keyBits(float a, float b) {
    return (uint64_t(bitCopy<uint32_t>(a + 0.0f)) << 32) | bitCopy<uint32_t>(b + 0.0f);
}

// One plane's view of boxes and corners.
struct PlaneTest {
    double nx, ny, nz, d;
    int nearIndex[3];    // per axis: 0 when the low coordinate is the nearer to the back
    bool boxes;          // a finite plane: boxes may decide
    bool exact;          // axis-aligned: a box's extreme distances are corner distances
    double frontFrom;    // a box this far in front holds only front corners
    double backishBelow; // a box below this holds no front corner

    PlaneTest(const double* plane, double magnitude)
        : nx(plane[0]), ny(plane[1]), nz(plane[2]), d(plane[3]) {
        boxes = std::isfinite(nx) && std::isfinite(ny) && std::isfinite(nz) && std::isfinite(d);
        exact = boxes && (nx == 0) + (ny == 0) + (nz == 0) == 2;
        // Rounding in a corner's or a box's distance stays many orders of magnitude below this.
        const double margin = exact ? 0 : 1e-10 * (3 * magnitude + std::fabs(d) + 1);
        frontFrom = PlaneEpsilon + margin;
        backishBelow = PlaneEpsilon - margin;
        nearIndex[0] = nx >= 0 ? 0 : 1;
        nearIndex[1] = ny >= 0 ? 0 : 1;
        nearIndex[2] = nz >= 0 ? 0 : 1;
    }

    double nearest(const double box[2][3]) const {
        return d + nx * box[nearIndex[0]][0] + ny * box[nearIndex[1]][1] + nz * box[nearIndex[2]][2];
    }
    double farthest(const double box[2][3]) const {
        return d + nx * box[1 - nearIndex[0]][0] + ny * box[1 - nearIndex[1]][1] + nz * box[1 - nearIndex[2]][2];
    }

    // The same arithmetic as Plane::side, corner by corner.
    Count byCorners(const double* v, uint32_t count) const {
        bool front = false, back = false;
        for (uint32_t i = 0; i < count; ++i, v += 3) {
            const double dist = nx * v[0] + ny * v[1] + nz * v[2] + d;
            if (std::fabs(dist) < PlaneEpsilon) continue;
            if (dist > 0)
                front = true;
            else
                back = true;
            if (front && back) return CountSpanning;
        }
        return front ? CountFront : CountBackish;
    }

    // A polygon with a usable box whose extreme distances are nearest and farthest.
    Count classify(double nearestDist, double farthestDist, const double* corners, uint32_t count) const {
        if (!boxes) return byCorners(corners, count);
        if (nearestDist >= frontFrom) return CountFront;
        if (farthestDist < backishBelow) return CountBackish;
        if (exact) return nearestDist <= -PlaneEpsilon ? CountSpanning : CountFront;
        return byCorners(corners, count);
    }
};

}  // namespace

struct BspSplitterChooser::Group {
    uint32_t begin = 0, count = 0;  // range of members_, positions ascending
};

struct BspSplitterChooser::BoxNode {
    double box[2][3];
    uint32_t begin = 0, count = 0;  // range of the hierarchy order
    uint32_t left = NoChild, right = NoChild;
};

// One node's scoring, shared by the threads: each takes whole groups in turn.
struct BspSplitterChooser::Scoring {
    const BspSplitterChooser& chooser;
    const std::vector<uint32_t>& list;
    // On lines of their own: every candidate reads best often, and taking a group writes nextGroup.
    alignas(64) std::atomic<uint64_t> best{std::numeric_limits<uint64_t>::max()};
    alignas(64) std::atomic<size_t> nextGroup{0};

    void share() {
        std::vector<uint32_t> queue;  // the hierarchy nodes one candidate visits
        for (;;) {
            const size_t g = nextGroup.fetch_add(1, std::memory_order_relaxed);
            if (g >= chooser.groups_.size()) return;
            scoreGroup(chooser.groups_[g], queue);
        }
    }

    void offer(uint64_t candidate) {
        uint64_t current = best.load(std::memory_order_relaxed);
        while (candidate < current && !best.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
        }
    }

    Count classifyShape(const PlaneTest& test, const Shape& s) const {
        const double* corners = &chooser.vertices_[size_t(s.firstVertex) * 3];
        if (!s.boxUsable) return test.byCorners(corners, s.vertexCount);
        return test.classify(test.nearest(s.box), test.farthest(s.box), corners, s.vertexCount);
    }

    void scoreGroup(const Group& group, std::vector<uint32_t>& queue) {
        const BspSplitterChooser& c = chooser;
        const uint32_t* members = &c.members_[group.begin];
        const size_t n = list.size();
        const PlaneTest test(c.shapes_[list[members[0]]].plane, c.magnitude_);

        // Each member's own entry does not count for it; what it would count is all that tells
        // members apart, so the first member of each kind stands for that kind.
        uint32_t firstWith[3] = {None, None, None};
        for (uint32_t i = 0; i < group.count; ++i) {
            const Count k = classifyShape(test, c.shapes_[list[members[i]]]);
            if (firstWith[k] == None) firstWith[k] = members[i];
        }

        int64_t spans = 0, balance = 0;
        size_t done = 0;
        // Whether or not a member's own entry has been counted yet, its final score is at least this.
        auto lowerBound = [&] {
            const int64_t left = int64_t(n - done);
            int64_t bound = std::numeric_limits<int64_t>::max();
            for (int k = 0; k < 3; ++k)
                if (firstWith[k] != None) {
                    const int64_t rest = std::min(std::abs(balance - balanceOf[k]), std::abs(balance) + 1) - left;
                    bound = std::min(bound, 3 * std::max<int64_t>(0, spans - spansOf[k]) + std::max<int64_t>(0, rest));
                }
            return uint64_t(std::max<int64_t>(0, bound));
        };

        const double* nearX = c.box_[test.nearIndex[0] * 3 + 0].data();
        const double* nearY = c.box_[test.nearIndex[1] * 3 + 1].data();
        const double* nearZ = c.box_[test.nearIndex[2] * 3 + 2].data();
        const double* farX = c.box_[(1 - test.nearIndex[0]) * 3 + 0].data();
        const double* farY = c.box_[(1 - test.nearIndex[1]) * 3 + 1].data();
        const double* farZ = c.box_[(1 - test.nearIndex[2]) * 3 + 2].data();
        const double nx = test.nx, ny = test.ny, nz = test.nz, d = test.d;

        // Breadth first: the large nodes that lie wholly on one side come first, so that the
        // balance, and the bound with it, is soon known to within the few polygons still open;
        // a candidate far off the middle of the list is given up long before its leaves.
        queue.clear();
        if (!c.nodes_.empty()) queue.push_back(0);
        for (size_t head = 0; head < queue.size(); ++head) {
            const BoxNode& node = c.nodes_[queue[head]];
            if (test.boxes && test.nearest(node.box) >= test.frontFrom) {
                balance += node.count;
            } else if (test.boxes && test.farthest(node.box) < test.backishBelow) {
                balance -= node.count;
            } else if (node.left == NoChild) {
                for (uint32_t i = node.begin; i < node.begin + node.count; ++i) {
                    const double nearestDist = d + nx * nearX[i] + ny * nearY[i] + nz * nearZ[i];
                    const double farthestDist = d + nx * farX[i] + ny * farY[i] + nz * farZ[i];
                    const Count k = test.classify(nearestDist, farthestDist, &c.vertices_[size_t(c.first_[i]) * 3],
                                                  c.count_[i]);
                    spans += spansOf[k];
                    balance += balanceOf[k];
                }
            } else {
                queue.push_back(node.left);
                queue.push_back(node.right);
                continue;
            }
            done += node.count;
            if (pack(lowerBound(), members[0]) > best.load(std::memory_order_relaxed)) return;
        }
        for (const uint32_t id : c.loose_) {
            const Count k = classifyShape(test, c.shapes_[id]);
            spans += spansOf[k];
            balance += balanceOf[k];
        }

        uint64_t mine = std::numeric_limits<uint64_t>::max();
        for (int k = 0; k < 3; ++k)
            if (firstWith[k] != None) {
                const uint64_t score = uint64_t(3 * (spans - spansOf[k]) + std::abs(balance - balanceOf[k]));
                mine = std::min(mine, pack(score, firstWith[k]));
            }
        offer(mine);
    }
};

BspSplitterChooser::BspSplitterChooser(BspWorkerPool* pool, size_t exactUpTo, size_t bounded)
    : pool_(pool), exactUpTo_(exactUpTo), bounded_(std::max<size_t>(1, bounded)) {}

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
        s.box[0][a] = std::numeric_limits<double>::infinity();
        s.box[1][a] = -std::numeric_limits<double>::infinity();
    }
    for (const Vec3& v : polygon.vertices) {
        const double p[3] = {v.x, v.y, v.z};
        for (int a = 0; a < 3; ++a) {
            vertices_.push_back(p[a]);
            finite = finite && std::isfinite(p[a]);
            s.box[0][a] = std::min(s.box[0][a], p[a]);
            s.box[1][a] = std::max(s.box[1][a], p[a]);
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
    const PlaneTest test(shapes_[splitter].plane, s.magnitude);
    if (!s.boxUsable || !test.boxes) return PolygonSide::Spanning;
    const double nearest = test.nearest(s.box), farthest = test.farthest(s.box);
    if (test.exact) {
        const bool front = farthest >= PlaneEpsilon, back = nearest <= -PlaneEpsilon;
        if (front && back) return PolygonSide::Spanning;
        return front ? PolygonSide::Front : back ? PolygonSide::Back : PolygonSide::Coplanar;
    }
    if (nearest >= test.frontFrom) return PolygonSide::Front;
    if (farthest <= -test.frontFrom) return PolygonSide::Back;
    if (nearest >= -test.backishBelow && farthest < test.backishBelow) return PolygonSide::Coplanar;
    return PolygonSide::Spanning;
}

void BspSplitterChooser::arrange(const std::vector<uint32_t>& list, bool split) {
    const size_t n = list.size();
    order_.clear();
    loose_.clear();
    magnitude_ = 0;
    centres_.resize(3 * n);
    for (size_t j = 0; j < n; ++j) {
        const Shape& s = shapes_[list[j]];
        if (!s.boxUsable) {
            loose_.push_back(list[j]);
            continue;
        }
        order_.push_back(uint32_t(j));
        magnitude_ = std::max(magnitude_, s.magnitude);
        for (int a = 0; a < 3; ++a) centres_[3 * j + size_t(a)] = s.box[0][a] + s.box[1][a];
    }

    // Top down: median splits along the widest spread of box centres. Children always come
    // after their parent in nodes_.
    nodes_.clear();
    const uint32_t m = uint32_t(order_.size());
    struct Span {
        uint32_t begin, end, node;
    };
    std::vector<Span> pending;
    if (m > 0) {
        nodes_.emplace_back();
        pending.push_back({0, m, 0});
    }
    while (!pending.empty()) {
        const Span span = pending.back();
        pending.pop_back();
        BoxNode node;
        node.begin = span.begin;
        node.count = span.end - span.begin;
        if (split && node.count > LeafSize) {
            double lo[3], hi[3];
            for (int a = 0; a < 3; ++a) {
                lo[a] = std::numeric_limits<double>::infinity();
                hi[a] = -std::numeric_limits<double>::infinity();
            }
            for (uint32_t i = span.begin; i < span.end; ++i) {
                const double* centre = &centres_[3 * size_t(order_[i])];
                for (int a = 0; a < 3; ++a) {
                    lo[a] = std::min(lo[a], centre[a]);
                    hi[a] = std::max(hi[a], centre[a]);
                }
            }
            int axis = 0;
            for (int a = 1; a < 3; ++a)
                if (hi[a] - lo[a] > hi[axis] - lo[axis]) axis = a;
            if (hi[axis] > lo[axis]) {
                const uint32_t mid = span.begin + node.count / 2;
                std::nth_element(order_.begin() + span.begin, order_.begin() + mid, order_.begin() + span.end,
                                 [this, axis](uint32_t x, uint32_t y) {
                                     return centres_[3 * size_t(x) + size_t(axis)] <
                                            centres_[3 * size_t(y) + size_t(axis)];
                                 });
                node.left = uint32_t(nodes_.size());
                node.right = node.left + 1;
                nodes_.resize(nodes_.size() + 2);
                pending.push_back({span.begin, mid, node.left});
                pending.push_back({mid, span.end, node.right});
            }
        }
        nodes_[span.node] = node;
    }

    for (std::vector<double>& b : box_) b.resize(m);
    first_.resize(m);
    count_.resize(m);
    for (uint32_t i = 0; i < m; ++i) {
        const Shape& s = shapes_[list[order_[i]]];
        for (int a = 0; a < 3; ++a) {
            box_[a][i] = s.box[0][a];
            box_[a + 3][i] = s.box[1][a];
        }
        first_[i] = s.firstVertex;
        count_[i] = s.vertexCount;
    }

    // Bottom up: a leaf's box from its polygons', a parent's from its children's.
    for (size_t k = nodes_.size(); k-- > 0;) {
        BoxNode& node = nodes_[k];
        for (int a = 0; a < 3; ++a) {
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            if (node.left == NoChild) {
                for (uint32_t i = node.begin; i < node.begin + node.count; ++i) {
                    lo = std::min(lo, box_[a][i]);
                    hi = std::max(hi, box_[a + 3][i]);
                }
            } else {
                lo = std::min(nodes_[node.left].box[0][a], nodes_[node.right].box[0][a]);
                hi = std::max(nodes_[node.left].box[1][a], nodes_[node.right].box[1][a]);
            }
            node.box[0][a] = lo;
            node.box[1][a] = hi;
        }
    }
}

void BspSplitterChooser::groupByPlane(const std::vector<uint32_t>& list) {
    // Groups in order of their first member, members in list order: two passes, no sorting.
    const size_t n = list.size();
    const size_t candidates = boundsChoice(n) ? bounded_ : n;
    // Candidate k's position; spread evenly, and every position when all are candidates.
    const auto positionOf = [&](size_t k) { return uint32_t(candidates == n ? k : k * n / candidates); };
    groupOfPlane_.resize(planeIds_.size());
    planeSeen_.resize(planeIds_.size(), 0);
    if (++listStamp_ == 0) {
        std::fill(planeSeen_.begin(), planeSeen_.end(), 0);
        listStamp_ = 1;
    }
    groups_.clear();
    groupOfCandidate_.resize(candidates);
    for (size_t k = 0; k < candidates; ++k) {
        const uint32_t plane = shapes_[list[positionOf(k)]].planeId;
        if (planeSeen_[plane] != listStamp_) {
            planeSeen_[plane] = listStamp_;
            groupOfPlane_[plane] = uint32_t(groups_.size());
            groups_.push_back({0, 0});
        }
        groupOfCandidate_[k] = groupOfPlane_[plane];
        ++groups_[groupOfCandidate_[k]].count;
    }
    uint32_t begin = 0;
    for (Group& g : groups_) {
        g.begin = begin;
        begin += g.count;
        g.count = 0;
    }
    members_.resize(candidates);
    for (size_t k = 0; k < candidates; ++k) {
        Group& g = groups_[groupOfCandidate_[k]];
        members_[g.begin + g.count++] = positionOf(k);
    }
}

bool BspSplitterChooser::sharesOnePlane(const std::vector<uint32_t>& list) const {
    if (list.empty()) return true;
    const uint32_t plane = shapes_[list[0]].planeId;
    return std::all_of(list.begin(), list.end(), [&](uint32_t id) { return shapes_[id].planeId == plane; });
}

size_t BspSplitterChooser::choose(const std::vector<uint32_t>& list) {
    if (list.size() <= 1) return 0;
    groupByPlane(list);
    // A hierarchy pays for itself over many passes; a few planes scan the list flat.
    arrange(list, groups_.size() >= MinGroupsForHierarchy);
    Scoring scoring{*this, list};
    if (pool_ && list.size() >= ParallelListSize && groups_.size() > 1) {
        pool_->run([&scoring] { scoring.share(); });
    } else {
        scoring.share();
    }
    return size_t(scoring.best.load() & 0xffffffffu);
}
