/*
 * Turns the text of an editor's map into world-space polygons, lights and a start. readEditorMap
 * parses the text and gives the result to a MapBuilder, whose build walks the actors in file
 * order: lights go straight into the map, movers' polygons are emitted on the spot, and brushes
 * for the CSG are queued with their placed faces beside them. Then the start is chosen, and
 * combine runs the CSG over the queue and emits the pieces that are left. The order matters: the
 * start falls back on the lights, combine needs the movers' count and the first solid brush's role
 * from the walk, and the bounds need the finished polygons.
 */
#include "world/editor_map.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <unordered_map>

#include "base/ascii_case.h"
#include "world/brush_csg.h"
#include "world/brush_transform.h"

namespace {

// The editors' polygon and brush flags.
constexpr uint32_t FlagInvisible = 0x01;
constexpr uint32_t FlagTranslucent = 0x04;
constexpr uint32_t FlagNotSolid = 0x08;
// Read from the brush's flags to send it after the solid ones; emit carries no trace of it into
// the result.
constexpr uint32_t FlagSemisolid = 0x20;
constexpr uint32_t FlagTwoSided = 0x100;
constexpr uint32_t FlagUnlit = 0x400000;

// The limit itself passes: 1048576 on an axis is within reach, 1048577 is not.
bool withinReach(const Vec3d& v) {
    return isFinite(v) && std::fabs(v.x) <= MapReach && std::fabs(v.y) <= MapReach && std::fabs(v.z) <= MapReach;
}

// Neither drawn nor solid: zone portals and the like.
bool drawsNothing(uint32_t flags) { return (flags & FlagInvisible) && (flags & FlagNotSolid); }

// A brush polygon in the world, with what it is drawn with.
struct PlacedPolygon {
    std::vector<Vec3d> vertices;  // front outside the brush
    PlaneD plane;
    Vec3d texOrigin, texU, texV;  // world space; U and V per texel, the pan in the origin
    uint32_t flags = 0;           // the polygon's and its brush's
    int texture = -1;
};

// Csg brushes are queued for combine and Mover polygons are emitted where they stand; the other
// three kinds are counted and left out.
enum class BrushKind { Csg, Mover, Builder, EditorOnly, Other };

// The class decides before the operation does: a class ending in Mover is a mover whatever its
// CsgOper says, and a class other than Brush is Other even when it adds or subtracts.
BrushKind kindOf(const MapActor& actor) {
    if (endsWithIgnoringCase(actor.className, "Mover")) return BrushKind::Mover;
    if (!equalsIgnoringAsciiCase(actor.className, "Brush")) return BrushKind::Other;
    // The class's own default is CSG_Active, so a brush that does not say is the builder.
    const CsgOperation op = actor.csgOper.value_or(CsgOperation::Active);
    if (op == CsgOperation::Add || op == CsgOperation::Subtract) return BrushKind::Csg;
    return op == CsgOperation::Active ? BrushKind::Builder : BrushKind::EditorOnly;
}

// Σ area·normal of a closed surface is zero and its volume positive with the fronts outside.
bool isClosedOutward(const std::vector<PlacedPolygon>& polygons) {
    // For each face a fan of triangles from its first corner gives twice its area along its
    // normal. The three totals all carry that kind of constant factor, which does not matter
    // because they are compared with each other or with zero.
    Vec3d sum;
    double area = 0, volume = 0;
    for (const PlacedPolygon& p : polygons) {
        Vec3d twiceArea;
        const size_t n = p.vertices.size();
        for (size_t i = 1; i + 1 < n; ++i) twiceArea += cross(p.vertices[i] - p.vertices[0], p.vertices[i + 1] - p.vertices[0]);
        sum += twiceArea;
        // A cube of side 2 without its lid has five faces of twice-area 8: area is 40 and sum has
        // length 8, far over the 0.8 allowed, so it counts as open.
        area += length(twiceArea);
        // Adds up to six times the volume: for a cube of side 2 about the origin, six faces give 8
        // each, 48 in all. With the faces turned inwards it is -48. The choice of origin drops out
        // when sum is near zero, which is why both tests are needed.
        volume += dot(twiceArea, p.vertices[0]);
    }
    // A sheet's sum is its whole area; rounded corners leave a closed brush a little off zero.
    return area > 0 && length(sum) <= 0.02 * area && volume > 0;
}

// The world-space polygon of a piece: float corners without repeats, started at the corner
// that gives the plane best (the plane comes from the first, second and last corner). False
// for a sliver.
bool toPolygon(const std::vector<Vec3d>& corners, Polygon& out) {
    // Repeats are judged after rounding to float, since two corners distinct as doubles can fall
    // together there.
    std::vector<Vec3> v;
    v.reserve(corners.size());
    for (const Vec3d& c : corners) {
        const Vec3 f = c.toFloat();
        if (v.empty() || distance(v.back(), f) > 1e-3f) v.push_back(f);
    }
    while (v.size() > 1 && distance(v.back(), v.front()) <= 1e-3f) v.pop_back();
    const size_t n = v.size();
    if (n < 3) return false;
    size_t best = 0;
    double bestArea = -1;
    for (size_t i = 0; i < n; ++i) {
        // Twice the area of the triangle a corner makes with its neighbours. In a 10 by 10 square
        // with an extra corner at (5,0), that corner gives 0, the two beside it 50 and the far two
        // 100, so the polygon starts at a far one.
        const Vec3d a(v[i]), next(v[(i + 1) % n]), prev(v[(i + n - 1) % n]);
        const double area = length(cross(next - a, prev - a));
        if (area > bestArea) {
            bestArea = area;
            best = i;
        }
    }
    // Refuses needles whose corners are distinct but nearly in line. Were each area NaN, bestArea
    // would still be -1 and the polygon refused too.
    if (!(bestArea > 1e-4) || !std::all_of(v.begin(), v.end(), [](const Vec3& c) { return isFinite(Vec3d(c)); }))
        return false;
    // Rotating changes which corner is first but not their order round the polygon, so the front
    // stays the front.
    std::rotate(v.begin(), v.begin() + long(best), v.end());
    out.vertices = std::move(v);
    out.computePlane();
    return out.hasUsablePlane();
}

// Serves one map: its queues and flags pile up during build and are not cleared. It holds
// references to the material table and the map, so both must outlive it.
class MapBuilder {
public:
    MapBuilder(const MaterialTable& materials, EditorMap& map) : materials_(materials), map_(map) {}

