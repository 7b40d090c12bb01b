/*
 * Keeps one shadow cube per light index and redraws it only when it no longer covers its light. A
 * drawing goes one way: the level's triangles are culled to the light's cube, their indices are
 * uploaded to a single element buffer, and the caster pass draws them face by face. Each drawing
 * sits inside a DrawState and between bindArrays and unbindArrays. A slot's radius above zero
 * marks a map that can be used, and lookups of other lights fall back to the shared map that make
 * prepares.
 */
#include "render/shadow_cubes.h"

#include <GL/glext.h>

#include <algorithm>
#include <cmath>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "render/level_buffers.h"
#include "world/bsp_tree.h"
#include "world/light.h"
#include "world/light_motion.h"

namespace {

// The comparison is exact, so the smallest movement counts as a new place; a NaN coordinate never
// equals itself and counts as moved too.
bool samePlace(const Vec3& a, const Vec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// What a frame's depth test and viewport were before the maps took them.
struct DrawState {
    GLint viewport[4] = {0, 0, 0, 0};
    bool depthTest = false;

    // The caster pass needs the depth test on, so it is switched on here for as long as the object
    // lives and put back by the destructor, on early returns as well.
    DrawState() {
        gl.glGetIntegerv(GL_VIEWPORT, viewport);
        depthTest = gl.glIsEnabled(GL_DEPTH_TEST);
        if (!depthTest) gl.glEnable(GL_DEPTH_TEST);
    }
    ~DrawState() {
        gl.glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        if (!depthTest) gl.glDisable(GL_DEPTH_TEST);
    }
};

}  // namespace

ShadowCubes::ShadowCubes(const LevelBuffers& buffers, const BspTree& tree, ShadowCubeStorage storage, int faceSize)
    : buffers_(buffers), storage_(storage), faceSize_(faceSize), triangles_(shadowTrianglesOf(tree.polygons())) {
    // The vertex buffer's fans are shadowTrianglesOf's, polygon after polygon.
    for (uint32_t p = 0; p < uint32_t(tree.polygons().size()); ++p) {
        const std::span<const GLuint> fan = buffers.trianglesOf(p);
        triangleVertices_.insert(triangleVertices_.end(), fan.begin(), fan.end());
    }
}

std::unique_ptr<ShadowCubes> ShadowCubes::make(Renderer& renderer, const LevelBuffers& buffers, const BspTree& tree,
                                               ShaderLanguage language, ShadowCubeStorage storage, int faceSize,
                                               std::string& failure) {
    std::unique_ptr<ShadowCubes> cubes(new ShadowCubes(buffers, tree, storage, faceSize));
    // Culled triangles are turned into vertex indices through triangleVertices_, three for each
    // triangle: 100 triangles need exactly 300 indices.
    if (cubes->triangleVertices_.size() != 3 * cubes->triangles_.size()) {
        failure = "the vertex buffer's triangles are not the level's";
        return nullptr;
    }
    cubes->pass_ = ShadowCasterPass::build(renderer, language, storage, failure);
    if (!cubes->pass_) return nullptr;
    cubes->target_ = ShadowCubeTarget::create(storage, faceSize, failure);
    if (!cubes->target_) return nullptr;
    gl2.glGenBuffers(1, &cubes->elementBuffer_);
    if (cubes->elementBuffer_ == 0) {
        failure = "the driver made no element buffer for the shadow casters";
        return nullptr;
    }
    Slot empty;
    if (!cubes->giveMap(renderer, empty, failure)) return nullptr;
    // Declared after the steps that need no drawing, so that their failures return without
    // touching the viewport or the depth test.
    const DrawState state;
    cubes->bindArrays();
    // Radius 1 is also what radiusOf reports for a light that falls back to this map.
    const bool drawn = cubes->draw(renderer, empty, Vec3(), 1, &failure);
    cubes->unbindArrays();
    if (!drawn) return nullptr;
    // The map stays outside slots_, which is why figures adds one to the lights' count.
    cubes->emptyMap_ = empty.texture;
    return cubes;
}

ShadowCubes::~ShadowCubes() {
    if (elementBuffer_ != 0) gl2.glDeleteBuffers(1, &elementBuffer_);
}

// A slot that already has a texture keeps it, so repeated calls are cheap; after a failure the
// number stays negative and the next call tries again.
bool ShadowCubes::giveMap(Renderer& renderer, Slot& slot, std::string& failure) {
    if (slot.texture < 0) slot.texture = renderer.addShadowCubeMap(storage_, faceSize_, failure);
    return slot.texture >= 0;
}

void ShadowCubes::bindArrays() {
    // glVertexAttribPointer takes the buffer bound to GL_ARRAY_BUFFER at the time of the call, so
    // this bind must come first. The null pointer is then an offset of zero, which reads the
    // position from the start of each LevelVertex.
    gl2.glBindBuffer(GL_ARRAY_BUFFER, buffers_.vertexBuffer());
    gl2.glVertexAttribPointer(ShadowPositionAttribute, 3, GL_FLOAT, GL_FALSE, GLsizei(sizeof(LevelVertex)), nullptr);
    gl2.glEnableVertexAttribArray(ShadowPositionAttribute);
    // Left bound because draw uploads its indices to this binding and the caster pass draws from
    // it.
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, elementBuffer_);
}

