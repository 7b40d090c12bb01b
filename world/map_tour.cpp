#include "world/map_tour.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <deque>
#include <new>
#include <optional>
#include <unordered_map>

#include "base/loop_curve.h"

namespace {

constexpr float Degrees = float(180.0 / M_PI);

struct Lattice {
    int x, y, z;
};

int64_t keyOf(const Lattice& l) {
    return (int64_t(l.x + (1 << 20)) << 42) | (int64_t(l.y + (1 << 20)) << 21) | int64_t(l.z + (1 << 20));
}

constexpr std::array<Lattice, 6> Steps = {{{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}}};

// The nearest polygon the segment a-b crosses, non-solid ones aside: -1 when none. The tree is
// walked near side first, so the first crossing met is the nearest.
int nearestCrossing(const BspTree& tree, const Vec3& a, const Vec3& b) {
    int found = -1;
    tree.walk(
        [&](int n) -> BspStep {
            const Plane& plane = tree.polygonOf(n).plane;
            const double da = plane.distanceWide(a), db = plane.distanceWide(b);
            if (da >= 0 && db >= 0) return {BspChild::Front, false, BspChild::None};
            if (da < 0 && db < 0) return {BspChild::Back, false, BspChild::None};
            const BspChild nearSide = da >= 0 ? BspChild::Front : BspChild::Back;
            return {nearSide, true, BspTree::otherChild(nearSide)};
        },
        [&](int n) {
            const Polygon& p = tree.polygonOf(n);
            Vec3 hit;
            if ((p.flags & PolyNonSolid) || !p.intersectSegment(a, b, hit)) return false;
            found = tree.node(n).polygon;
            return true;
        });
    return found;
}

// The open-space test by the first `rays` of its directions: the six axes, then the diagonals.
bool seenAsOpen(const BspTree& tree, const Vec3& p, float reach, size_t rays) {
    static const std::array<Vec3, 14> directions = [] {
        std::array<Vec3, 14> d{};
        size_t n = 0;
        for (int a = 0; a < 3; ++a)
            for (float s : {1.0f, -1.0f}) {
                Vec3 v;
                v.data()[a] = s;
                d[n++] = v;
            }
        const float k = 1 / std::sqrt(3.0f);
        for (int i = 0; i < 8; ++i) d[n++] = Vec3(i & 1 ? k : -k, i & 2 ? k : -k, i & 4 ? k : -k);
        return d;
    }();
    int fronts = 0, backs = 0;
    for (size_t r = 0; r < rays && r < directions.size(); ++r) {
        const Vec3& d = directions[r];
        const int hit = nearestCrossing(tree, p, p + d * reach);
        if (hit < 0) continue;
        const Polygon& polygon = tree.polygons()[size_t(hit)];
        if (polygon.flags & PolyTwoSided) continue;
        ++(dot(d, polygon.plane.normal) > 0 ? backs : fronts);
    }
    // Seen from solid space every wall shows its back; a crack where two faces meet (a cut the
    // float corners do not close) can show one back from open space, among many fronts.
    return 4 * backs <= fronts;
}

bool isFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

float lookYaw(const Vec3& d) { return std::atan2(d.x, d.z) * Degrees; }
float lookPitch(const Vec3& d) { return std::atan2(-d.y, std::sqrt(d.x * d.x + d.z * d.z)) * Degrees; }

class TourMaker {
public:
    TourMaker(const BspTree& tree, const MapTourOptions& options)
        : tree_(tree), options_(options), spacing_(options.spacing) {
        for (const Polygon& p : tree.polygons())
            for (const Vec3& v : p.vertices) {
                lo_ = hasBounds_ ? Vec3(std::min(lo_.x, v.x), std::min(lo_.y, v.y), std::min(lo_.z, v.z)) : v;
                hi_ = hasBounds_ ? Vec3(std::max(hi_.x, v.x), std::max(hi_.y, v.y), std::max(hi_.z, v.z)) : v;
                hasBounds_ = true;
            }
        reach_ = hasBounds_ ? 2 * distance(lo_, hi_) + 1 : 1;
    }