    MapReadStatus build(const ParsedMap& parsed, const MapReadOptions& options) {
        map_.dialect = parsed.dialect;
        map_.polygonCounts.outsideActors = parsed.polygonsOutsideActors;
        size_t brushActors = 0;
        map_.actorClasses = actorClassCounts(parsed);
        for (const MapActor& actor : parsed.actors) {
            // Comes before the test for polygons because a light usually has none.
            lightOf(actor, parsed.dialect);
            // A CSG brush without polygons passes on, so that it is still counted among the
            // brushes.
            if (actor.polygons.empty() && kindOf(actor) != BrushKind::Csg) continue;
            // Counted before the limits are applied, so that the polygons of a brush left out
            // still appear in the total.
            map_.polygonCounts.inBrushes += int(actor.polygons.size());
            // Brushes over the polygon limit use up a place as well. The 65536th brush is read and
            // the 65537th is not; 4096 polygons pass, 4097 do not.
            if (++brushActors > MaxMapBrushes || actor.polygons.size() > MaxBrushPolygons) {
                map_.polygonCounts.beyondLimits += int(actor.polygons.size());
                continue;
            }
            brushActor(actor);
        }
        startOf(parsed);
        return combine(options);
    }

private:
    void lightOf(const MapActor& actor, MapDialect dialect) {
        LightSkip skip;
        // An actor out of reach, or at a place that is not finite, gives neither light nor zone
        // ambient and is missing from the skip counts too.
        if (!withinReach(actor.location)) return;
        if (std::optional<MapZoneAmbient> zone = zoneAmbientOf(actor)) map_.zoneAmbients.push_back(*zone);
        if (std::optional<Light> light = mapLightOf(actor, dialect, &skip)) {
            map_.lights.push_back(*light);
            ++map_.lightCounts.lights;
        }
        if (skip == LightSkip::TypeNone) ++map_.lightCounts.typeNone;
        if (skip == LightSkip::Dark) ++map_.lightCounts.dark;
        if (skip == LightSkip::Directional) ++map_.lightCounts.directional;
    }

