#pragma once
// The shadow cubes of a level's lights for the path that draws shadows: a cube map per light
// (gfx/shadow_cube_map.h), drawn by the caster pass (shadow_caster_pass.h) from the level's
// static vertex buffer (level_buffers.h), its casters culled to the light's cube on the CPU
// (world/light_cube_cull.h) at the radius the map is for.
//
// Every light's map is drawn when the lights are given (at load), at the largest radius its
// motion gives it (light_motion.h), so that a light that pulses or flickers keeps it. Before a
// frame, the map of a light the frame draws is drawn again only when the light stands
// elsewhere than its map was drawn from, or reaches past its map's radius: in the demo that
// is the one light whose position changes, whatever the light data says of the others.
//
// The maps are the renderer's textures, bound through its cache; the caster program is bound
// through it too. Needs the GL 2.0 and framebuffer tables and a current context.

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/vector_math.h"
#include "gfx/shadow_cube_map.h"
#include "render/shadow_caster_pass.h"
#include "render/shadow_shaders.h"
#include "world/light_cube_cull.h"

class BspTree;
class LevelBuffers;
class Renderer;
struct Light;
struct LightMotion;

// The maps' texels a side: 1.4 units at the demo's common radii of 250 to 300, 5.5 at the
// wandering light's 700; the whole load's 37 maps come to 28 MB in 16 bits.
inline constexpr int ShadowFaceSize = 256;

// What the maps hold: a cube map per light, of one size and form.
struct ShadowFigures {
    int maps = 0;  // the lights'
    int faceSize = 0;
    ShadowCubeStorage storage = ShadowCubeStorage::DistanceR16;
    uint64_t bytes = 0;  // theirs, the empty map's and the framebuffer's they are drawn through
};

class ShadowCubes {
public:
    // The caster program of the language and form, the framebuffer and a map with nothing in
    // it (the one a light without a map of its own is drawn with). Null, with failure, when GL
    // refuses any of them.
    static std::unique_ptr<ShadowCubes> make(Renderer& renderer, const LevelBuffers& buffers, const BspTree& tree,
                                             ShaderLanguage language, ShadowCubeStorage storage, int faceSize,
                                             std::string& failure);
    ~ShadowCubes();  // deletes its element buffer; the maps and the program are the renderer's
    ShadowCubes(const ShadowCubes&) = delete;
    ShadowCubes& operator=(const ShadowCubes&) = delete;

    // A map for each light (reusing those made before), each drawn now from where the light
    // stands at its motion's largest radius (its own radius for a light past the motions).
    // A light that reaches nothing has no map. False, with failure, when GL refused a map or
    // a face: then no light keeps one.
    bool setLights(Renderer& renderer, std::span<const Light> lights, std::span<const LightMotion> motions,
                   std::string& failure);
    // Before a frame's opaque pass, with its lights and the indices of those it draws: the
    // maps of those that stand elsewhere than their map was drawn from, or reach past its
    // radius, drawn again (a light with none gets one). The viewport, the depth test and the
    // vertex arrays are left as they were. Returns the maps drawn.
    int update(Renderer& renderer, std::span<const Light> lights, std::span<const int> drawn);

    // The renderer's texture of a light's map and the radius it was drawn at; for a light
    // without one, the map with nothing in it (radius 1).
    int textureOf(int light) const;
    float radiusOf(int light) const;
    int faceSize() const { return faceSize_; }
    ShadowFigures figures() const;

private:
    struct Slot {
        int texture = -1;  // the renderer's; -1: none made
        Vec3 position;     // where the map was drawn from
        float radius = 0;  // the radius it was drawn at; 0: not drawn
        float largest = 0; // the light's largest radius, as its motion gave it
    };
    ShadowCubes(const LevelBuffers& buffers, const BspTree& tree, ShadowCubeStorage storage, int faceSize);
    // Draws slot's map of the light at position, radius; the arrays set up by bindArrays.
    bool draw(Renderer& renderer, Slot& slot, const Vec3& position, float radius, std::string* failure);
    // A map of this form for slot; false, with failure, when GL refused it.
    bool giveMap(Renderer& renderer, Slot& slot, std::string& failure);
    void bindArrays();
    void unbindArrays();

    const LevelBuffers& buffers_;
    ShadowCubeStorage storage_;
    int faceSize_;
    std::vector<ShadowTriangle> triangles_;
    std::vector<GLuint> triangleVertices_;  // three a triangle, in triangles_' order
    std::unique_ptr<ShadowCasterPass> pass_;
    std::unique_ptr<ShadowCubeTarget> target_;
    GLuint elementBuffer_ = 0;
    int emptyMap_ = -1;
    std::vector<Slot> slots_;  // by light index
    // Kept for their storage.
    LightCubeTriangles culled_;
    std::vector<GLuint> elements_;
};
