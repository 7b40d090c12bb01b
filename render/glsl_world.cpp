/*
 * Keeps the level's polygons in a static vertex buffer and draws the opaque ones in batches. build
 * writes the corners once and keeps each polygon's triangle indices in memory; drawOpaque has the
 * planner choose and group the visible polygons, copies their indices into one stream in batch
 * order, and hands each batch its range. drawBatch turns a batch into draws: it requests textures
 * and blending, then useProgram applies those requests and binds the program, then setLights fills
 * the uniforms, then the indices are drawn. That order matters, because requests take effect at
 * the apply and uniforms go to the program in use.
 */
#include "render/glsl_world.h"

#include <GL/glext.h>

#include <algorithm>
#include <cstddef>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "render/frame_counters.h"
#include "render/view.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/polygon.h"

namespace {

// One corner of a polygon as the lit programs read it.
struct GlslVertex {
    // The texture axes and the normal are the polygon's and are repeated at each of its corners,
    // so corners are not shared between polygons.
    float position[3];
    float colourCoordinates[2];
    float frameU[3], frameV[3], frameNormal[3];
};
// The attribute pointers step through the buffer by this size, 56 bytes with 4-byte floats; the
// check keeps padding out of it.
static_assert(sizeof(GlslVertex) == 14 * sizeof(float));

constexpr GLsizei Stride = GLsizei(sizeof(GlslVertex));
// A unit of requestUnits that keeps its texture: the program reads nothing there.
constexpr int KeepUnit = -2;

const void* offsetPointer(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

void copy3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

std::unique_ptr<GlslWorld> GlslWorld::build(const BspTree& tree, std::string& failure) {
    std::unique_ptr<GlslWorld> world(new GlslWorld);
    std::vector<GlslVertex> vertices;
    for (const Polygon& p : tree.polygons()) {
        // Indices count from the start of the whole buffer, so the polygon's first corner is the
        // base for all of its triangles.
        const GLuint base = GLuint(vertices.size());
        world->firstIndex_.push_back(uint32_t(world->polygonIndices_.size()));
        for (const Vec3& v : p.vertices) {
            GlslVertex out;
            copy3(out.position, v);
            out.colourCoordinates[0] = p.texS(v);
            out.colourCoordinates[1] = p.texT(v);
            copy3(out.frameU, p.texU);
            copy3(out.frameV, p.texV);
            copy3(out.frameNormal, p.plane.normal);
            vertices.push_back(out);
        }
        // The fan's triangles, as GL_TRIANGLE_FAN makes them.
        for (GLuint i = 1; i + 1 < GLuint(p.vertexCount()); ++i)
            world->polygonIndices_.insert(world->polygonIndices_.end(), {base, base + i, base + i + 1});
        world->indexCount_.push_back(uint32_t(world->polygonIndices_.size()) - world->firstIndex_.back());
    }

    // The error read below must come from these calls and not from earlier ones.
    clearPendingGlErrors();
    gl2.glGenBuffers(1, &world->vertexBuffer_);
    gl2.glGenBuffers(1, &world->indexBuffer_);
    // Only the corners go up here. The index buffer gets its data each frame in drawOpaque.
    gl2.glBindBuffer(GL_ARRAY_BUFFER, world->vertexBuffer_);
    gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(GlslVertex)), vertices.data(),
                     GL_STATIC_DRAW);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLenum error = gl.glGetError();
    if (world->vertexBuffer_ == 0 || world->indexBuffer_ == 0 || error != GL_NO_ERROR) {
        failure = error == GL_OUT_OF_MEMORY ? "the vertex buffer did not fit (GL_OUT_OF_MEMORY)"
                                            : "the driver made no vertex buffer";
        return nullptr;
    }
    return world;
}

GlslWorld::~GlslWorld() {
    if (indexBuffer_ != 0) gl2.glDeleteBuffers(1, &indexBuffer_);
    if (vertexBuffer_ != 0) gl2.glDeleteBuffers(1, &vertexBuffer_);
}

void GlslWorld::setFullPathTexture(int texture, int copy) {
    if (texture < 0) return;
    // Entries added by growing are -1, no copy, and fullPathTexture then returns the texture
    // itself.
    if (size_t(texture) >= fullPathTextures_.size()) fullPathTextures_.resize(size_t(texture) + 1, -1);
    fullPathTextures_[size_t(texture)] = copy;
}

int GlslWorld::fullPathTexture(int texture) const {
    if (texture < 0 || size_t(texture) >= fullPathTextures_.size() || fullPathTextures_[size_t(texture)] < 0)
        return texture;
    return fullPathTextures_[size_t(texture)];
}

