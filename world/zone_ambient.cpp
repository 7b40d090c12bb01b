/*
 * Gives each polygon one ambient colour: every polygon starts with the level-wide colour, and the
 * nearest placed zone in sight of it then replaces that. A separate function puts the zone list
 * into words.
 */
#include "world/zone_ambient.h"

#include <cstdio>
#include <new>

namespace {

std::vector<Vec3> ambientsOf(const BspTree& tree, const std::vector<MapZoneAmbient>& zones) {
    Vec3 levelWide;
    std::vector<const MapZoneAmbient*> placed;
    for (const MapZoneAmbient& zone : zones) {
        if (zone.levelWide) {
            // A level-wide zone of (0, 0, 0) doesn't count as set, so a later one can still supply
            // the colour.
            if (levelWide == Vec3()) levelWide = zone.colour;  // the first LevelInfo's
        } else if (placed.size() < MaxAmbientZones) {
            placed.push_back(&zone);
        }
    }
    std::vector<Vec3> ambients(tree.polygons().size(), levelWide);
    for (size_t i = 0; i < ambients.size(); ++i) {
        const Polygon& p = tree.polygons()[i];
        Vec3 middle;
        for (const Vec3& v : p.vertices) middle = middle + v;
        // The vertex average is moved off the surface along its normal, so that the sight line
        // doesn't start in the polygon's own plane.
        middle = middle * (1.0f / float(p.vertexCount())) + p.plane.normal;
        float nearest = -1;
        for (const MapZoneAmbient* zone : placed) {
            const float d = distance(middle, zone->position);
            // Distance is tested first, so sight is traced only for zones that could win. With
            // zones at 100 (seen), 80 (blocked) and 90 (seen), the one at 90 wins; on a tie the
            // earlier zone stays.
            if ((nearest < 0 || d < nearest) && !tree.sightBlocked(middle, zone->position)) {
                nearest = d;
                ambients[i] = zone->colour;
            }
        }
    }
    return ambients;
}

}  // namespace

std::vector<Vec3> polygonAmbients(const BspTree& tree, const std::vector<MapZoneAmbient>& zones) {
    if (zones.empty()) return {};
    try {
        return ambientsOf(tree, zones);
    } catch (const std::bad_alloc&) {
        // Callers get the same empty list as for no zones, so they must check the size before
        // indexing by polygon.
        return {};
    }
}

std::string describeZoneAmbients(const std::vector<MapZoneAmbient>& zones) {
    std::string text =
        zones.size() == 1 ? "the map's zone sets an ambient light: " : "the map's zones set an ambient light: ";
    char colour[64];
    for (size_t i = 0; i < zones.size(); ++i) {
        // The leading space parts the class name from the numbers; text beyond 63 characters is
        // cut off.
        std::snprintf(colour, sizeof colour, " %.2f %.2f %.2f", double(zones[i].colour.x), double(zones[i].colour.y),
                      double(zones[i].colour.z));
        text += (i ? ", " : "") + zones[i].className + colour;
    }
    return text;
}
