#include "world/brush_csg.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

namespace {

using Poly = std::vector<Vec3d>;

enum class Space : uint8_t { Unknown, Solid, Empty };

// Children of a brush BSP node: a node index, or one of the two leaves.
constexpr int OutLeaf = -1;
constexpr int InLeaf = -2;

struct BrushNode {
    PlaneD plane;
    int front = OutLeaf, back = InLeaf;
};

struct Box {
    Vec3d lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void add(const Vec3d& v) {
        lo = minOf(lo, v);
        hi = maxOf(hi, v);
    }
    bool overlaps(const Box& o, double margin) const {
        return lo.x <= o.hi.x + margin && o.lo.x <= hi.x + margin && lo.y <= o.hi.y + margin &&
               o.lo.y <= hi.y + margin && lo.z <= o.hi.z + margin && o.lo.z <= hi.z + margin;
    }
};

Box boxOf(const Poly& p) {
    Box b;
    for (const Vec3d& v : p) b.add(v);
    return b;
}

enum class Side { Front, Back, On, Spanning };

struct Budget {
    PolygonBudget& pieces;
    uint64_t maxSteps;
    CsgStats& stats;
    bool exceeded = false;

    bool step(uint64_t n = 1) {
        stats.steps += n;
        if (stats.steps > maxSteps) exceeded = true;
        return !exceeded;
    }
    bool cut() {
        stats.piecesMade += 2;
        if (!pieces.draw(2)) exceeded = true;
        return !exceeded;
    }
};

Side sideOf(const Poly& p, const PlaneD& plane) {
    bool front = false, back = false;
    for (const Vec3d& v : p) {
        const double d = plane.distance(v);
        front |= d > CsgPlaneEpsilon;
        back |= d < -CsgPlaneEpsilon;
    }
    if (front && back) return Side::Spanning;
    return front ? Side::Front : back ? Side::Back : Side::On;
}

// Cuts p by the plane; a corner within the plane's thickness goes to both pieces.
void split(const Poly& p, const PlaneD& plane, Poly& front, Poly& back) {
    front.clear();
    back.clear();
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3d& a = p[i];
        const Vec3d& b = p[(i + 1) % n];
        const double da = plane.distance(a), db = plane.distance(b);
        const int sa = da > CsgPlaneEpsilon ? 1 : da < -CsgPlaneEpsilon ? -1 : 0;
        const int sb = db > CsgPlaneEpsilon ? 1 : db < -CsgPlaneEpsilon ? -1 : 0;
        if (sa >= 0) front.push_back(a);
        if (sa <= 0) back.push_back(a);
        if (sa * sb < 0) {
            const Vec3d cut = a + (b - a) * (da / (da - db));
            front.push_back(cut);
            back.push_back(cut);
        }
    }
}

// A brush's own solid BSP: a point is inside when it ends in an In leaf.
struct BrushSpace {
    std::vector<BrushNode> nodes;
    int root = OutLeaf;
    Box bounds;
};

// How far an editor's brush may stray from its own faces' planes and still be the solid it is
// meant to be: corners rounded to a grid, and planes made from them, disagree by fractions of
// a unit, and a brush built on such a sliver would have an inside reaching out for ever.
constexpr double BrushTolerance = 1.0;

Side sideWithin(const Poly& p, const PlaneD& plane, double tolerance) {
    bool front = false, back = false;
    for (const Vec3d& v : p) {
        const double d = plane.distance(v);
        front |= d > tolerance;
        back |= d < -tolerance;
    }
    if (front && back) return Side::Spanning;
    return front ? Side::Front : back ? Side::Back : Side::On;
}

bool isConvex(const CsgBrush& brush, Budget& budget) {
    for (const CsgFace& f : brush.faces)
        for (const CsgFace& g : brush.faces) {
            if (!budget.step(g.vertices.size())) return false;
            for (const Vec3d& v : g.vertices)
                if (f.plane.distance(v) > BrushTolerance) return false;
        }
    return true;
}

bool samePlane(const PlaneD& a, const PlaneD& b) {
    return dot(a.normal, b.normal) > 1 - 1e-9 && std::fabs(a.d - b.d) < 1e-6;
}

