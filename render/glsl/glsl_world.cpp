/*
 * Draws a level's lit surfaces from static vertex buffers, opaque polygons in batches and
 * translucent ones singly, far to near. Each pass gathers the visible polygons' indices into one
 * stream, uploads it between bindArrays and unbindArrays, then walks it with a running offset. A
 * draw keeps a fixed order: textures and blend are requested, useProgram applies them and binds
 * the program, then uniforms are set and drawIndices issues the call. The matrix and output switch
 * each program last received are remembered across frames to skip repeated uploads. The warm-up
 * sends sample states through the same draw routines.
 */
#include "render/glsl/glsl_world.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstddef>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/frame_counters.h"
#include "render/level_buffers.h"
#include "render/shadow_cubes.h"
#include "render/view.h"
#include "render/visibility.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

constexpr GLsizei Stride = GLsizei(sizeof(LevelVertex));
// A unit of requestUnits that keeps its texture: the program reads nothing there.
constexpr int KeepUnit = -2;

// With a buffer bound, GL takes its pointer arguments as byte offsets into that buffer.
const void* offsetPointer(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void copy3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

// One table drives both the enabling and the disabling of the arrays, so an attribute added here
// is also switched off again.
const struct {
    GLuint location;
    GLint size;
    size_t offset;
} attributes[] = {
    {PositionAttribute, 3, offsetof(LevelVertex, position)},
    {ColourCoordinatesAttribute, 2, offsetof(LevelVertex, colourCoordinates)},
    {FrameUAttribute, 3, offsetof(LevelVertex, frameU)},
    {FrameVAttribute, 3, offsetof(LevelVertex, frameV)},
    {FrameNormalAttribute, 3, offsetof(LevelVertex, frameNormal)},
};

void setFloat(GLint location, float value) { gl2.glUniform1fv(location, 1, &value); }

// NaN compares unequal to everything, so a program's entry filled with it cannot match a frame's
// matrix, and useProgram uploads on the first use.
Mat4 unknownMatrix() {
    Mat4 unknown;
    unknown.m.fill(NAN);
    return unknown;
}

}  // namespace

std::vector<GlslFormula> GlslWorld::translucentFormulas(const BspTree& tree, const GlslFormulaChoice& choice) {
    std::vector<GlslFormula> formulas;
    for (const Polygon& p : tree.polygons()) {
        // Unlit panes are drawn with the plain colour program and invisible ones not at all, so
        // neither calls for a light program.
        if (!(p.flags & PolyTranslucent) || (p.flags & (PolyUnlit | PolyInvisible))) continue;
        const GlslFormula formula = choice.of(p);
        if (std::find(formulas.begin(), formulas.end(), formula) == formulas.end()) formulas.push_back(formula);
    }
    return formulas;
}

GlslWorld::GlslWorld(const LevelBuffers& buffers, const BspTree& tree, const GlslProgramTable& programs,
                     const GlslFormulaChoice& choice, const GlslFormulaChoice& translucentChoice, GlslTextures textures)
    : buffers_(buffers),
      tree_(tree),
      programs_(&programs),
      choice_(choice),
      translucentChoice_(translucentChoice),
      textures_(std::move(textures)),
      planner_(tree) {
    // Keeps each state once, in order of first appearance. The search is linear, but it runs only
    // at construction.
    const auto note = [this](const BatchState& state) {
        if (std::find(batchStates_.begin(), batchStates_.end(), state) == batchStates_.end())
            batchStates_.push_back(state);
    };
    // The states are needed only to spot duplicates. What is kept is a polygon's index, because
    // drawTranslucentPolygon takes a polygon and derives formula and material from it.
    std::vector<BatchState> translucentSeen;
    for (uint32_t i = 0; i < uint32_t(tree.polygons().size()); ++i) {
        const Polygon& p = tree.polygons()[i];
        if (p.flags & PolyInvisible) continue;
        if (p.flags & PolyTranslucent) {
            const BatchState state{(p.flags & PolyUnlit) ? GlslBatchKind::Unlit : GlslBatchKind::Lit,
                                   translucentChoice.of(p), p.material};
            if (std::find(translucentSeen.begin(), translucentSeen.end(), state) != translucentSeen.end()) continue;
            translucentSeen.push_back(state);
            translucentStates_.push_back(i);
            continue;
        }
        if (p.flags & PolyUnlit) {
            note({GlslBatchKind::Unlit, GlslFormula::Dot3, p.material});
        } else {
            // Which lights reach a polygon changes by frame, so a lit one may fall into a lit
            // batch or a black one. The black state has a fixed formula and material, so all
            // polygons share a single entry.
            note({GlslBatchKind::Lit, choice.of(p), p.material});
            note({GlslBatchKind::Black, GlslFormula::Dot3, -1});
        }
    }
}