void ShadowCubes::unbindArrays() {
    gl2.glDisableVertexAttribArray(ShadowPositionAttribute);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
}

bool ShadowCubes::draw(Renderer& renderer, Slot& slot, const Vec3& position, float radius, std::string* failure) {
    const ShadowCubeMap* map = renderer.shadowCubeMap(slot.texture);
    if (!map) return false;
    cullTrianglesToLight(triangles_, position, radius, culled_);
    // Clearing keeps the capacity, so later maps seldom allocate.
    elements_.clear();
    const ShadowCubeElements faces = appendShadowElements(culled_, triangleVertices_, elements_);
    // A new store each time: the driver need not wait for the draws of the map before.
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(elements_.size() * sizeof(GLuint)), elements_.data(),
                     GL_STREAM_DRAW);
    // The frame's depth function; the caster takes it or GL_LESS.
    renderer.applyDepthFunction(GL_LEQUAL);
    if (!pass_->draw(renderer, *target_, *map, position, radius, faces, failure)) return false;
    // update compares the light with these two values, so they are written only once every face is
    // drawn.
    slot.position = position;
    slot.radius = radius;
    return true;
}

bool ShadowCubes::setLights(Renderer& renderer, std::span<const Light> lights, std::span<const LightMotion> motions,
                            std::string& failure) {
    // The slots never shrink: those past the new lights keep their textures for a later, longer
    // list.
    if (slots_.size() < lights.size()) slots_.resize(lights.size());
    const DrawState state;
    bindArrays();
    bool drawn = true;
    for (size_t i = 0; i < slots_.size() && drawn; ++i) {
        Slot& slot = slots_[i];
        slot.radius = 0;
        // With three lights and two motions, light 2 takes its own radius, and a slot 3 left from
        // before gets 0 and is skipped below.
        slot.largest = i < lights.size() ? (i < motions.size() ? motions[i].largestRadius : lights[i].radius) : 0;
        // Written as a negation so that NaN is skipped as well as zero and negative radii. It also
        // keeps lights[i] below within range, as slots past the lights have 0 here.
        if (!(slot.largest > 0) || !std::isfinite(slot.largest)) continue;
        drawn = giveMap(renderer, slot, failure) && draw(renderer, slot, lights[i].position, slot.largest, &failure);
    }
    unbindArrays();
    // Zero radii send every light to the empty map, while the textures stay in their slots for the
    // next attempt.
    if (!drawn)
        for (Slot& slot : slots_) slot.radius = 0;
    return drawn;
}

int ShadowCubes::update(Renderer& renderer, std::span<const Light> lights, std::span<const int> drawn) {
    // Filled at the first map that needs drawing, so a frame whose maps all still hold makes no GL
    // queries or binds here.
    std::optional<DrawState> state;
    int count = 0;
    for (const int i : drawn) {
        if (i < 0 || size_t(i) >= lights.size()) continue;
        const Light& light = lights[size_t(i)];
        // The resize can move the slots, so the reference is taken after it.
        if (slots_.size() <= size_t(i)) slots_.resize(size_t(i) + 1);
        Slot& slot = slots_[size_t(i)];
        // A map drawn at 300 still serves a light that has shrunk to 250 in the same place; at
        // 320, or after any move, it is drawn again.
        if (slot.radius > 0 && light.radius <= slot.radius && samePlace(light.position, slot.position)) continue;
        // A moving light that pulses between 250 and 300 is drawn at 300, so the pulse alone
        // causes no further drawing. A slot setLights has not seen has a largest of 0, and the
        // light's own radius counts.
        const float radius = std::max(light.radius, slot.largest);
        std::string failure;
        if (!giveMap(renderer, slot, failure)) continue;
        if (!state) {
            state.emplace();
            bindArrays();
        }
        if (draw(renderer, slot, light.position, radius, nullptr)) ++count;
    }
    if (state) unbindArrays();
    return count;
}

// Tests the radius rather than the texture, since a slot may hold a texture whose contents are out
// of use. radiusOf makes the same test, so the two answers belong to the same map.
int ShadowCubes::textureOf(int light) const {
    if (light < 0 || size_t(light) >= slots_.size() || slots_[size_t(light)].radius <= 0) return emptyMap_;
    return slots_[size_t(light)].texture;
}

float ShadowCubes::radiusOf(int light) const {
    if (light < 0 || size_t(light) >= slots_.size() || slots_[size_t(light)].radius <= 0) return 1;
    return slots_[size_t(light)].radius;
}

ShadowFigures ShadowCubes::figures() const {
    ShadowFigures figures;
    figures.faceSize = faceSize_;
    figures.storage = storage_;
    for (const Slot& slot : slots_)
        if (slot.texture >= 0) ++figures.maps;
    // Maps are counted by texture, drawn or not, because they take memory either way.
    figures.bytes = uint64_t(figures.maps + 1) * shadowCubeBytes(storage_, faceSize_) + target_->bytes();
    return figures;
}
