#pragma once
// The opaque pass of a GLSL path, drawn from the level's static vertex buffers
// (level_buffers.h) in few draws: per frame the visible polygons' index ranges, batch after
// batch (glsl_frame_plan.h), each batch with its program, textures and light uniforms. A
// batch reached by more lights than one draw adds takes further draws that add to the light
// sum in the colour buffer, then one that multiplies it by 2 x the colour map, as the
// combiner paths' passes do.

#include <GL/gl.h>

#include <array>
#include <span>
#include <vector>

#include "base/matrix.h"
#include "base/vector_math.h"
#include "render/glsl/glsl_frame_plan.h"
#include "render/glsl/glsl_programs.h"
#include "render/material_textures.h"

class BspTree;
class LevelBuffers;
class Renderer;
class ShadowCubes;
struct FrameCounters;
struct Light;
struct View;

// The textures a GLSL path samples: the lookups its formulas read (-1 for one it does not),
// and per material id its colour and normal maps.
struct GlslTextures {
    int lightVectorVolume = -1;
    int attenuationVolume = -1;
    int normalizationCubeMap = -1;
    MaterialTextures materials;
};

class GlslWorld {
public:
    // Everything is the caller's and must outlive this.
    GlslWorld(const LevelBuffers& buffers, const BspTree& tree, const GlslProgramTable& programs,
              const GlslFormulaChoice& choice, GlslTextures textures);

    // The programs of the frames from now on (another of the same formulas); and the lights'
    // shadow cubes their lookups read, brought up to date before each frame's draws (null
    // for none: programs that look shadows up need them).
    void setPrograms(const GlslProgramTable& programs);
    void setShadows(ShadowCubes* shadows);

    // Pass 0 of the lit world (the opaque polygons) as view sees it, adding what it sent to
    // counters. The depth test and function are the frame's.
    void drawOpaque(const View& view, std::span<const Light> lights, Renderer& renderer, FrameCounters& counters);

    // Draws each program once in each state a frame of this level can draw it in (the
    // textures of every material it may take, every blend), so that a driver that makes its
    // machine code at a state's first draw makes it now: one triangle each, placed outside
    // the view. With the depth test and function a frame has.
    void warmUp(Renderer& renderer);

    // The plan of the last frame drawn, for tests.
    const GlslFramePlan& lastPlan() const { return plan_; }

private:
    void drawBatch(const GlslBatch& batch, size_t indexOffset, size_t indexCount, std::span<const Light> lights,
                   const Vec3& eye, Renderer& renderer, FrameCounters& counters);
    // Binds program through the renderer (with the requests made before) and gives it the
    // frame's matrix when it does not hold it yet.
    void useProgram(Renderer& renderer, const GlslProgram& program);
    // Requests the units' textures (-1 none); units of a program that reads none keep theirs,
    // and so do the shadow units (requestShadowMaps).
    void requestUnits(Renderer& renderer, const std::array<int, 4>& units);
    // The shadow units' maps, for a draw of the chosen lights.
    void requestShadowMaps(std::span<const int> chosen);
    // The light uniforms of a lit program of slots lights: the chosen ones, padded when fewer.
    void setLights(const GlslProgram& program, int slots, std::span<const Light> lights, std::span<const int> chosen,
                   const Vec3& eye);
    void drawIndices(size_t offset, size_t count, FrameCounters* counters);
    void bindArrays();
    void unbindArrays();

    const LevelBuffers& buffers_;
    const GlslProgramTable* programs_;
    ShadowCubes* shadows_ = nullptr;
    GlslFormulaChoice choice_;
    GlslTextures textures_;
    // Per frame, kept for their storage.
    GlslFramePlanner planner_;
    GlslFramePlan plan_;
    std::vector<GLuint> frameIndices_;
    std::array<int, 4> units_{-1, -1, -1, -1};
    std::array<int, GlslLightsPerDraw> shadowUnits_{-1, -1, -1, -1};
    std::vector<int> shadowedLights_;  // per frame: the lights the lit batches draw
    // The view-projection matrix of the frame being drawn, and per renderer shader program
    // the one it was last given.
    Mat4 viewProjection_;
    std::vector<Mat4> programMatrices_;
    // Every (kind, formula, material) the level's polygons can make a batch of: what the
    // warm-up draws.
    struct BatchState {
        GlslBatchKind kind;
        GlslFormula formula;
        int material;
        friend bool operator==(const BatchState&, const BatchState&) = default;
    };
    std::vector<BatchState> batchStates_;
};