void GlslWorld::drawOpaque(const BspTree& tree, const View& view, std::span<const Light> lights,
                           Renderer& renderer, const GlslPrograms& programs, const GlslFormulaChoice& choice,
                           FrameCounters& counters) {
    planner_.plan(tree, view.eye, view.frustum, lights, choice, plan_);
    counters.nodesVisited += plan_.nodesVisited;
    counters.polygonsDrawn += uint32_t(plan_.polygons.size());
    counters.lightPasses += plan_.lightInteractions;
    // The counters have been brought up to date by now; with nothing visible there is nothing to
    // upload or draw.
    if (plan_.polygons.empty()) return;

    // The frame's indices: each batch's polygons' triangles, one range per batch.
    frameIndices_.clear();
    // The plan lists polygons batch after batch, so copying in its order makes each batch one
    // unbroken range that a single draw can cover.
    for (const uint32_t polygon : plan_.polygons) {
        const auto first = polygonIndices_.begin() + firstIndex_[polygon];
        frameIndices_.insert(frameIndices_.end(), first, first + indexCount_[polygon]);
    }
    gl2.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    const struct {
        GLuint location;
        GLint size;
        size_t offset;
    } attributes[] = {
        {PositionAttribute, 3, offsetof(GlslVertex, position)},
        {ColourCoordinatesAttribute, 2, offsetof(GlslVertex, colourCoordinates)},
        {FrameUAttribute, 3, offsetof(GlslVertex, frameU)},
        {FrameVAttribute, 3, offsetof(GlslVertex, frameV)},
        {FrameNormalAttribute, 3, offsetof(GlslVertex, frameNormal)},
    };
    for (const auto& a : attributes) {
        // The pointer records the buffer bound to GL_ARRAY_BUFFER at this call, so vertexBuffer_
        // is bound first.
        gl2.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, Stride, offsetPointer(a.offset));
        gl2.glEnableVertexAttribArray(a.location);
    }
    // Stays bound until the batches are drawn: drawIndices passes offsets into this buffer.
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(frameIndices_.size() * sizeof(GLuint)),
                     frameIndices_.data(), GL_STREAM_DRAW);

    // Every draw writes the depth: the further draws of a batch meet it again with the frame's
    // depth function (less or equal) and invariant positions.
    renderer.applyDepthMask(true);
    // Counted in indices, not bytes. It has to advance exactly as frameIndices_ was filled:
    // batches of 30 and 12 indices start at 0 and 30.
    size_t offset = 0;
    for (const GlslBatch& batch : plan_.batches) {
        size_t count = 0;
        for (uint32_t i = batch.first; i < batch.first + batch.count; ++i) count += indexCount_[plan_.polygons[i]];
        drawBatch(batch, offset, count, lights, view, renderer, programs, choice.full, counters);
        offset += count;
    }

    for (const auto& a : attributes) gl2.glDisableVertexAttribArray(a.location);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
    // The opaque pass goes to the driver now: one that rasterises on threads of its own starts
    // on it while this one walks the translucent pass and draws the sprites and coronas.
    gl.glFlush();
}

void GlslWorld::requestUnits(Renderer& renderer, const std::array<int, 4>& units) {
    // units_ remembers what each unit was last asked to hold, so a kept unit repeats its earlier
    // texture and needs no change. -1 is passed on as a request for no texture.
    for (size_t i = 0; i < units.size(); ++i)
        if (units[i] != KeepUnit) units_[i] = units[i];
    renderer.requestTextures(units_[0], units_[1], units_[2], units_[3]);
}

void GlslWorld::drawIndices(size_t offset, size_t count, FrameCounters& counters) {
    // With an element buffer bound the pointer is a byte offset: index 30 is byte 120.
    gl.glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT, offsetPointer(offset * sizeof(GLuint)));
    ++counters.drawCalls;
}

// Needs the program to be in use, at least one chosen light and no more slots than
// GlslLightsPerDraw, the size of the arrays. chosen holds indices into lights.
void GlslWorld::setLights(Renderer& renderer, int program, int slots, std::span<const Light> lights,
                          std::span<const int> chosen, const Vec3& eye, bool full) {
    const ShaderProgram& p = *renderer.shaderProgram(program);
    float position[3 * GlslLightsPerDraw], scale[GlslLightsPerDraw], colour[3 * GlslLightsPerDraw];
    for (size_t i = 0; i < size_t(slots); ++i) {
        // Slots beyond the lights chosen take black copies of the last: they add exactly nothing.
        const bool real = i < chosen.size();
        const Light& light = lights[size_t(chosen[real ? i : chosen.size() - 1])];
        copy3(position + 3 * i, light.position);
        // For a radius of 200 the scale is 0.005 on the full path and 0.0025 on the faithful one.
        scale[i] = float((full ? 1.0 : 0.5) / double(light.radius));
        // Clamped as the combiner paths' vertex colour is.
        for (size_t c = 0; c < 3; ++c) colour[3 * i + c] = real ? std::clamp(light.colour.data()[c], 0.0f, 1.0f) : 0;
    }
    gl2.glUniform3fv(p.uniformLocation("lightPosition"), slots, position);
    gl2.glUniform1fv(p.uniformLocation("lightScale"), slots, scale);
    gl2.glUniform3fv(p.uniformLocation("lightColour"), slots, colour);
    const GLint eyeAt = p.uniformLocation("eye");
    // A program that does not read the eye position has no location for it.
    if (eyeAt >= 0) gl2.glUniform3f(eyeAt, eye.x, eye.y, eye.z);
}