void GlslWorld::setPrograms(const GlslProgramTable& programs) {
    programs_ = &programs;
    // Forgets the maps noted for the former programs, so they are not requested again. The next
    // shadowed draw fills the units anew.
    shadowUnits_.fill(-1);
}

void GlslWorld::setShadows(ShadowCubes* shadows) {
    shadows_ = shadows;
    shadowUnits_.fill(-1);
}

void GlslWorld::bindArrays() {
    // glVertexAttribPointer records the buffer bound at the time of the call, so the vertex buffer
    // has to be bound before the loop. The index buffer stays bound afterwards: the callers'
    // glBufferData fills it and the draws read from it.
    gl2.glBindBuffer(GL_ARRAY_BUFFER, buffers_.vertexBuffer());
    for (const auto& a : attributes) {
        gl2.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, Stride, offsetPointer(a.offset));
        gl2.glEnableVertexAttribArray(a.location);
    }
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_.indexBuffer());
}

void GlslWorld::unbindArrays() {
    for (const auto& a : attributes) gl2.glDisableVertexAttribArray(a.location);
    // Zero bindings matter to later code that passes client memory: with a buffer still bound, its
    // pointers would be read as offsets.
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlslWorld::drawOpaque(const View& view, std::span<const Light> lights, Renderer& renderer,
                           FrameCounters& counters) {
    // The plan's polygons are listed batch after batch, each batch naming its range by first and
    // count. The statistics are added before the early return, so a frame that sees nothing still
    // counts its visited nodes.
    planner_.plan(view.eye, view.frustum, lights, choice_, plan_);
    counters.nodesVisited += plan_.nodesVisited;
    counters.polygonsDrawn += uint32_t(plan_.polygons.size());
    counters.lightPasses += plan_.lightInteractions;
    if (plan_.polygons.empty()) return;
    // The maps of lights that moved since theirs was drawn, before the frame's draws read them.
    if (shadows_ && programs_->looksUpShadows()) {
        shadowedLights_.clear();
        for (const GlslBatch& batch : plan_.batches) shadowedLights_.insert(shadowedLights_.end(), batch.lights.begin(), batch.lights.end());
        // A light may reach several batches. Sorting brings its copies together for unique to
        // drop: batches lit by {2, 5} and {0, 2} give {0, 2, 5}.
        std::sort(shadowedLights_.begin(), shadowedLights_.end());
        shadowedLights_.erase(std::unique(shadowedLights_.begin(), shadowedLights_.end()), shadowedLights_.end());
        counters.shadowMapsDrawn += uint32_t(shadows_->update(renderer, lights, shadowedLights_));
    }

    // The frame's indices: each batch's polygons' triangles, one range per batch.
    frameIndices_.clear();
    for (const uint32_t polygon : plan_.polygons) {
        const std::span<const GLuint> triangles = buffers_.trianglesOf(polygon);
        frameIndices_.insert(frameIndices_.end(), triangles.begin(), triangles.end());
    }
    bindArrays();
    // Replaces the buffer's whole contents each frame, so no index of the former frame remains in
    // reach of a draw.
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frameIndices_.size() * sizeof(GLuint)),
                     frameIndices_.data(), GL_STREAM_DRAW);

    // Every draw writes the depth: the further draws of a batch meet it again with the frame's
    // depth function (less or equal) and invariant positions.
    renderer.applyDepthMask(true);
    viewProjection_ = view.viewProjection;
    // Counted in indices, not bytes. It relies on the batches following each other in the plan's
    // polygon order without gaps: if the first batch has triangles of 6 and 3 indices, it draws 9
    // from offset 0 and the second batch starts at 9.
    size_t offset = 0;
    for (const GlslBatch& batch : plan_.batches) {
        size_t count = 0;
        for (uint32_t i = batch.first; i < batch.first + batch.count; ++i)
            count += buffers_.trianglesOf(plan_.polygons[i]).size();
        drawBatch(batch, offset, count, lights, view.eye, renderer, counters);
        offset += count;
    }
    unbindArrays();
}