// Nearly every brush is convex: its inside lies behind all its planes, a chain of nodes.
// Others get a solid BSP of their faces.
bool buildBrushSpace(const CsgBrush& brush, BrushSpace& space, Budget& budget) {
    for (const CsgFace& f : brush.faces)
        for (const Vec3d& v : f.vertices) space.bounds.add(v);
    if (isConvex(brush, budget)) {
        for (const CsgFace& f : brush.faces) {
            const bool repeated = std::any_of(space.nodes.begin(), space.nodes.end(),
                                              [&](const BrushNode& n) { return samePlane(n.plane, f.plane); });
            if (repeated) continue;
            if (!space.nodes.empty()) space.nodes.back().back = int(space.nodes.size());
            space.nodes.push_back({f.plane, OutLeaf, InLeaf});
        }
        space.root = 0;
        return !budget.exceeded;
    }
    std::vector<std::pair<Poly, PlaneD>> all;
    for (const CsgFace& f : brush.faces) all.emplace_back(f.vertices, f.plane);
    // Children are filled in when their node is made, by the parent's index: the node array
    // grows meanwhile.
    struct Pending {
        std::vector<std::pair<Poly, PlaneD>> faces;
        int node;      // parent node, -1 for the root
        bool isFront;  // which child of the parent
    };
    std::vector<Pending> pending;
    pending.push_back({std::move(all), -1, false});
    Poly front, back;
    while (!pending.empty()) {
        Pending work = std::move(pending.back());
        pending.pop_back();
        const PlaneD plane = work.faces.front().second;
        const int index = int(space.nodes.size());
        space.nodes.push_back({plane, OutLeaf, InLeaf});
        if (work.node < 0)
            space.root = index;
        else if (work.isFront)
            space.nodes[size_t(work.node)].front = index;
        else
            space.nodes[size_t(work.node)].back = index;
        std::vector<std::pair<Poly, PlaneD>> frontList, backList;
        for (size_t i = 1; i < work.faces.size(); ++i) {
            auto& [poly, facePlane] = work.faces[i];
            if (!budget.step()) return false;
            switch (sideWithin(poly, plane, BrushTolerance)) {
                case Side::Front: frontList.emplace_back(std::move(poly), facePlane); break;
                case Side::Back: backList.emplace_back(std::move(poly), facePlane); break;
                case Side::On: break;
                case Side::Spanning:
                    if (!budget.cut()) return false;
                    split(poly, plane, front, back);
                    frontList.emplace_back(front, facePlane);
                    backList.emplace_back(back, facePlane);
                    break;
            }
        }
        if (!frontList.empty()) pending.push_back({std::move(frontList), index, true});
        if (!backList.empty()) pending.push_back({std::move(backList), index, false});
    }
    return true;
}

// A fragment of a face on its way through the other brushes: what each side of it (just in
// front of the face, just behind it) has been found to be.
struct Fragment {
    Poly poly;
    Space front = Space::Unknown, back = Space::Unknown;
};

// Which sides of a piece lie inside a brush: the fragment's plane may coincide with one of the
// brush's, and then its two sides part ways.
struct Placed {
    Poly poly;
    bool frontIn = false, backIn = false;
};

