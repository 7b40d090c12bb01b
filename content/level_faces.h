#pragma once
// Small face builders that the hall, wing and fixture code share. Every builder keeps two
// rules: corners are snapped to the design grid by the caller, and texture frames give one
// texel per unit with patterns running on across neighbouring faces.

#include <functional>
#include <vector>

#include "content/level_model.h"

struct FaceStyle {
    SurfaceMaterial material;
    int flags = 0;
    FaceRole role = FaceRole::Shell;
};

struct TextureFrame {
    DVec3 origin, u, v;
};

// One frame per height for floors (seen from above) and ceilings (seen from below), so a
// pattern runs on across every cell of a surface.
TextureFrame floorFrame(double y);
TextureFrame ceilingFrame(double y);
// A vertical face's frame: s is `s` texels at `start` and grows along `along`; t grows
// downwards and is a whole number of texture heights at `baseY`, so patterns sit on the floor.
TextureFrame wallFrame(const DVec3& start, const DVec3& along, double s, const SurfaceMaterial& material,
                       double baseY);

// A face from a corner loop written in either turning order: the loop is turned so that
// the face's front looks along `front`.
LevelFace makeFace(PolygonLoop loop, const DVec3& front, const FaceStyle& style, const TextureFrame& frame);

// A run of vertical faces along a polyline of floor-plan points (their y is ignored). The
// faces look to the side cross(up, direction of travel), so a room is walked with its
// walls' fronts on the left of the direction (seen from above with +x right and +z up).
struct WallRun {
    std::vector<DVec3> points;
    bool closed = false;          // the last point joins the first
    std::vector<double> rows;     // cell boundaries, bottom to top
    double startS = 0;            // texel s at the first point
    double baseY = 0;             // where the texture sits
    // When set, segment k starts at startS + k * nominalSegment instead of at the summed
    // lengths: a closed ring of nominal segments then meets itself exactly, and the corners'
    // grid snapping only shows as tiny, unsummed offsets at each joint.
    double nominalSegment = 0;
};
// Appends one face per segment and row, leaving out the cells `isOpening(segment, row)`
// names. Returns the texel s reached at the end of the run.
double addWallRun(std::vector<LevelFace>& faces, const WallRun& run, const FaceStyle& style,
                  const std::function<bool(size_t segment, size_t row)>& isOpening = {});

// Cells of a horizontal grid face up (floor) or down (ceiling). Corners are indexed
// [row][column]; every quad of neighbouring corners becomes one face.
void addHorizontalGrid(std::vector<LevelFace>& faces, const std::vector<std::vector<DVec3>>& corners, bool facesUp,
                       const FaceStyle& style);

// An axis-aligned box with its faces outwards; top and bottom are left out where the box
// meets a ceiling or rests on something.
void addBox(std::vector<LevelFace>& faces, const DVec3& low, const DVec3& high, const FaceStyle& style,
            bool withTop, bool withBottom, double baseY);

// A vertical solid with a regular cross-section following a profile from bottom to top:
// consecutive steps of equal apothem make the sides, steps of equal height a ledge between
// two apothems (facing up where the profile steps in). Open at both ends.
struct ProfileStep {
    double apothem;
    double y;
};
void addLathe(std::vector<LevelFace>& faces, const DVec3& centre, int sides, double firstCornerAngle,
              const std::vector<ProfileStep>& profile, const FaceStyle& style, double baseY);
