/*
 * Turns a level model into T3D map text, built up in one string brush by brush and polygon by
 * polygon. Points and directions alike go through the same axis change before they are formatted.
 * Vertices and texture origins are written relative to their brush's location, which goes out once
 * as a property ahead of the polygons.
 */
#include "content/level_writer.h"

#include <cmath>
#include <cstdio>

namespace {

// A pure rotation, so handedness survives: world (1, 2, 3) becomes (1, -3, 2), with height in the
// file's Z.
DVec3 toFileSpace(const DVec3& world) { return {world.x, -world.z, world.y}; }

// Six decimals with an explicit sign: the reader takes a sign token before every number.
// Values that print as zero are written +0, so no "-0" depends on rounding noise.
std::string signedNumber(double value) {
    if (std::fabs(value) < 5e-7) value = 0;
    char text[32];
    // Zero-padded to 13 characters, sign included: 5.5 gives +00005.500000.
    std::snprintf(text, sizeof text, "%+013.6f", value);
    return text;
}

std::string plainNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", value);
    return text;
}

void appendVector(std::string& out, const char* key, const DVec3& fileVector) {
    out += "             ";
    out += key;
    // Keys may have at most 9 characters, since the unsigned subtraction would wrap on a longer
    // one.
    out.append(9 - std::string_view(key).size(), ' ');
    out += signedNumber(fileVector.x) + "," + signedNumber(fileVector.y) + "," + signedNumber(fileVector.z) + "\n";
}

void appendPolygon(std::string& out, const LevelFace& face, const DVec3& location) {
    out += "          Begin Polygon Texture=";
    out += face.material.name;
    out += " Flags=" + std::to_string(face.flags) + "\n";
    appendVector(out, "Origin", toFileSpace(face.textureOrigin - location));
    appendVector(out, "Normal", toFileSpace(frontNormal(face.vertices)));
    appendVector(out, "TextureU", toFileSpace(face.textureU));
    appendVector(out, "TextureV", toFileSpace(face.textureV));
    // Walked backwards, so the file's loops run clockwise seen from the front, while the Normal
    // above still points to the front.
    for (size_t i = face.vertices.size(); i-- > 0;) appendVector(out, "Vertex", toFileSpace(face.vertices[i] - location));
    out += "          End Polygon\n";
}

std::string locationProperty(const DVec3& location) {
    const DVec3 file = toFileSpace(location);
    std::string parts;
    const struct {
        const char* name;
        double value;
    } components[] = {{"X", file.x}, {"Y", file.y}, {"Z", file.z}};
    for (const auto& component : components) {
        // Zero components are left out: world (0, 0, 1536) gives Location=(Y=-1536.000000), and a
        // brush at the origin gets no line.
        if (component.value == 0) continue;
        if (!parts.empty()) parts += ",";
        parts += std::string(component.name) + "=" + plainNumber(component.value);
    }
    return parts.empty() ? "" : "    Location=(" + parts + ")\n";
}

}  // namespace

std::string writeLevelText(const LevelModel& level) {
    std::string out = "Begin Map\n";
    for (size_t b = 0; b < level.brushes.size(); ++b) {
        const LevelBrush& brush = level.brushes[b];
        const std::string index = std::to_string(b);
        out += "Begin Actor Class=Brush Name=Brush" + index + "\n";
        out += "    Tag=" + brush.name + "\n";
        if (!brush.group.empty()) out += "    Group=\"" + brush.group + "\"\n";
        out += locationProperty(brush.location);
        out += "    Begin Brush Name=Model" + index + "\n";
        out += "       Begin PolyList\n";
        for (const LevelFace& face : brush.faces) appendPolygon(out, face, brush.location);
        out += "       End PolyList\n";
        out += "    End Brush\n";
        out += "End Actor\n";
    }
    out += "End Map\n";
    return out;
}
