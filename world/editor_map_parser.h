#pragma once
// The actors of an editor's map as its file writes them: classes, the properties the map
// reader uses, light components and brush polygons in the file's own space (Z up), before any
// transform or CSG. The file is read line by line, as the editors read it: one property or
// polygon key a line, blocks opened by `Begin Type` and closed by `End Type`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "world/vec3d.h"

// `Begin Map` with actors in it (the earlier editors), or a `Begin Level` block (the later one).
enum class MapDialect { BeginMap, BeginLevel };

enum class CsgOperation { Active, Add, Subtract, Intersect, Deintersect };

// A scale with its shear, as in MainScale=(Scale=(X=..,Y=..,Z=..),SheerRate=..,SheerAxis=..).
struct BrushScale {
    Vec3d scale{1, 1, 1};
    double sheerRate = 0;
    int sheerAxis = 0;  // SHEER_None 0, XY 1, XZ 2, YX 3, YZ 4, ZX 5, ZY 6
};

struct BrushPolygonSource {
    std::vector<Vec3d> vertices;  // as written; more than MaxPolygonCorners are not kept
    bool tooManyCorners = false;
    bool notFinite = false;  // a corner that is not three finite numbers
    Vec3d origin, textureU, textureV;
    double panU = 0, panV = 0;
    uint32_t flags = 0;
    std::string texture;  // as written, package and group included; empty when none
};

// The light values of one light component block of the later dialect.
struct MapLightComponent {
    std::string className;  // PointLightComponent, SpotLightComponent, DirectionalLightComponent...
    std::optional<double> radius, brightness;
    std::optional<Vec3d> colour;  // LightColor R, G, B, 0 to 255
    std::optional<bool> enabled;
};

struct MapActor {
    std::string className;  // the class's last dotted part (Engine.Brush is Brush)
    int line = 0;           // where its block begins, from 1

    Vec3d location, prePivot;
    double pitch = 0, yaw = 0, roll = 0;  // 65536 units a turn
    BrushScale mainScale, postScale;
    std::optional<CsgOperation> csgOper;
    uint32_t polyFlags = 0;

    std::optional<std::string> lightType;  // LT_None, LT_Steady, ...
    std::optional<double> lightBrightness, lightHue, lightSaturation, lightRadius;
    std::vector<MapLightComponent> lightComponents;
    // A zone's own light everywhere in it (ZoneInfo and its kinds, LevelInfo for the space no
    // ZoneInfo claims), as the earlier editors write it: 0 to 255 each.
    std::optional<double> ambientBrightness, ambientHue, ambientSaturation;

    std::vector<BrushPolygonSource> polygons;
};

struct ParsedMap {
    MapDialect dialect = MapDialect::BeginMap;
    std::vector<MapActor> actors;  // in file order
    int polygonsOutsideActors = 0;
};

// Corners a polygon may have: the editors' own polygons have at most 16.
inline constexpr size_t MaxPolygonCorners = 64;

// True when the text is an editor's map: it has a CsgOper line, or an actor whose class is a
// light or a player start. Other files, the demo's own levels among them, are read by the
// plain level reader.
bool isEditorMap(std::string_view text);

ParsedMap parseEditorMap(std::string_view text);

// The actors by class, in order of first appearance ("(no class)" for an actor without one).
std::vector<std::pair<std::string, int>> actorClassCounts(const ParsedMap& map);

// Classes whose actors are lights (Light, TriggerLight, PointLight, SpotLight, ...) or player
// starts (PlayerStart, TeamPlayerStart, ...), by the class's last dotted part.
bool isLightClass(std::string_view className);
bool isPlayerStartClass(std::string_view className);

// The last dotted part of a name: Office.wall1_Mat is wall1_Mat; quotes around a name
// (Material'Pkg.Name') are left out.
std::string_view lastDottedPart(std::string_view name);
// Whether a name ends with suffix, ignoring ASCII case.
bool endsWithIgnoringCase(std::string_view name, std::string_view suffix);