    MapTour make(MapStart start, const std::vector<Light>& lights) {
        MapTour tour;
        if (!isFinite(start.position)) start = MapStart();
        if (!findOrigin(start.position, tour)) {
            tour.keys.push_back({start.position.x, start.position.y, start.position.z, start.pitch, start.yaw, start.roll});
            return tour;
        }
        flood();
        std::vector<Station> stations = litStations(lights, tour);
        // A flood that ran out of space before its bound while lights stayed out of sight may
        // have stopped at doors narrower than its lattice: a lattice of half the spacing goes
        // through them, and is kept when it sees more lights.
        if (tour.lightsUnreached > 0 && cells_.size() < options_.maxLatticePoints) {
            TourMaker finer(tree_, options_);
            finer.origin_ = origin_;
            finer.spacing_ = spacing_ / 2;
            finer.flood();
            MapTour finerTour;
            std::vector<Station> finerStations = finer.litStations(lights, finerTour);
            if (finerStations.size() > stations.size()) {
                cells_ = std::move(finer.cells_);
                index_ = std::move(finer.index_);
                spacing_ = finer.spacing_;
                stations = std::move(finerStations);
                tour.lightsUnreached = finerTour.lightsUnreached;
            }
        }
        tour.latticePoints = cells_.size();
        if (stations.size() < 2) addFarStations(stations);
        route(stations);
        keys_.front().pitch = start.pitch;
        keys_.front().yaw = start.yaw;
        keys_.front().roll = start.roll;
        if (!refineCurve()) {
            fallBackToOneStretch();
            tour.backAndForth = true;
        }
        tour.litPlaces = int(std::count_if(keys_.begin(), keys_.end(), [](const Key& k) { return k.fixedView; }));
        for (const Key& k : keys_) tour.keys.push_back({k.at.x, k.at.y, k.at.z, k.pitch, k.yaw, k.roll});
        unwrapYaws(tour.keys);
        return tour;
    }

private:
    struct Cell {
        Lattice at;
        Vec3 position;
        std::array<int, 6> next{-1, -1, -1, -1, -1, -1};  // the neighbour a clear stretch leads to
        uint8_t checked = 0;  // directions whose stretch has been tried
    };
    struct Station {
        int cell;
        bool looksAtLight;
        Vec3 light;
    };
    struct Key {
        Vec3 at;
        float pitch = 0, yaw = 0, roll = 0;
        bool fixedView = false;  // looks at its light rather than along the way
    };

    float latticeRadius() const { return options_.cameraRadius + options_.margin; }

    // No wall within radius of p, by the collision's own test.
    bool clearAt(const Vec3& p, float radius) const {
        Vec3 moved = p;
        return !tree_.collide(moved, p, radius);
    }

    bool crossesNoWall(const Vec3& a, const Vec3& b) const {
        Vec3 hit;
        int polygon;
        return !tree_.segmentBlocked(a, b, hit, polygon) && !tree_.segmentBlocked(b, a, hit, polygon);
    }

    // The sphere can go straight from a to b: no wall across, none within radius on the way.
    // Samples a margin apart keep every point between them half a margin more than the camera
    // needs, as the curve's check asks (a key halfway along a stretch must pass it).
    bool stretchClear(const Vec3& a, const Vec3& b, float radius) const {
        if (!crossesNoWall(a, b)) return false;
        const int steps = int(std::ceil(distance(a, b) / options_.margin));
        for (int i = 1; i < steps; ++i)
            if (!clearAt(a + (b - a) * (float(i) / float(steps)), radius)) return false;
        return true;
    }

    bool usable(const Vec3& p) const { return clearAt(p, latticeRadius()) && inOpenSpace(tree_, p, reach_); }

    // p moved out of the walls it is too near, as the camera would be; nothing when that
    // takes it farther than `within` or leaves it near one still.
    std::optional<Vec3> pushedOut(const Vec3& p, float within) const {
        Vec3 at = p;
        for (int i = 0; i < 8 && tree_.collide(at, at, latticeRadius()); ++i) {
        }
        if (distance(at, p) > within || !clearAt(at, latticeRadius())) return std::nullopt;
        return at;
    }

    Vec3 positionOf(const Lattice& l) const {
        return origin_ + Vec3(float(l.x), float(l.y), float(l.z)) * spacing_;
    }

    bool insideBounds(const Vec3& p) const {
        const float pad = spacing_;
        if (!hasBounds_) return distance(p, origin_) <= 16 * options_.spacing;
        return p.x >= lo_.x - pad && p.x <= hi_.x + pad && p.y >= lo_.y - pad && p.y <= hi_.y + pad &&
               p.z >= lo_.z - pad && p.z <= hi_.z + pad;
    }

