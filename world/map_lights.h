#pragma once
// An editor's lights as steady lights of ours, and where its player starts.
//
// The earlier editors' lights: world radius 25 x (LightRadius + 1), brightness
// LightBrightness / 255 (at most 1), colour from LightHue round the colour wheel (0 red, 85
// green, 170 blue) and LightSaturation (0 the pure hue, 255 white), as the value of HSV with
// saturation 1 - LightSaturation / 255; left out, brightness 64, hue 0, saturation 255,
// radius 64. The later editor's point and spot lights keep theirs in a light component: radius
// Radius world units (1024 left out), colour LightColor / 255 (white left out) times Brightness
// (1 left out), which is capped at 1 since our lights cannot be brighter than white.

#include <optional>
#include <string>
#include <vector>

#include "world/editor_map_parser.h"
#include "world/light.h"

// Why an actor that looks like a light gives none.
enum class LightSkip {
    None,
    TypeNone,     // LightType=LT_None, or a component with bEnabled=False
    Dark,         // brightness or radius 0
    Directional,  // a sun, sky or directional light: no place to shine from
};

// The light an actor gives, if any; skip (when given) says why not. Positions are in the
// world's axes.
std::optional<Light> mapLightOf(const MapActor& actor, MapDialect dialect, LightSkip* skip = nullptr);

// An earlier editor's hue and saturation (0 to 255 each) as red, green and blue from 0 to 1.
Vec3d colourOfHue(double hue, double saturation);

// A zone's ambient light: every surface of the zone lit by colour with no direction and no
// falloff. The earlier editors' zones (ZoneInfo and its kinds) set it with AmbientBrightness,
// AmbientHue and AmbientSaturation, as a light's (brightness / 255, 0 when left out; hue 0 and
// saturation 255, white, when left out); the LevelInfo's is that of the space no ZoneInfo claims.
struct MapZoneAmbient {
    std::string className;
    Vec3 position;  // where the zone's actor stands, in the world's axes
    Vec3 colour;    // red, green, blue, 0 to 1
    bool levelWide = false;  // the LevelInfo's
};

// The ambient light an actor sets for its zone; none when it sets none, or a dark one.
std::optional<MapZoneAmbient> zoneAmbientOf(const MapActor& actor);

enum class MapStartSource { PlayerStart, FirstLight, BoundsCentre };

// Where the camera starts: position and angles in the camera's terms (degrees; yaw 0 looks
// along +z, pitch positive looks down).
struct MapStart {
    Vec3 position;
    float pitch = 0, yaw = 0, roll = 0;
    MapStartSource source = MapStartSource::BoundsCentre;
};

// "the map's first PlayerStart", "the map's first light", "the centre of the map's bounding box".
const char* describeMapStart(MapStartSource source);

// The camera pose of an editor's rotation (65536 units a turn): the editor's yaw turns from
// its X towards its Y, which our axes make +x towards -z, and its pitch looks up.
void cameraAnglesOf(double pitch, double yaw, double roll, float& cameraPitch, float& cameraYaw, float& cameraRoll);