// Sends p through the brush's space and appends its pieces with where each side ends. A side
// not tracked is not followed (its answer is false). When all pieces end alike the fragment
// comes back whole, uncut.
bool place(const Poly& p, const Vec3d& normal, const BrushSpace& space, bool trackFront, bool trackBack,
           std::vector<Placed>& out, Budget& budget) {
    struct Item {
        Poly poly;
        int frontAt, backAt;  // node or leaf each tracked side is at; a leaf once it has ended
        bool frontTracked, backTracked;
    };
    const size_t first = out.size();
    std::vector<Item> stack;
    // A side not followed starts in a leaf and never moves.
    stack.push_back({p, trackFront ? space.root : OutLeaf, trackBack ? space.root : OutLeaf, trackFront, trackBack});
    Poly front, back;
    while (!stack.empty()) {
        Item item = std::move(stack.back());
        stack.pop_back();
        // Both sides follow one path until a node whose plane holds the piece parts them; then
        // the front goes on to its leaf first, and the back after it.
        int at;
        if (item.frontTracked && item.frontAt >= 0)
            at = item.frontAt;
        else if (item.backTracked && item.backAt >= 0)
            at = item.backAt;
        else {
            out.push_back({std::move(item.poly), item.frontTracked && item.frontAt == InLeaf,
                           item.backTracked && item.backAt == InLeaf});
            continue;
        }
        const bool followsFront = item.frontTracked && item.frontAt == at;
        const bool followsBack = item.backTracked && item.backAt == at;
        if (!budget.step()) return false;
        const BrushNode& node = space.nodes[size_t(at)];
        auto moveTo = [&](Item& it, int child) {
            if (followsFront) it.frontAt = child;
            if (followsBack) it.backAt = child;
        };
        switch (sideOf(item.poly, node.plane)) {
            case Side::Front: moveTo(item, node.front); stack.push_back(std::move(item)); break;
            case Side::Back: moveTo(item, node.back); stack.push_back(std::move(item)); break;
            case Side::On: {
                const bool sameWay = dot(normal, node.plane.normal) > 0;
                if (followsFront) item.frontAt = sameWay ? node.front : node.back;
                if (followsBack) item.backAt = sameWay ? node.back : node.front;
                stack.push_back(std::move(item));
                break;
            }
            case Side::Spanning: {
                if (!budget.cut()) return false;
                split(item.poly, node.plane, front, back);
                Item frontItem = item, backItem = std::move(item);
                frontItem.poly = front;
                backItem.poly = back;
                moveTo(frontItem, node.front);
                moveTo(backItem, node.back);
                stack.push_back(std::move(frontItem));
                stack.push_back(std::move(backItem));
                break;
            }
        }
    }
    const bool alike = std::all_of(out.begin() + long(first), out.end(), [&](const Placed& q) {
        return q.frontIn == out[first].frontIn && q.backIn == out[first].backIn;
    });
    if (alike && out.size() - first > 1) {
        const Placed whole{p, out[first].frontIn, out[first].backIn};
        out.resize(first);
        out.push_back(whole);
    }
    return true;
}

Space spaceOf(CsgRole role) { return role == CsgRole::Subtract ? Space::Empty : Space::Solid; }

// Brushes near a box: a uniform grid over the solid brushes, with the brushes too large for
// it on a list of their own that every look-up takes.
class BrushGrid {
public:
    BrushGrid(const std::vector<Box>& boxes, const std::vector<int>& brushes) : boxes_(boxes) {
        for (int b : brushes) {
            world_.add(boxes[size_t(b)].lo);
            world_.add(boxes[size_t(b)].hi);
        }
        const int perAxis = std::clamp(int(std::ceil(std::cbrt(double(brushes.size())))), 1, 48);
        cells_ = perAxis;
        for (int a = 0; a < 3; ++a) {
            const double extent = axis(world_.hi, a) - axis(world_.lo, a);
            size_[a] = extent > 0 ? extent / perAxis : 1;
        }
        grid_.resize(size_t(perAxis) * perAxis * perAxis);
        for (int b : brushes) {
            int lo[3], hi[3];
            range(boxes[size_t(b)], lo, hi);
            const long cells = long(hi[0] - lo[0] + 1) * (hi[1] - lo[1] + 1) * (hi[2] - lo[2] + 1);
            if (cells > 64) {
                large_.push_back(b);
                continue;
            }
            for (int x = lo[0]; x <= hi[0]; ++x)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int z = lo[2]; z <= hi[2]; ++z) grid_[index(x, y, z)].push_back(b);
        }
        seen_.assign(boxes.size(), 0);
    }

    // Brushes whose box meets this one, once each.
    void near(const Box& box, std::vector<int>& out, Budget& budget) {
        out.clear();
        ++stamp_;
        auto take = [&](int b) {
            if (seen_[size_t(b)] == stamp_) return;
            seen_[size_t(b)] = stamp_;
            budget.step();
            if (boxes_[size_t(b)].overlaps(box, CsgPlaneEpsilon)) out.push_back(b);
        };
        for (int b : large_) take(b);
        int lo[3], hi[3];
        range(box, lo, hi);
        for (int x = lo[0]; x <= hi[0]; ++x)
            for (int y = lo[1]; y <= hi[1]; ++y)
                for (int z = lo[2]; z <= hi[2]; ++z)
                    for (int b : grid_[index(x, y, z)]) take(b);
    }

