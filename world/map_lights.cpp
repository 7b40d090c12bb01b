/*
 * Turns a map's actors into lights and ambient zone colours, with positions in world axes and
 * colour channels from 0 to 1. mapLightOf first decides whether an actor is a light at all, then
 * drops switched-off and directional ones, then takes radius and colour either from a point or
 * spot component or from the actor's own hue, saturation and brightness. The second route shares
 * colourOfHue with zoneAmbientOf, and both functions give nothing for a black colour. Two small
 * helpers describe where a start came from and turn map rotations into camera degrees.
 */
#include "world/map_lights.h"

#include <algorithm>
#include <cmath>

#include "base/ascii_case.h"
#include "world/brush_transform.h"

namespace {

bool isDirectionalClass(std::string_view className) {
    return equalsIgnoringAsciiCase(className, "SunLight") || endsWithIgnoringCase(className, "DirectionalLight") ||
           endsWithIgnoringCase(className, "SkyLight");
}

// The first match in list order wins. The pointer leads into the actor's own list, so it must not
// outlive it.
const MapLightComponent* pointComponentOf(const MapActor& actor) {
    for (const MapLightComponent& c : actor.lightComponents)
        if (endsWithIgnoringCase(c.className, "PointLightComponent") || endsWithIgnoringCase(c.className, "SpotLightComponent"))
            return &c;
    return nullptr;
}

Light lightAt(const MapActor& actor, double radius, const Vec3d& colour) {
    Light light;
    light.position = toWorldAxes(actor.location).toFloat();
    light.radius = float(radius);
    light.colour = Vec4(float(colour.x), float(colour.y), float(colour.z), 1);
    return light;
}

}  // namespace

// Saturation runs backwards: 0 is the full hue, 255 is white. The largest channel is always 1, so
// callers scale by brightness. Hue 85 at saturation 0 gives h = 2 and p = t = 0, pure green.
Vec3d colourOfHue(double hue, double saturation) {
    const double h = std::clamp(hue, 0.0, 255.0) / 255.0 * 6.0;  // sixths of the wheel
    const double s = 1.0 - std::clamp(saturation, 0.0, 255.0) / 255.0;
    // Hue 255 gives h = 6; held to sector 5 with f = 1 it makes q equal p, the same colour as hue
    // 0.
    const int sector = std::min(int(h), 5);
    const double f = h - sector;
    const double p = 1 - s, q = 1 - s * f, t = 1 - s * (1 - f);
    switch (sector) {
        case 0: return {1, t, p};
        case 1: return {q, 1, p};
        case 2: return {p, 1, t};
        case 3: return {p, q, 1};
        case 4: return {t, p, 1};
        default: return {1, p, q};
    }
}

std::optional<Light> mapLightOf(const MapActor& actor, MapDialect dialect, LightSkip* skip) {
    LightSkip ignored;
    LightSkip& why = skip ? *skip : ignored;
    why = LightSkip::None;
    const bool typed = actor.lightType.has_value();
    const bool typeNone = typed && equalsIgnoringAsciiCase(*actor.lightType, "LT_None");
    // An actor of another class still counts when it states a light type other than LT_None.
    // Returning here leaves the reason at None: not a light, rather than a skipped one.
    if (!isLightClass(actor.className) && !(typed && !typeNone)) return std::nullopt;
    if (typeNone) {
        why = LightSkip::TypeNone;
        return std::nullopt;
    }
    if (isDirectionalClass(actor.className)) {
        why = LightSkip::Directional;
        return std::nullopt;
    }

    double radius = 0;
    Vec3d colour;
    const MapLightComponent* component = pointComponentOf(actor);
    // A component takes this route in any dialect; a BeginLevel actor takes it even without one,
    // on the defaults below.
    if (component || dialect == MapDialect::BeginLevel) {
        if (!component && !actor.lightComponents.empty()) {
            why = LightSkip::Directional;  // only directional or sky components
            return std::nullopt;
        }
        if (component && component->enabled == false) {
            why = LightSkip::TypeNone;
            return std::nullopt;
        }
        radius = component && component->radius ? *component->radius : 1024.0;
        const double brightness =
            std::clamp(component && component->brightness ? *component->brightness : 1.0, 0.0, 1.0);
        const Vec3d rgb = component && component->colour ? *component->colour : Vec3d(255, 255, 255);
        colour = Vec3d(std::clamp(rgb.x, 0.0, 255.0), std::clamp(rgb.y, 0.0, 255.0), std::clamp(rgb.z, 0.0, 255.0)) *
                 (brightness / 255.0);
    } else {
        // An unset radius of 64 gives 25 * 65 = 1625 world units. Negative values count as 0, so
        // the result is still 25.
        radius = 25.0 * (std::max(actor.lightRadius.value_or(64.0), 0.0) + 1.0);
        const double brightness = std::clamp(actor.lightBrightness.value_or(64.0), 0.0, 255.0) / 255.0;
        colour = colourOfHue(actor.lightHue.value_or(0.0), actor.lightSaturation.value_or(255.0)) * brightness;
    }
    // Beyond any map's size a radius means nothing more, and must stay a float.
    radius = std::min(radius, 1048576.0);
    // The negated comparison also turns away a radius that is not a number.
    if (!(radius > 0) || !(std::max({colour.x, colour.y, colour.z}) > 0)) {
        why = LightSkip::Dark;
        return std::nullopt;
    }
    return lightAt(actor, radius, colour);
}

std::optional<MapZoneAmbient> zoneAmbientOf(const MapActor& actor) {
    // The class is not checked: stating an ambient brightness is what makes an actor count.
    if (!actor.ambientBrightness) return std::nullopt;
    const double brightness = std::clamp(*actor.ambientBrightness, 0.0, 255.0) / 255.0;
    const Vec3d colour =
        colourOfHue(actor.ambientHue.value_or(0.0), actor.ambientSaturation.value_or(255.0)) * brightness;
    if (!(std::max({colour.x, colour.y, colour.z}) > 0)) return std::nullopt;
    MapZoneAmbient zone;
    zone.className = actor.className;
    zone.position = toWorldAxes(actor.location).toFloat();
    zone.colour = colour.toFloat();
    zone.levelWide = equalsIgnoringAsciiCase(actor.className, "LevelInfo");
    return zone;
}

const char* describeMapStart(MapStartSource source) {
    switch (source) {
        case MapStartSource::PlayerStart: return "the map's first PlayerStart";
        case MapStartSource::FirstLight: return "the map's first light";
        case MapStartSource::BoundsCentre: break;
    }
    return "the centre of the map's bounding box";
}

void cameraAnglesOf(double pitch, double yaw, double roll, float& cameraPitch, float& cameraYaw, float& cameraRoll) {
    // A full turn is 65536 units, so a yaw of 16384 is 90 degrees and gives a camera yaw of 180.
    // Nothing is wrapped to one turn.
    constexpr double degrees = 360.0 / 65536.0;
    cameraPitch = float(0.0 - pitch * degrees);  // never a negative zero
    cameraYaw = float(90.0 + yaw * degrees);
    cameraRoll = float(roll * degrees);
}