    // The start, or the nearest lattice point round it that is in open space.
    bool findOrigin(const Vec3& start, MapTour& tour) {
        origin_ = start;
        if (usable(start)) return true;
        // A start on the floor (a player start stands on it) rises as the camera would.
        if (const std::optional<Vec3> risen = pushedOut(start, options_.spacing)) {
            if (inOpenSpace(tree_, *risen, reach_)) {
                origin_ = *risen;
                tour.startMoved = true;
                return true;
            }
        }
        std::vector<Lattice> around;
        const int r = 6;
        for (int x = -r; x <= r; ++x)
            for (int y = -r; y <= r; ++y)
                for (int z = -r; z <= r; ++z)
                    if (x || y || z) around.push_back({x, y, z});
        std::sort(around.begin(), around.end(), [](const Lattice& a, const Lattice& b) {
            return a.x * a.x + a.y * a.y + a.z * a.z < b.x * b.x + b.y * b.y + b.z * b.z;
        });
        for (const Lattice& l : around)
            if (usable(positionOf(l))) {
                origin_ = positionOf(l);
                tour.startMoved = true;
                return true;
            }
        return false;
    }

    int cellAt(const Lattice& l) const {
        const auto found = index_.find(keyOf(l));
        return found == index_.end() ? -1 : found->second;
    }

    // Breadth first from the origin, so that a bounded flood takes the nearest space.
    void flood() {
        cells_.push_back({{0, 0, 0}, origin_});
        index_[keyOf({0, 0, 0})] = 0;
        for (size_t head = 0; head < cells_.size(); ++head) {
            for (int d = 0; d < 6; ++d) {
                if (cells_[head].checked & (1 << d)) continue;
                const Lattice at = cells_[head].at;
                const Lattice to{at.x + Steps[size_t(d)].x, at.y + Steps[size_t(d)].y, at.z + Steps[size_t(d)].z};
                int other = cellAt(to);
                Vec3 there = other >= 0 ? cells_[size_t(other)].position : positionOf(to);
                if (other < 0) {
                    if (cells_.size() >= options_.maxLatticePoints || !insideBounds(there)) continue;
                    // A point near a wall moves off it, so that the flood finds its way
                    // through doors narrower than the lattice.
                    const std::optional<Vec3> moved = pushedOut(there, 0.45f * spacing_);
                    // Where a crack or a face that blocks nothing lets the stretch through,
                    // the space behind is still no open space.
                    if (!moved || !seenAsOpen(tree_, *moved, reach_, 6)) continue;
                    there = *moved;
                }
                cells_[head].checked |= uint8_t(1 << d);
                if (!stretchClear(cells_[head].position, there, latticeRadius())) continue;
                if (other < 0) {
                    other = int(cells_.size());
                    index_[keyOf(to)] = other;
                    cells_.push_back({to, there});
                }
                const int back = d ^ 1;
                cells_[size_t(other)].checked |= uint8_t(1 << back);
                cells_[head].next[size_t(d)] = other;
                cells_[size_t(other)].next[size_t(back)] = int(head);
            }
        }
    }

    // The brightest lights, spread apart, each at the nearest flooded point that sees it.
    std::vector<Station> litStations(const std::vector<Light>& lights, MapTour& tour) const {
        std::vector<size_t> order(lights.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        auto strength = [&](size_t i) {
            const Light& l = lights[i];
            return double(l.radius) * std::max({l.colour.x, l.colour.y, l.colour.z});
        };
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return strength(a) > strength(b); });
        std::vector<Station> stations;
        std::vector<Vec3> chosen;
        for (size_t i : order) {
            if (int(chosen.size()) >= options_.maxLitPlaces) break;
            const Vec3 at = lights[i].position;
            if (!isFinite(at)) continue;
            if (!std::all_of(chosen.begin(), chosen.end(), [&](const Vec3& c) { return distance(c, at) >= 4 * options_.spacing; }))
                continue;
            chosen.push_back(at);
            const int cell = cellSeeing(at);
            if (cell < 0) {
                ++tour.lightsUnreached;
                continue;
            }
            stations.push_back({cell, true, at});
        }
        return stations;
    }

    int cellSeeing(const Vec3& light) const {
        const Vec3 rel = (light - origin_) / spacing_;
        const Lattice centre{int(std::lround(rel.x)), int(std::lround(rel.y)), int(std::lround(rel.z))};
        std::vector<std::pair<float, int>> near;
        const int r = 6;
        for (int x = -r; x <= r; ++x)
            for (int y = -r; y <= r; ++y)
                for (int z = -r; z <= r; ++z) {
                    const int c = cellAt({centre.x + x, centre.y + y, centre.z + z});
                    if (c >= 0) near.emplace_back(distance(cells_[size_t(c)].position, light), c);
                }
        std::sort(near.begin(), near.end());
        int tried = 0;
        for (const auto& [d, c] : near) {
            if (d < options_.cameraRadius) continue;  // not inside the light's glow
            if (crossesNoWall(cells_[size_t(c)].position, light)) return c;
            if (++tried > 48) break;
        }
        return -1;
    }