private:
    static double axis(const Vec3d& v, int a) { return a == 0 ? v.x : a == 1 ? v.y : v.z; }
    int cellOf(double value, int a) const {
        const double c = std::floor((value - axis(world_.lo, a)) / size_[a]);
        return int(std::clamp(c, 0.0, double(cells_ - 1)));
    }
    void range(const Box& b, int (&lo)[3], int (&hi)[3]) const {
        for (int a = 0; a < 3; ++a) {
            lo[a] = cellOf(axis(b.lo, a) - CsgPlaneEpsilon, a);
            hi[a] = cellOf(axis(b.hi, a) + CsgPlaneEpsilon, a);
        }
    }
    size_t index(int x, int y, int z) const { return (size_t(x) * cells_ + size_t(y)) * cells_ + size_t(z); }

    const std::vector<Box>& boxes_;
    Box world_;
    int cells_ = 1;
    double size_[3] = {1, 1, 1};
    std::vector<std::vector<int>> grid_;
    std::vector<int> large_;
    std::vector<uint32_t> seen_;
    uint32_t stamp_ = 0;
};

class Csg {
public:
    Csg(const std::vector<CsgBrush>& brushes, const CsgOptions& options, CsgStats& stats)
        : brushes_(brushes),
          options_(options),
          ownPieces_(options.budget ? nullptr : PolygonBudget::newForLevel(faceCount(brushes))),
          budget_{options.budget ? *options.budget : *ownPieces_, options.maxSteps, stats} {}