    void brushActor(const MapActor& actor) {
        MapPolygonCounts& counts = map_.polygonCounts;
        MapBrushCounts& brushes = map_.brushCounts;
        const int n = int(actor.polygons.size());
        switch (kindOf(actor)) {
            case BrushKind::Builder:
                ++brushes.builder;
                counts.builderBrush += n;
                return;
            case BrushKind::EditorOnly:
                ++brushes.editorOnly;
                counts.editorOnlyCsg += n;
                return;
            // One entry for each class name, compared with case, in the order they first turn up;
            // the number beside it is of actors, not polygons.
            case BrushKind::Other:
                counts.otherActors += n;
                for (auto& [name, count] : brushes.otherActors)
                    if (name == actor.className) {
                        ++count;
                        return;
                    }
                brushes.otherActors.emplace_back(actor.className, 1);
                return;
            case BrushKind::Mover: {
                ++brushes.movers;
                for (PlacedPolygon& p : placed(actor, true)) {
                    // Counted even if emit then drops the polygon as a sliver; combine adds this
                    // number to the faces it sizes the budget by.
                    ++counts.movers;
                    emit(p, p.vertices);
                }
                return;
            }
            case BrushKind::Csg: break;
        }
        // Looks at the brush's own flags, not its polygons'. It outranks the operation: a
        // subtracting brush marked non-solid is added last and cuts nothing away.
        const bool addLast = actor.polyFlags & (FlagNotSolid | FlagSemisolid);
        // A brush added last encloses nothing for the CSG, so its faces that draw nothing can go
        // now; a solid one keeps them.
        std::vector<PlacedPolygon> polygons = placed(actor, addLast);
        CsgRole role = actor.csgOper == CsgOperation::Subtract ? CsgRole::Subtract : CsgRole::Add;
        if (addLast) {
            role = CsgRole::AddLast;
            // A brush with both flags counts as non-solid.
            ++(actor.polyFlags & FlagNotSolid ? brushes.nonSolid : brushes.semiSolid);
        } else if (!polygons.empty() && !isClosedOutward(polygons)) {
            // The test sees the faces that survived placing, so a closed brush that lost a large
            // face as degenerate lands here as well, instead of cutting or filling with a hole in
            // its side.
            role = CsgRole::AddLast;
            ++brushes.open;
        } else {
            ++(role == CsgRole::Subtract ? brushes.subtract : brushes.add);
        }
        // After the counting above, so a brush with no usable face is counted but neither queued
        // nor taken for the first solid one.
        if (polygons.empty()) return;
        // Brushes added last do not decide whether the world starts solid, even when they come
        // first in the file.
        if (role != CsgRole::AddLast && !firstSolidSeen_) {
            firstSolidSeen_ = true;
            firstSolidSubtracts_ = role == CsgRole::Subtract;
        }
        CsgBrush brush;
        brush.role = role;
        // The faces keep the order of polygons, because combine finds a piece's source by its
        // brush and face numbers.
        for (PlacedPolygon& p : polygons) brush.faces.push_back({p.vertices, p.plane});
        csgBrushes_.push_back(std::move(brush));
        csgSources_.push_back(std::move(polygons));
    }