    // Without lit places to go to: the far ends of the flooded space.
    void addFarStations(std::vector<Station>& stations) const {
        for (size_t i = cells_.size(); i-- > 1 && stations.size() < 4;) {
            const Vec3 p = cells_[i].position;
            const bool apart = distance(p, origin_) >= 4 * options_.spacing &&
                               std::all_of(stations.begin(), stations.end(), [&](const Station& s) {
                                   return distance(cells_[size_t(s.cell)].position, p) >= 4 * options_.spacing;
                               });
            if (apart) stations.push_back({int(i), false, {}});
        }
    }

    // Cells from one cell to another along the flood's stretches; empty when there is no way.
    std::vector<int> pathBetween(int from, int to) const {
        std::vector<int> previous(cells_.size(), -1);
        std::deque<int> queue{from};
        previous[size_t(from)] = from;
        while (!queue.empty() && previous[size_t(to)] < 0) {
            const int c = queue.front();
            queue.pop_front();
            for (int n : cells_[size_t(c)].next)
                if (n >= 0 && previous[size_t(n)] < 0) {
                    previous[size_t(n)] = c;
                    queue.push_back(n);
                }
        }
        std::vector<int> path;
        if (previous[size_t(to)] < 0) return path;
        for (int c = to; c != from; c = previous[size_t(c)]) path.push_back(c);
        path.push_back(from);
        std::reverse(path.begin(), path.end());
        return path;
    }

    // The path's points, keeping only those a straight stretch cannot skip.
    void appendPulled(const std::vector<int>& path) {
        size_t i = 0;
        while (i + 1 < path.size()) {
            size_t j = std::min(path.size() - 1, i + 24);
            while (j > i + 1 && !stretchClear(cells_[size_t(path[i])].position, cells_[size_t(path[j])].position,
                                              latticeRadius()))
                --j;
            keys_.push_back({cells_[size_t(path[j])].position});
            i = j;
        }
    }

    // Nearest station next, by the flood's stretches, while the keys leave room for the curve.
    void route(std::vector<Station> stations) {
        keys_.push_back({origin_});
        int at = 0;
        while (!stations.empty() && int(keys_.size()) * 2 < options_.maxKeys) {
            size_t best = 0;
            std::vector<int> bestPath;
            for (size_t s = 0; s < stations.size(); ++s) {
                std::vector<int> path = pathBetween(at, stations[s].cell);
                if (!path.empty() && (bestPath.empty() || path.size() < bestPath.size())) {
                    bestPath = std::move(path);
                    best = s;
                }
            }
            if (bestPath.empty()) break;
            appendPulled(bestPath);
            if (stations[best].looksAtLight) {
                Key& k = keys_.back();
                const Vec3 towards = stations[best].light - k.at;
                k.pitch = lookPitch(towards);
                k.yaw = lookYaw(towards);
                k.fixedView = true;
            }
            at = stations[best].cell;
            stations.erase(stations.begin() + long(best));
        }
        if (at != 0) {
            appendPulled(pathBetween(at, 0));
            keys_.pop_back();  // the origin again: the loop closes by itself
        }
        // A station the way already passed adds no key of its own.
        keys_.erase(std::unique(keys_.begin(), keys_.end(), [](const Key& a, const Key& b) { return a.at == b.at; }),
                    keys_.end());
        while (keys_.size() > 1 && keys_.back().at == keys_.front().at) keys_.pop_back();
        for (size_t i = 0; i < keys_.size(); ++i) lookAlong(i);
    }

    void lookAlong(size_t i) {
        Key& k = keys_[i];
        if (k.fixedView || i == 0 || keys_.size() < 2) return;
        const Vec3 towards = keys_[(i + 1) % keys_.size()].at - k.at;
        k.yaw = lookYaw(towards);
        k.pitch = std::clamp(lookPitch(towards), -30.0f, 30.0f);
    }

    Vec3 curveAt(size_t span, float e) const {
        const LoopSpan s = loopSpanAt(float(span) + e, int64_t(keys_.size()));
        const Vec3 &a = keys_[size_t(s.k0)].at, &b = keys_[size_t(s.k1)].at, &c = keys_[size_t(s.k2)].at,
                   &d = keys_[size_t(s.k3)].at;
        return {loopCubic(a.x, b.x, c.x, d.x, s.e), loopCubic(a.y, b.y, c.y, d.y, s.e),
                loopCubic(a.z, b.z, c.z, d.z, s.e)};
    }

    float spanLength(size_t span) const { return distance(keys_[span].at, keys_[(span + 1) % keys_.size()].at); }

