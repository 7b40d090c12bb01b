#pragma once
// The GLSL paths' lit world: the level's polygons in static vertex buffers, built once at
// load, and per frame the opaque pass drawn from them in few draws: the visible polygons'
// index ranges, batch after batch (glsl_frame_plan.h), each batch with its program, textures
// and light uniforms. A batch reached by more lights than one draw adds takes further draws
// that add to the light sum in the colour buffer, then one that multiplies it by 2 x the
// colour map, as the combiner paths' passes do. The translucent pass stays with the
// combiner paths' per-polygon passes (lit_polygon.h).

#include <GL/gl.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/matrix.h"
#include "base/vector_math.h"
#include "render/glsl_frame_plan.h"
#include "render/glsl_programs.h"

class BspTree;
class Renderer;
struct FrameCounters;
struct Light;
struct View;

class GlslWorld {
public:
    // Buffers of every polygon of tree, as a fan of triangles each. Null when GL refused
    // them, with failure saying why. Needs the GL 2.0 table and a current context.
    static std::unique_ptr<GlslWorld> build(const BspTree& tree, std::string& failure);
    ~GlslWorld();  // deletes the buffers: the context must still be current
    GlslWorld(const GlslWorld&) = delete;
    GlslWorld& operator=(const GlslWorld&) = delete;

    // The texture the full path samples in place of a registry texture (a copy in a format
    // that samples faster); a texture without one is sampled as it is.
    void setFullPathTexture(int texture, int copy);
    int fullPathTexture(int texture) const;

    // Draws pass 0 of the lit world (the opaque polygons) with the tree as built, adding
    // what it sent to counters. The depth test and function are the frame's.
    void drawOpaque(const BspTree& tree, const View& view, std::span<const Light> lights, Renderer& renderer,
                    const GlslPrograms& programs, const GlslFormulaChoice& choice, FrameCounters& counters);

    // The plan of the last frame drawn, for tests.
    const GlslFramePlan& lastPlan() const { return plan_; }

private:
    GlslWorld() = default;
    void drawBatch(const GlslBatch& batch, size_t indexOffset, size_t indexCount, std::span<const Light> lights,
                   const View& view, Renderer& renderer, const GlslPrograms& programs, bool full,
                   FrameCounters& counters);
    // Binds program through the renderer (with the requests made before) and gives it the
    // frame's matrix when it does not hold it yet.
    void useProgram(Renderer& renderer, int program, const View& view);
    // Requests the units' textures (-1 none); units of a program that reads none keep theirs.
    void requestUnits(Renderer& renderer, const std::array<int, 4>& units);
    // The uniforms of a lit program of slots lights: the chosen ones, padded when fewer.
    void setLights(Renderer& renderer, int program, int slots, std::span<const Light> lights,
                   std::span<const int> chosen, const Vec3& eye, bool full);
    void drawIndices(size_t offset, size_t count, FrameCounters& counters);

    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    // Per polygon of the tree, its triangles' range in polygonIndices_.
    std::vector<uint32_t> firstIndex_, indexCount_;
    std::vector<GLuint> polygonIndices_;
    std::vector<int> fullPathTextures_;
    // Per frame, kept for their storage.
    GlslFramePlanner planner_;
    GlslFramePlan plan_;
    std::vector<GLuint> frameIndices_;
    std::array<int, 4> units_{-1, -1, -1, -1};
    // Per renderer shader program, the view-projection matrix it was last given.
    std::vector<Mat4> programMatrices_;
};