    // The actor's polygons in the world, those that cannot be polygons counted and left out.
    // Polygons that draw nothing and block nothing are left out (dropDrawsNothing) only where
    // no CSG needs them: a solid brush needs every face to enclose its inside.
    std::vector<PlacedPolygon> placed(const MapActor& actor, bool dropDrawsNothing) {
        // The tests below run in a fixed order and the first that fails counts the polygon, so
        // none is counted under two reasons.
        MapPolygonCounts& counts = map_.polygonCounts;
        const BrushTransform t = brushTransform(actor);
        std::vector<PlacedPolygon> out;
        for (const BrushPolygonSource& source : actor.polygons) {
            // A brush's flags hold for each of its polygons, on top of their own.
            const uint32_t flags = source.flags | actor.polyFlags;
            if (source.tooManyCorners) {
                ++counts.tooManyCorners;
                continue;
            }
            if (source.vertices.size() < 3) {
                ++counts.fewerThanThreeCorners;
                continue;
            }
            if (dropDrawsNothing && drawsNothing(flags)) {
                ++counts.invisibleNonSolid;
                continue;
            }
            PlacedPolygon p;
            for (const Vec3d& v : source.vertices) p.vertices.push_back(toWorldAxes(t.point(v)));
            // A mirroring transform reverses the way the corners run, which would turn the front
            // to the inside of the brush.
            if (t.mirrors) std::reverse(p.vertices.begin(), p.vertices.end());
            const bool finite = std::all_of(p.vertices.begin(), p.vertices.end(), [](const Vec3d& v) { return withinReach(v); });
            // The plane is worked out last, from corners already known to be finite and within
            // reach, and is stored in p as part of the test.
            if (source.notFinite || t.flat || !finite || !planeOfPolygon(p.vertices, p.plane)) {
                ++counts.degenerate;
                continue;
            }
            p.flags = flags;
            // Done after the tests, so a texture used by left-out polygons alone is not listed,
            // and before textureFrame, which looks up the material by this index.
            p.texture = textureIndex(source.texture);
            textureFrame(source, t, p);
            out.push_back(std::move(p));
        }
        return out;
    }

    // The texture's origin moves with the brush and its axes go by the inverse transpose, so
    // a point keeps its texture coordinates; then the pan and the material's texel size.
    void textureFrame(const BrushPolygonSource& source, const BrushTransform& t, PlacedPolygon& p) const {
        Vec3d origin = toWorldAxes(t.point(source.origin));
        Vec3d u = toWorldAxes(t.axis(source.textureU)), v = toWorldAxes(t.axis(source.textureV));
        const double uu = dot(u, u), vv = dot(v, v);
        // The U of a point is its offset from the origin dotted with u, so moving the origin back
        // adds to it. With u = (0.5,0,0) and a pan of 32, uu is 0.25 and the origin moves 64
        // units, which gives 64 * 0.5 = 32 texels. A zero axis has no direction to move along.
        if (uu > 0) origin = origin - u * (source.panU / uu);
        if (vv > 0) origin = origin - v * (source.panV / vv);
        const int id = materialOf(p.texture);
        const MaterialValues material = id >= 0 ? materials_.row(size_t(id)).values : MaterialValues{};
        // A frame no float can hold draws the texture's corner, as no frame would.
        if (!withinReach(origin) || !withinReach(u) || !withinReach(v)) origin = u = v = Vec3d();
        p.texOrigin = origin;
        // From texels to repeats of the texture: an axis of length 1 on a material 256 wide
        // becomes 1/256 a unit. A material without a size gets a zero axis rather than a division
        // by zero.
        p.texU = material.width ? u * (1.0 / material.width) : Vec3d();
        p.texV = material.height ? v * (1.0 / material.height) : Vec3d();
    }

    // Names that differ in case or in the parts before the last dot share an index: Office.Wall1
    // and WALL1 are one texture, listed as Wall1 if that came first. -1 stands for no name.
    int textureIndex(const std::string& written) {
        const std::string_view name = lastDottedPart(written);
        if (name.empty()) return -1;
        std::string key(name);
        for (char& c : key) c = lowerAscii(c);
        // The size before the push below is the index the new entry will have; emplace ignores it
        // for a known name.
        const auto [at, added] = textureIndex_.emplace(key, int(map_.textures.size()));
        if (added) map_.textures.push_back({std::string(name), 0, materials_.indexOf(name) >= 0});
        return at->second;
    }