    // Whether the camera's sphere comes near a wall along the span's curve, crosses one or
    // leaves open space. Samples at most margin apart keep half the margin more than the
    // sphere, so that the curve between them keeps the sphere clear.
    bool spanFault(size_t span) const {
        // The curve's length from a fine polyline, with room for what it leaves out.
        float length = 0;
        for (int i = 1; i <= 32; ++i) length += distance(curveAt(span, float(i - 1) / 32), curveAt(span, float(i) / 32));
        const int samples = std::max(12, int(std::ceil(1.25f * length / options_.margin)));
        const float radius = options_.cameraRadius + options_.margin * 0.5f;
        Vec3 previous = keys_[span].at;
        for (int i = 1; i <= samples; ++i) {
            const Vec3 p = curveAt(span, float(i) / float(samples));
            if (!clearAt(p, radius) || !crossesNoWall(previous, p)) return true;
            if (i % 8 == 0 && !inOpenSpace(tree_, p, reach_)) return true;
            previous = p;
        }
        return false;
    }

    void halve(size_t span) {
        const size_t next = (span + 1) % keys_.size();
        keys_.insert(keys_.begin() + long(span) + 1, Key{(keys_[span].at + keys_[next].at) * 0.5f});
        lookAlong(span + 1);
    }

    // The curve leaves a key along the line from the key before it to the key after it, so it
    // swings wide where a long span meets a short one or turns a corner: the longest of the
    // faulty span and its two neighbours is halved (the straight stretch between two keys is
    // clear), until the curve is clear or the keys run out.
    bool refineCurve() {
        if (keys_.size() < 3) return true;
        bool clear = true;
        for (size_t span = 0; span < keys_.size();) {
            if (!spanFault(span)) {
                ++span;
                continue;
            }
            const size_t n = keys_.size();
            size_t longest = span;
            for (const size_t s : {(span + n - 1) % n, (span + 1) % n})
                if (spanLength(s) > spanLength(longest)) longest = s;
            // Keys closer than this do not straighten the curve any more: what is near is the
            // key's own surroundings, which the flood found clear only for its lattice.
            if (int(n) >= options_.maxKeys || spanLength(longest) < options_.spacing / 8) {
                clear = false;
                ++span;
                continue;
            }
            halve(longest);
            // The keys before this span may have moved their curves too.
            span = span >= 2 ? span - 2 : 0;
        }
        return clear;
    }

    // Two keys: the curve between them is their straight stretch, there and back.
    void fallBackToOneStretch() {
        const Key start = keys_.front();
        float best = 0;
        Key far = start;
        for (const Key& k : keys_)
            if (distance(k.at, start.at) > best && stretchClear(start.at, k.at, latticeRadius())) {
                best = distance(k.at, start.at);
                far = k;
            }
        keys_ = {start};
        if (best > 0) {
            keys_.push_back(far);
            lookAlong(1);
        }
    }

    // Consecutive yaws within half a turn, as the demo's own path turns.
    static void unwrapYaws(std::vector<TourKey>& keys) {
        for (size_t i = 1; i < keys.size(); ++i) keys[i].yaw = unwrapAgainst(keys[i - 1].yaw, keys[i].yaw);
    }

    const BspTree& tree_;
    const MapTourOptions& options_;
    Vec3 lo_, hi_;
    bool hasBounds_ = false;
    float reach_ = 1;
    Vec3 origin_;
    float spacing_;  // of the lattice the flood runs on
    std::vector<Cell> cells_;
    std::unordered_map<int64_t, int> index_;
    std::vector<Key> keys_;
};

}  // namespace

bool inOpenSpace(const BspTree& tree, const Vec3& p, float reach) { return seenAsOpen(tree, p, reach, 14); }

Vec3 tourPosition(const std::vector<TourKey>& keys, float t) {
    if (keys.empty()) return {};
    const LoopSpan s = loopSpanAt(t, int64_t(keys.size()));
    const TourKey &a = keys[size_t(s.k0)], &b = keys[size_t(s.k1)], &c = keys[size_t(s.k2)], &d = keys[size_t(s.k3)];
    return {loopCubic(a.x, b.x, c.x, d.x, s.e), loopCubic(a.y, b.y, c.y, d.y, s.e), loopCubic(a.z, b.z, c.z, d.z, s.e)};
}

MapTour makeMapTour(const BspTree& tree, const MapStart& start, const std::vector<Light>& lights,
                    const MapTourOptions& options) {
    try {
        return TourMaker(tree, options).make(start, lights);
    } catch (const std::bad_alloc&) {
        MapTour none;
        none.outOfMemory = true;
        return none;
    }
}