    CsgResult run(std::vector<CsgPiece>& pieces) {
        order_.assign(brushes_.size(), -1);
        std::vector<int> solid;
        int rank = 0;
        for (size_t b = 0; b < brushes_.size(); ++b)
            if (brushes_[b].role != CsgRole::AddLast) {
                order_[b] = rank++;
                if (!brushes_[b].faces.empty()) solid.push_back(int(b));
            }
        spaces_.resize(brushes_.size());
        boxes_.resize(brushes_.size());
        for (size_t b = 0; b < brushes_.size(); ++b) {
            for (const CsgFace& f : brushes_[b].faces)
                for (const Vec3d& v : f.vertices) boxes_[b].add(v);
            if (brushes_[b].role != CsgRole::AddLast && !brushes_[b].faces.empty() &&
                !buildBrushSpace(brushes_[b], spaces_[b], budget_))
                return CsgResult::TooComplex;
        }
        BrushGrid grid(boxes_, solid);
        std::vector<int> near;
        for (size_t b = 0; b < brushes_.size(); ++b)
            for (size_t f = 0; f < brushes_[b].faces.size(); ++f) {
                grid.near(boxOf(brushes_[b].faces[f].vertices), near, budget_);
                // The last brush first: the first to hold a side decides it.
                std::sort(near.begin(), near.end(), [&](int a, int c) { return order_[size_t(a)] > order_[size_t(c)]; });
                if (!keepFace(int(b), int(f), near, pieces) || budget_.exceeded) {
                    pieces.clear();
                    return CsgResult::TooComplex;
                }
            }
        return CsgResult::Ok;
    }

private:
    bool keepFace(int b, int f, const std::vector<int>& near, std::vector<CsgPiece>& pieces) {
        const CsgBrush& brush = brushes_[size_t(b)];
        const CsgFace& face = brush.faces[size_t(f)];
        const bool last = brush.role == CsgRole::AddLast;
        const int mine = order_[size_t(b)];
        std::vector<Fragment> fragments{{face.vertices, Space::Unknown, last ? Space::Solid : Space::Unknown}};
        bool lost = false;  // some part of the face dropped
        std::vector<Placed> placed;
        std::vector<Fragment> next;
        auto backIsMine = [&] {
            for (Fragment& fr : fragments)
                if (fr.back == Space::Unknown) fr.back = spaceOf(brush.role);
        };
        bool backDone = last;
        for (int other : near) {
            if (other == b) continue;
            const bool later = !last && order_[size_t(other)] > mine;
            if (!later && !backDone) {
                backIsMine();
                backDone = true;
            }
            next.clear();
            for (Fragment& fr : fragments) {
                const bool open = fr.front == Space::Unknown || fr.back == Space::Unknown;
                if (!open) {
                    next.push_back(std::move(fr));
                    continue;
                }
                placed.clear();
                // Against a later brush both sides are followed, so that a face of it lying on
                // this one is found; against an earlier one only what is still open.
                if (!place(fr.poly, face.plane.normal, spaces_[size_t(other)], later || fr.front == Space::Unknown,
                           later || fr.back == Space::Unknown, placed, budget_))
                    return false;
                const Space made = spaceOf(brushes_[size_t(other)].role);
                for (Placed& q : placed) {
                    if (later && q.frontIn != q.backIn) {
                        lost = true;  // the later brush's own face stands here
                        continue;
                    }
                    Fragment piece{std::move(q.poly), fr.front, fr.back};
                    if (q.frontIn && piece.front == Space::Unknown) piece.front = made;
                    if (q.backIn && piece.back == Space::Unknown) piece.back = made;
                    if (piece.front != Space::Unknown && piece.front == piece.back) {
                        lost = true;
                        continue;
                    }
                    next.push_back(std::move(piece));
                }
            }
            fragments.swap(next);
            if (fragments.empty()) break;
        }
        if (!backDone) backIsMine();
        const Space outside = options_.worldStartsSolid ? Space::Solid : Space::Empty;
        size_t kept = 0;
        bool anyReversed = false, anyForward = false;
        const size_t firstPiece = pieces.size();
        for (Fragment& fr : fragments) {
            if (fr.front == Space::Unknown) fr.front = outside;
            // Brushes that cut nothing keep what looks into empty space, as it is.
            const bool keep = last ? fr.front == Space::Empty : fr.front != fr.back;
            if (!keep) {
                lost = true;
                continue;
            }
            const bool reversed = !last && fr.back == Space::Empty;
            anyReversed |= reversed;
            anyForward |= !reversed;
            ++kept;
            if (reversed) std::reverse(fr.poly.begin(), fr.poly.end());
            pieces.push_back({std::move(fr.poly), b, f, reversed, false});
        }
        if (kept > 0 && !lost && !(anyReversed && anyForward)) {
            // Cut on the way but kept whole, one way round: the face itself, in one piece.
            pieces.resize(firstPiece);
            Poly whole = face.vertices;
            if (anyReversed) std::reverse(whole.begin(), whole.end());
            pieces.push_back({std::move(whole), b, f, anyReversed, true});
        }
        return true;
    }

    static size_t faceCount(const std::vector<CsgBrush>& brushes) {
        size_t faces = 0;
        for (const CsgBrush& b : brushes) faces += b.faces.size();
        return faces;
    }

    const std::vector<CsgBrush>& brushes_;
    const CsgOptions& options_;
    std::unique_ptr<PolygonBudget> ownPieces_;  // without options_.budget
    Budget budget_;
    std::vector<int> order_;  // place among the solid brushes, -1 for the others
    std::vector<BrushSpace> spaces_;
    std::vector<Box> boxes_;
};

}  // namespace

bool planeOfPolygon(const std::vector<Vec3d>& vertices, PlaneD& plane) {
    Vec3d normal, centre;
    const size_t n = vertices.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec3d& a = vertices[i];
        const Vec3d& b = vertices[(i + 1) % n];
        normal += Vec3d((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
        centre += a;
    }
    const double len = length(normal);
    if (n < 3 || !(len > 1e-9) || !std::isfinite(len)) return false;
    plane.normal = normal * (1.0 / len);
    plane.d = -dot(plane.normal, centre * (1.0 / double(n)));
    return true;
}

CsgResult buildCsg(const std::vector<CsgBrush>& brushes, const CsgOptions& options, std::vector<CsgPiece>& pieces,
                   CsgStats* stats) {
    CsgStats ignored;
    CsgStats& s = stats ? *stats : ignored;
    s = {};
    pieces.clear();
    return Csg(brushes, options, s).run(pieces);
}