// Remembers the last request for each unit, so a kept unit asks for the texture it already had.
// After {3, 4, 5, 6}, a request of {KeepUnit, KeepUnit, KeepUnit, 7} sends 3, 4, 5, 7. The shadow
// units go out as requestShadowMaps last left them, so that call must come first.
void GlslWorld::requestUnits(Renderer& renderer, const std::array<int, 4>& units) {
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] != KeepUnit) units_[i] = units[i];
    renderer.requestTextures(units_[0], units_[1], units_[2], units_[3]);
    for (size_t i = 0; i < shadowUnits_.size(); ++i) renderer.requestTexture(FirstShadowMapUnit + int(i), shadowUnits_[i]);
}

// Only notes the maps; requestUnits passes them on. chosen must not be empty, since its last entry
// does the padding: lights {2, 5} give the units the maps of 2, 5, 5, 5.
void GlslWorld::requestShadowMaps(std::span<const int> chosen) {
    // Every shadow unit holds a map, the last light's past the slots the draw fills: a driver
    // that makes machine code for the textures bound (the warm-up's) then finds them alike.
    for (size_t i = 0; i < shadowUnits_.size(); ++i)
        shadowUnits_[i] = shadows_->textureOf(chosen[std::min(i, chosen.size() - 1)]);
}

void GlslWorld::drawIndices(size_t offset, size_t count, FrameCounters* counters) {
    // The offset becomes bytes here: index 9 lies at byte 36 with four-byte indices.
    gl.glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offsetPointer(offset * sizeof(GLuint)));
    if (counters) ++counters->drawCalls;
}

void GlslWorld::useProgram(Renderer& renderer, const GlslProgram& program, bool lightSumOnly) {
    renderer.requestShaderProgram(program.index);
    // Must precede the uniform calls below, which act on whichever program is current.
    renderer.apply();
    // The tables grow on demand, by the renderer's program index. New entries hold values that
    // match no real one, so both uniforms are sent the first time.
    if (size_t(program.index) >= programMatrices_.size()) {
        programMatrices_.resize(size_t(program.index) + 1, unknownMatrix());
        programSumOnly_.resize(size_t(program.index) + 1, -1);
    }
    // A location below zero means the program has no such switch. This comes before the matrix
    // check because that one returns early, and the switch can change between two draws of the
    // same frame.
    if (program.uniforms.lightSumOnly >= 0 && programSumOnly_[size_t(program.index)] != int(lightSumOnly)) {
        programSumOnly_[size_t(program.index)] = int(lightSumOnly);
        gl2.glUniform1i(program.uniforms.lightSumOnly, lightSumOnly ? 1 : 0);
    }
    Mat4& given = programMatrices_[size_t(program.index)];
    if (given == viewProjection_) return;
    given = viewProjection_;
    gl2.glUniformMatrix4fv(program.uniforms.viewProjection, 1, GL_FALSE, viewProjection_.data());
}