    // The material id of a texture name (row 0 for a name no row has, and for no name).
    int materialOf(int texture) const {
        // Callers take a negative id as no material and go on with default values and no flags.
        return texture >= 0 ? materials_.find(map_.textures[size_t(texture)].name) : (materials_.empty() ? -1 : 0);
    }

    // The one way into the map's polygons, for movers and CSG pieces alike. The flags, texture and
    // frame come from the source face, the shape from corners, which may be a part of it.
    void emit(const PlacedPolygon& source, const std::vector<Vec3d>& corners) {
        Polygon polygon;
        if (!toPolygon(corners, polygon)) {
            ++map_.polygonCounts.slivers;
            return;
        }
        const int material = materialOf(source.texture);
        const int materialFlags = material >= 0 ? materials_.row(size_t(material)).values.flags : 0;
        // The editor's bits are translated one by one, since they differ from the polygon's; the
        // material's flags are already in the polygon's form.
        polygon.flags = ((source.flags & FlagTwoSided) ? PolyTwoSided : 0) | ((source.flags & FlagUnlit) ? PolyUnlit : 0) |
                        ((source.flags & FlagTranslucent) ? PolyTranslucent : 0) |
                        ((source.flags & FlagNotSolid) ? PolyNonSolid : 0) |
                        ((source.flags & FlagInvisible) ? PolyInvisible : 0) | materialFlags;
        polygon.setTextureFrame(source.texOrigin.toFloat(), source.texU.toFloat(), source.texV.toFloat());
        polygon.material = material;
        // Tested on the combined flags, so a material that carries PolyInvisible makes its
        // polygons collision-only too.
        ++(polygon.flags & PolyInvisible ? map_.polygonCounts.collisionOnly : map_.polygonCounts.drawn);
        if (source.texture >= 0) ++map_.textures[size_t(source.texture)].polygons;
        // Both lists grow together, so one index serves for a polygon and its texture.
        map_.polygons.push_back(std::move(polygon));
        map_.polygonTexture.push_back(source.texture);
    }

    MapReadStatus combine(const MapReadOptions& options) {
        MapPolygonCounts& counts = map_.polygonCounts;
        map_.worldStartsSolid = map_.dialect == MapDialect::BeginMap || firstSolidSubtracts_;
        size_t faces = size_t(counts.movers);
        for (const CsgBrush& brush : csgBrushes_) faces += brush.faces.size();
        map_.budget = options.maxPieces ? std::make_unique<PolygonBudget>(options.maxPieces)
                                        : PolygonBudget::newForLevel(faces);
        CsgOptions csg;
        csg.worldStartsSolid = map_.worldStartsSolid;
        // The map keeps ownership, so what the CSG leaves of the budget is still there for the
        // tree.
        csg.budget = map_.budget.get();
        csg.maxSteps = options.maxCsgSteps;
        std::vector<CsgPiece> pieces;
        CsgStats stats;
        if (buildCsg(csgBrushes_, csg, pieces, &stats) != CsgResult::Ok) {
            // Nothing is built, the movers neither.
            map_.polygons.clear();
            map_.polygonTexture.clear();
            counts.drawn = counts.collisionOnly = 0;
            for (MapTexture& t : map_.textures) t.polygons = 0;
            // The lights, the start and the counts made before the CSG stay in the map.
            return MapReadStatus::TooComplex;
        }
        map_.csgPiecesMade = stats.piecesMade;
        // What became of each face: whole, in part, or nothing.
        std::vector<std::vector<int>> fate(csgBrushes_.size());
        // 0 is removed, 1 kept in part, 2 kept whole; a face with no piece in the result stays at
        // 0.
        for (size_t b = 0; b < csgBrushes_.size(); ++b) fate[b].assign(csgBrushes_[b].faces.size(), 0);
        for (const CsgPiece& piece : pieces) {
            const PlacedPolygon& source = csgSources_[size_t(piece.brush)][size_t(piece.face)];
            int& f = fate[size_t(piece.brush)][size_t(piece.face)];
            // A face cut into three pieces is set to 1 three times and counts once, as kept in
            // part.
            f = piece.whole ? 2 : std::max(f, 1);
            // Faces that draw nothing had to take part so that their brush was closed; their
            // pieces end here.
            if (!drawsNothing(source.flags)) emit(source, piece.vertices);
        }
        for (size_t b = 0; b < csgBrushes_.size(); ++b)
            for (size_t f = 0; f < fate[b].size(); ++f) {
                // Counted by face and whatever the CSG made of it, together with those that placed
                // left out.
                if (drawsNothing(csgSources_[b][f].flags)) {
                    ++counts.invisibleNonSolid;
                    continue;
                }
                ++counts.intoCsg;
                // Goes by the CSG's pieces, so a face whose pieces all turned out to be slivers
                // still counts as kept.
                ++(fate[b][f] == 2 ? counts.keptWhole : fate[b][f] == 1 ? counts.keptInPart : counts.removedByCsg);
            }
        boundsStart();
        return MapReadStatus::Ok;
    }