void GlslWorld::useProgram(Renderer& renderer, int program, const View& view) {
    renderer.requestShaderProgram(program);
    renderer.apply();
    if (size_t(program) >= programMatrices_.size()) {
        // NaN equals no number, not even itself, so a program seen for the first time cannot match
        // the frame's matrix and is given it.
        Mat4 unknown;
        unknown.m.fill(NAN);
        programMatrices_.resize(size_t(program) + 1, unknown);
    }
    // A program object keeps its uniforms while others are in use, so an unchanged matrix need not
    // be sent again. This holds as long as nothing else sets viewProjection in these programs.
    if (programMatrices_[size_t(program)] == view.viewProjection) return;
    programMatrices_[size_t(program)] = view.viewProjection;
    gl2.glUniformMatrix4fv(renderer.shaderProgram(program)->uniformLocation("viewProjection"), 1, GL_FALSE,
                           view.viewProjection.data());
}

void GlslWorld::drawBatch(const GlslBatch& batch, size_t offset, size_t count, std::span<const Light> lights,
                          const View& view, Renderer& renderer, const GlslPrograms& programs, bool full,
                          FrameCounters& counters) {
    const Vec3& eye = view.eye;
    const int diffuse = full ? fullPathTexture(batch.diffuseTexture) : batch.diffuseTexture;
    switch (batch.kind) {
    case GlslBatchKind::Black:
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, KeepUnit});
        useProgram(renderer, programs.black, view);
        drawIndices(offset, count, counters);
        // Counts polygons, where drawCalls counts the one draw.
        counters.blackFills += batch.count;
        return;
    case GlslBatchKind::Unlit:
        requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, diffuse});
        useProgram(renderer, programs.colour, view);
        drawIndices(offset, count, counters);
        return;
    case GlslBatchKind::Lit: break;
    }
    const GlslFormula formula = batch.formula;
    // Each formula names only the lookup textures it reads; the other units keep theirs, which
    // saves rebinding between batches.
    const int volume = formula == GlslFormula::Dot3       ? LightVectorVolumeTexture
                       : formula == GlslFormula::Specular ? AttenuationVolumeTexture
                                                          : KeepUnit;
    const int cube = formula == GlslFormula::Specular ? NormalizationCubeMapTexture : KeepUnit;
    const int bump = full ? fullPathTexture(batch.bumpTexture) : batch.bumpTexture;
    const std::array<int, 4> units{volume, bump, cube, diffuse};
    const std::span<const int> all(batch.lights);
    // Up to four lights fit one draw, with a program made for exactly that number, so no slot is
    // padded and the colour map is applied in the same draw.
    if (all.size() <= size_t(GlslLightsPerDraw)) {
        const int program = programs.litProgram(formula, int(all.size()));
        requestUnits(renderer, units);
        useProgram(renderer, program, view);
        setLights(renderer, program, int(all.size()), lights, all, eye, full);
        drawIndices(offset, count, counters);
        ++counters.lightDraws;
        return;
    }
    // More lights than a draw adds: the sum in the colour buffer, a draw per group of lights,
    // each after the first adding to it (sum = light + sum - light x sum); then 2 x colour map x sum.
    const int program = programs.lightSumProgram(formula);
    // Nine lights make groups of 4, 4 and 1. The last is padded with three black slots, since the
    // light sum program has a fixed number of lights.
    for (size_t first = 0; first < all.size(); first += GlslLightsPerDraw) {
        requestUnits(renderer, units);
        // The new light is scaled by one minus the sum already there, then added: 0.5 on 0.5 gives
        // 0.5 x 0.5 + 0.5 = 0.75, so the sum does not pass 1. The first group requests no blending
        // because there is no sum yet.
        if (first > 0) renderer.requestBlend(GL_ONE_MINUS_DST_COLOR, GL_ONE);
        useProgram(renderer, program, view);
        setLights(renderer, program, GlslLightsPerDraw, lights,
                  all.subspan(first, std::min(all.size() - first, size_t(GlslLightsPerDraw))), eye, full);
        drawIndices(offset, count, counters);
        ++counters.lightDraws;
    }
    requestUnits(renderer, {KeepUnit, KeepUnit, KeepUnit, diffuse});
    // Source x destination is added twice: a colour map value of 0.4 over a sum of 0.75 gives 0.3
    // + 0.3 = 0.6.
    renderer.requestBlend(GL_DST_COLOR, GL_SRC_COLOR);
    useProgram(renderer, programs.colour, view);
    // This last draw adds to drawCalls but not to lightDraws, as it adds no light.
    drawIndices(offset, count, counters);
}