// chosen holds indices into lights. It must have at least one entry, to pad from, and slots may
// not exceed GlslLightsPerDraw, the size of the local arrays.
void GlslWorld::setLights(const GlslProgram& program, int slots, std::span<const Light> lights,
                          std::span<const int> chosen, const Vec3& eye) {
    const bool full = program.variant.formula == GlslFormula::Full;
    float position[3 * GlslLightsPerDraw], scale[GlslLightsPerDraw], colour[3 * GlslLightsPerDraw];
    for (size_t i = 0; i < size_t(slots); ++i) {
        // Slots beyond the lights chosen take black copies of the last: they add exactly nothing.
        const bool real = i < chosen.size();
        const Light& light = lights[size_t(chosen[real ? i : chosen.size() - 1])];
        copy3(position + 3 * i, light.position);
        // A radius of 8 gives 0.125 for the full formula and 0.0625 for the others. A radius of
        // zero would divide by zero, so lights need a positive one.
        scale[i] = float((full ? 1.0 : 0.5) / double(light.radius));
        // Clamped as the combiner paths' vertex colour is.
        for (size_t c = 0; c < 3; ++c) colour[3 * i + c] = real ? std::clamp(light.colour.data()[c], 0.0f, 1.0f) : 0;
    }
    const GlslUniforms& u = program.uniforms;
    gl2.glUniform3fv(u.lightPosition, slots, position);
    gl2.glUniform1fv(u.lightScale, slots, scale);
    gl2.glUniform3fv(u.lightColour, slots, colour);
    if (u.eye >= 0) gl2.glUniform3f(u.eye, eye.x, eye.y, eye.z);
    // Programs without shadow lookups stop here. The radii below are padded by the same rule as
    // requestShadowMaps, so slot i's radius belongs to the map in shadow unit i.
    if (u.shadowMapRadius < 0 || !shadows_) return;
    float radius[GlslLightsPerDraw];
    for (size_t i = 0; i < size_t(slots); ++i)
        radius[i] = shadows_->radiusOf(chosen[std::min(i, chosen.size() - 1)]);
    gl2.glUniform1fv(u.shadowMapRadius, slots, radius);
    setFloat(u.shadowFaceSize, float(shadows_->faceSize()));
}

void GlslWorld::drawBatch(const GlslBatch& batch, size_t offset, size_t count, std::span<const Light> lights,
                          const Vec3& eye, Renderer& renderer, FrameCounters& counters) {
    // Looked up before the switch for every kind, though black batches, which carry material -1 in
    // the warm-up, do not use the result.
    const SurfaceTextures surface = textures_.materials.of(batch.material);
    switch (batch.kind) {
    case GlslBatchKind::Black:
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, KeepUnit});
        useProgram(renderer, programs_->black());
        drawIndices(offset, count, &counters);
        counters.blackFills += batch.count;
        return;
    case GlslBatchKind::Unlit:
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, surface.colourMap});
        useProgram(renderer, programs_->colour());
        drawIndices(offset, count, &counters);
        return;
    case GlslBatchKind::Lit: break;
    }
    const GlslFormula formula = batch.formula;
    const std::array<int, 4> units = litUnits(formula, surface);
    const std::span<const int> all(batch.lights);
    // Gates the maps and the twoSided uniform together, so a draw never gets one without the
    // other.
    const bool shadowed = shadows_ && formula == GlslFormula::Full && programs_->looksUpShadows();
    if (all.size() <= size_t(GlslLightsPerDraw)) {
        // There is a program for each light count up to the limit, so no slot is padded here, and
        // its output includes the colour map: one draw finishes the batch.
        const GlslProgram& program = programs_->lit(formula, int(all.size()));
        if (shadowed) requestShadowMaps(all);
        requestUnits(renderer, units);
        useProgram(renderer, program);
        setLights(program, int(all.size()), lights, all, eye);
        if (shadowed) setFloat(program.uniforms.twoSided, batch.twoSided ? 1.0f : 0.0f);
        drawIndices(offset, count, &counters);
        ++counters.lightDraws;
        return;
    }
    // More lights than a draw adds: the sum in the colour buffer, a draw per group of lights,
    // each after the first adding to it (sum = light + sum - light x sum); then 2 x colour map x sum.
    const GlslProgram& program = programs_->lightSum(formula);
    // With four lights a draw, nine lights make groups of 4, 4 and 1, then the colour draw: four
    // draw calls, three of them counted as light draws.
    for (size_t first = 0; first < all.size(); first += GlslLightsPerDraw) {
        const std::span<const int> group = all.subspan(first, std::min(all.size() - first, size_t(GlslLightsPerDraw)));
        if (shadowed) requestShadowMaps(group);
        requestUnits(renderer, units);
        // The first group goes unblended and so replaces what the colour buffer held. Later ones
        // add without passing 1: a light of 0.5 over a sum of 0.5 gives 0.5 x 0.5 + 0.5 = 0.75.
        if (first > 0) renderer.requestBlend(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        useProgram(renderer, program, true);
        // The sum program has a fixed number of slots, so the last group is padded with black.
        setLights(program, GlslLightsPerDraw, lights, group, eye);
        if (shadowed) setFloat(program.uniforms.twoSided, batch.twoSided ? 1.0f : 0.0f);
        drawIndices(offset, count, &counters);
        ++counters.lightDraws;
    }
    requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, surface.colourMap});
    // Source x destination is added twice, hence the factor of two: a colour of 0.5 over a sum of
    // 0.75 gives 0.75.
    renderer.requestBlend(GL_DST_COLOR, GL_SRC_COLOR);
    useProgram(renderer, programs_->colour());
    drawIndices(offset, count, &counters);
}