    // The first player start within reach wins. A light lends its position but no angles; with
    // neither, the source stays as it was and boundsStart fills in the position.
    void startOf(const ParsedMap& parsed) {
        for (const MapActor& actor : parsed.actors)
            if (isPlayerStartClass(actor.className) && withinReach(actor.location)) {
                MapStart& s = map_.start;
                s.position = toWorldAxes(actor.location).toFloat();
                cameraAnglesOf(actor.pitch, actor.yaw, actor.roll, s.pitch, s.yaw, s.roll);
                s.source = MapStartSource::PlayerStart;
                return;
            }
        if (!map_.lights.empty()) {
            map_.start.position = map_.lights.front().position;
            map_.start.source = MapStartSource::FirstLight;
        }
    }

    void boundsStart() {
        if (map_.start.source != MapStartSource::BoundsCentre || map_.polygons.empty()) return;
        // Safe to take the first corner: toPolygon lets through no polygon of fewer than three.
        Vec3 lo = map_.polygons.front().vertices.front(), hi = lo;
        for (const Polygon& p : map_.polygons)
            for (const Vec3& v : p.vertices) {
                lo = {std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z)};
                hi = {std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z)};
            }
        map_.start.position = (lo + hi) * 0.5f;
    }

    const MaterialTable& materials_;
    EditorMap& map_;
    // From the lower-case name to its index in map_.textures.
    std::unordered_map<std::string, int> textureIndex_;
    std::vector<CsgBrush> csgBrushes_;
    std::vector<std::vector<PlacedPolygon>> csgSources_;  // the faces of each CSG brush
    // Without a solid brush that has polygons the second stays false, so a Begin Level world then
    // starts empty.
    bool firstSolidSeen_ = false, firstSolidSubtracts_ = false;
};

}  // namespace

// Counts names, not polygons: one missing texture on fifty walls is 1.
int EditorMap::missingTextures() const {
    return int(std::count_if(textures.begin(), textures.end(), [](const MapTexture& t) { return !t.inMaterialTable; }));
}

// Whatever map held before is dropped first. Running out of memory is turned into a status and the
// half-built map freed; another exception would pass through to the caller.
MapReadStatus readEditorMap(std::string_view text, const MaterialTable& materials, EditorMap& map,
                            const MapReadOptions& options) {
    map = EditorMap();
    try {
        return MapBuilder(materials, map).build(parseEditorMap(text), options);
    } catch (const std::bad_alloc&) {
        map = EditorMap();
        return MapReadStatus::OutOfMemory;
    }
}
