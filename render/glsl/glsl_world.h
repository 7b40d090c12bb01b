#pragma once
// The lit world of a GLSL path, drawn from the level's static vertex buffers
// (level_buffers.h). The opaque pass in few draws: per frame the visible polygons' index
// ranges, batch after batch (glsl_frame_plan.h), each batch with its program, textures and
// light uniforms; a batch reached by more lights than one draw adds takes further draws that
// add to the light sum in the colour buffer, then one that multiplies it by 2 x the colour
// map, as the combiner paths' passes do. The translucent pass polygon by polygon, far to
// near, each light a draw laid over what lies behind as the combiner paths' passes lay it.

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
struct Polygon;
struct View;

// The textures a GLSL path samples: the lookups its formulas read (-1 for one it does not),
// and per material id its colour and normal maps: those its opaque polygons take (perhaps
// copies of the level's, made for the path), and the level's own, which its translucent
// polygons take as the combiner paths do.
struct GlslTextures {
    int lightVectorVolume = -1;
    int attenuationVolume = -1;
    int normalizationCubeMap = -1;
    MaterialTextures materials;
    MaterialTextures translucentMaterials;
};

class GlslWorld {
public:
    // Everything is the caller's and must outlive this. translucentChoice: the formulas of the
    // translucent polygons (the faithful ones, whose programs the table holds).
    GlslWorld(const LevelBuffers& buffers, const BspTree& tree, const GlslProgramTable& programs,
              const GlslFormulaChoice& choice, const GlslFormulaChoice& translucentChoice, GlslTextures textures);

    // The programs of the frames from now on (another of the same formulas); and the lights'
    // shadow cubes their lookups read, brought up to date before each frame's draws (null
    // for none: programs that look shadows up need them).
    void setPrograms(const GlslProgramTable& programs);
    void setShadows(ShadowCubes* shadows);

    // Pass 0 of the lit world (the opaque polygons) as view sees it, adding what it sent to
    // counters. The depth test and function are the frame's.
    void drawOpaque(const View& view, std::span<const Light> lights, Renderer& renderer, FrameCounters& counters);
    // Pass 1 (the translucent polygons, far to near), likewise.
    void drawTranslucent(const View& view, std::span<const Light> lights, Renderer& renderer,
                         FrameCounters& counters);

    // The faithful formulas of the level's lit translucent polygons under choice, each once:
    // the translucent light programs a world of this tree needs.
    static std::vector<GlslFormula> translucentFormulas(const BspTree& tree, const GlslFormulaChoice& choice);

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
    // One translucent polygon's passes over its index range, lit by the lights chosen (in
    // list order).
    void drawTranslucentPolygon(const Polygon& polygon, size_t indexOffset, size_t indexCount,
                                std::span<const Light> lights, std::span<const int> chosen, const Vec3& eye,
                                Renderer& renderer, FrameCounters& counters);
    // The units of a lit formula: its lookup volume, the normal map, its cube map, the colour map.
    std::array<int, 4> litUnits(GlslFormula formula, const SurfaceTextures& surface) const;
    // Binds program through the renderer (with the requests made before) and gives it the
    // frame's matrix and the output asked for (the light sum alone, or times the colour map)
    // when it does not hold them yet.
    void useProgram(Renderer& renderer, const GlslProgram& program, bool lightSumOnly = false);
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
    const BspTree& tree_;
    const GlslProgramTable* programs_;
    ShadowCubes* shadows_ = nullptr;
    GlslFormulaChoice choice_;
    GlslFormulaChoice translucentChoice_;
    GlslTextures textures_;
    // Per frame, kept for their storage.
    GlslFramePlanner planner_;
    GlslFramePlan plan_;
    std::vector<GLuint> frameIndices_;
    std::vector<uint32_t> translucent_;  // the frame's translucent polygons, far to near
    std::vector<int> lit_;
    std::array<int, 4> units_{-1, -1, -1, -1};
    std::array<int, GlslLightsPerDraw> shadowUnits_{-1, -1, -1, -1};
    std::vector<int> shadowedLights_;  // per frame: the lights the lit batches draw
    // The view-projection matrix of the frame being drawn, and per renderer shader program
    // the one it was last given.
    Mat4 viewProjection_;
    std::vector<Mat4> programMatrices_;
    std::vector<int> programSumOnly_;  // per renderer shader program: 1, 0, or -1 not yet given
    // Every (kind, formula, material) the level's polygons can make a batch of: what the
    // warm-up draws.
    struct BatchState {
        GlslBatchKind kind;
        GlslFormula formula;
        int material;
        friend bool operator==(const BatchState&, const BatchState&) = default;
    };
    std::vector<BatchState> batchStates_;
    // A lit translucent polygon of each (formula, material) the level has, and an unlit one
    // (-1 when there is none): what the warm-up draws of the translucent pass.
    std::vector<uint32_t> translucentStates_;
};