// The order is that of texture units 0 to 3. The full formula reads neither volume nor cube map,
// so both units keep theirs.
std::array<int, 4> GlslWorld::litUnits(GlslFormula formula, const SurfaceTextures& surface) const {
    const int volume = formula == GlslFormula::Dot3       ? textures_.lightVectorVolume
                       : formula == GlslFormula::Specular ? textures_.attenuationVolume
                                                          : KeepUnit;
    const int cube = formula == GlslFormula::Specular ? textures_.normalizationCubeMap : KeepUnit;
    return {volume, surface.normalMap, cube, surface.colourMap};
}

void GlslWorld::drawTranslucent(const View& view, std::span<const Light> lights, Renderer& renderer,
                                FrameCounters& counters) {
    translucent_.clear();
    // The walk's order is the drawing order, and blending depends on it. The polygons are
    // therefore not grouped by material or formula as the opaque ones are.
    walkVisible(
        tree_, 1, view.eye, view.frustum, [&](int n) { translucent_.push_back(uint32_t(tree_.node(n).polygon)); },
        counters.nodesVisited);
    if (translucent_.empty()) return;
    frameIndices_.clear();
    for (const uint32_t polygon : translucent_) {
        const std::span<const GLuint> triangles = buffers_.trianglesOf(polygon);
        frameIndices_.insert(frameIndices_.end(), triangles.begin(), triangles.end());
    }
    bindArrays();
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frameIndices_.size() * sizeof(GLuint)),
                     frameIndices_.data(), GL_STREAM_DRAW);
    viewProjection_ = view.viewProjection;
    size_t offset = 0;
    for (const uint32_t index : translucent_) {
        const Polygon& polygon = tree_.polygons()[index];
        const size_t count = buffers_.trianglesOf(index).size();
        // Left empty for an unlit polygon, which drawTranslucentPolygon recognises by its flag
        // before it tests for an empty list. Swapping those tests would paint unlit panes black.
        lit_.clear();
        if (!(polygon.flags & PolyUnlit))
            for (size_t i = 0; i < lights.size(); ++i)
                if (polygon.isLitBy(lights[i])) lit_.push_back(int(i));
        drawTranslucentPolygon(polygon, offset, count, lights, lit_, view.eye, renderer, counters);
        offset += count;
    }
    unbindArrays();
}

void GlslWorld::drawTranslucentPolygon(const Polygon& polygon, size_t offset, size_t count,
                                       std::span<const Light> lights, std::span<const int> chosen, const Vec3& eye,
                                       Renderer& renderer, FrameCounters& counters) {
    const SurfaceTextures surface = textures_.translucentMaterials.of(polygon.material);
    ++counters.polygonsDrawn;
    if (polygon.flags & PolyUnlit) {
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, surface.colourMap});
        useProgram(renderer, programs_->colour());
        drawIndices(offset, count, &counters);
        return;
    }
    if (chosen.empty()) {
        // Black, and opaque: the combiner paths' fill sends alpha 1 through the pane's blend,
        // which leaves the black as it is; drawn so without the blend, in the opaque fill's state.
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, KeepUnit});
        useProgram(renderer, programs_->black());
        drawIndices(offset, count, &counters);
        ++counters.blackFills;
        return;
    }
    // The light passes only add colour, each leaving its light alone: the first laid over what
    // lies behind by its alpha (the one-light program), the others added to it (saturating)
    // as the opaque light sums add theirs, in the state those are drawn in. They write the
    // depth the colour pass writes after them, as every GLSL draw does: the same picture as
    // the combiner paths' passes without.
    const GlslFormula formula = translucentChoice_.of(polygon);
    // Three lights take three light draws and the colour draw.
    for (size_t i = 0; i < chosen.size(); ++i) {
        const GlslProgram& program = i == 0 ? programs_->lit(formula, 1) : programs_->lightSum(formula);
        requestUnits(renderer, litUnits(formula, surface));
        if (i == 0)
            renderer.requestBlend(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        else
            renderer.requestBlend(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        // The light alone is asked for even from the one-light program, which opaque draws use
        // with the colour map included. The colour comes once, in the last pass; taken here too,
        // it would be applied twice.
        useProgram(renderer, program, true);
        // Each pass gets a single light. The sum program's other slots become black copies of it.
        setLights(program, i == 0 ? 1 : GlslLightsPerDraw, lights, chosen.subspan(i, 1), eye);
        drawIndices(offset, count, &counters);
        ++counters.lightDraws;
    }
    counters.lightPasses += uint32_t(chosen.size());
    requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, surface.colourMap});
    renderer.requestBlend(GL_DST_COLOR, GL_SRC_COLOR);
    useProgram(renderer, programs_->colour());
    drawIndices(offset, count, &counters);
}

void GlslWorld::warmUp(Renderer& renderer) {
    if (planner_.polygonCount() == 0 || buffers_.trianglesOf(0).size() < 3) return;
    // The first triangle of the first polygon, every corner behind the eye (w = -1): clipped
    // away whole, so that nothing reaches the colour or depth buffer.
    const std::span<const GLuint> triangle = buffers_.trianglesOf(0).first(3);
    bindArrays();
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(triangle.size() * sizeof(GLuint)), triangle.data(),
                     GL_STREAM_DRAW);
    Mat4 behind;
    behind.m.fill(0);
    // Every vertex (x, y, z, 1) becomes (0, 0, 0, -1). Clipping keeps only -w <= x <= w, here 1 <=
    // 0 <= -1, which no vertex meets.
    behind.m[15] = -1;
    // useProgram uploads this as it would a frame's matrix. The next frame's differs, so it is
    // sent again then.
    viewProjection_ = behind;
    // The depth state of a frame's opaque pass, which the machine code depends on.
    gl.glEnable(GL_DEPTH_TEST);
    renderer.applyDepthFunction(GL_LEQUAL);
    renderer.applyDepthMask(true);
    Light dark;
    // setLights divides by the radius, so it must not be zero.
    dark.radius = 1;
    // One light more than a draw holds, so that the longest list below takes the path of several
    // draws.
    const std::vector<Light> lights(size_t(GlslLightsPerDraw) + 1, dark);
    std::vector<int> chosen;
    for (int i = 0; i <= GlslLightsPerDraw; ++i) chosen.push_back(i);
    GlslBatch batch;
    batch.count = 1;
    for (const BatchState& state : batchStates_) {
        batch.kind = state.kind;
        batch.formula = state.formula;
        batch.material = state.material;
        if (state.kind != GlslBatchKind::Lit) {
            // Thrown away, so the warm-up's draws stay out of the frame statistics.
            FrameCounters unused;
            drawBatch(batch, 0, triangle.size(), lights, {}, renderer, unused);
            continue;
        }
        // Each light count in a draw of its own, then past it: the light sum, blended, and the colour.
        for (int count = 1; count <= GlslLightsPerDraw + 1; ++count) {
            batch.lights.assign(chosen.begin(), chosen.begin() + count);
            FrameCounters unused;
            drawBatch(batch, 0, triangle.size(), lights, {}, renderer, unused);
        }
    }
    // The translucent pass: each kind of pane once, unlit, black, and with a light and two.
    for (const uint32_t index : translucentStates_) {
        const Polygon& polygon = tree_.polygons()[index];
        FrameCounters unused;
        // No light gives the black fill, one the first blended pass, two also the adding pass. A
        // third would only repeat the second's state.
        for (size_t lit = 0; lit <= 2; ++lit) {
            drawTranslucentPolygon(polygon, 0, triangle.size(), lights, std::span<const int>(chosen).first(lit), {},
                                   renderer, unused);
            // An unlit pane draws the same whatever the lights, so once is enough.
            if (polygon.flags & PolyUnlit) break;
        }
    }
    unbindArrays();
    renderer.apply();
    gl.glDisable(GL_DEPTH_TEST);
}
