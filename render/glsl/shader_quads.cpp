/*
 * Draws batches of quads as indexed triangles with shader programs alone. build links a textured
 * and a flat program on one vertex shader, registers both with the renderer and makes the two
 * buffers; draw then uploads a batch's corners, picks one of the programs and issues a single
 * indexed draw. Textures, blending and programs go through the renderer's requests, while buffers
 * and attribute arrays are set directly and released when the draw ends. The index pattern does
 * not depend on the batch, so it stays between draws and is rewritten only when a batch outgrows
 * it.
 */
#include "render/glsl/shader_quads.h"

#include <GL/glext.h>

#include <algorithm>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"
#include "render/glsl/shader_prelude.h"

namespace {

constexpr GLuint PositionAttribute = 0, TextureAttribute = 1, ColourAttribute = 2;
// Position, texture coordinates and colour make 9 floats, so corners lie 36 bytes apart, with
// their parts at bytes 0, 12 and 20. draw appends its floats in this order.
constexpr size_t FloatsPerCorner = 3 + 2 + 4;
constexpr GLsizei Stride = GLsizei(FloatsPerCorner * sizeof(float));

constexpr ShaderAttribute attributes[] = {
    {PositionAttribute, "position"},
    {TextureAttribute, "textureCoordinates"},
    {ColourAttribute, "colour"},
};

const void* offsetPointer(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

std::unique_ptr<ShaderQuads> ShaderQuads::build(Renderer& renderer, ShaderLanguage language, std::string& why) {
    std::unique_ptr<ShaderQuads> quads(new ShaderQuads(renderer));
    const ShaderSource vertex = preludedShader(language, "quad.vert", "", "");
    const struct {
        const char* name;
        const char* fragment;
        // A reference into the object being built, so the loop fills textured_ and flat_ in place.
        Program& out;
    } programs[] = {{"textured quads", "quad_textured.frag", quads->textured_},
                    {"flat quads", "quad_flat.frag", quads->flat_}};
    for (const auto& p : programs) {
        std::string failure;
        std::unique_ptr<ShaderProgram> program =
            ShaderProgram::build(p.name, vertex, preludedShader(language, p.fragment, "", ""), attributes, failure);
        if (!program) {
            why = failure;
            return nullptr;
        }
        p.out.viewProjection = program->uniformLocation("viewProjection");
        const GLint sampler = program->uniformLocation("quadTexture");
        p.out.index = renderer.addShaderProgram(std::move(program));
        // glUniform1i acts on the program in use, so the program is made current before its
        // sampler is set to unit 0. A negative location means the program has no such sampler, and
        // nothing is set.
        renderer.requestShaderProgram(p.out.index);
        renderer.apply();
        if (sampler >= 0) gl2.glUniform1i(sampler, 0);
    }
    // An error left by earlier calls would otherwise be taken for a failure to make these buffers.
    clearPendingGlErrors();
    gl2.glGenBuffers(1, &quads->vertexBuffer_);
    gl2.glGenBuffers(1, &quads->indexBuffer_);
    if (quads->vertexBuffer_ == 0 || quads->indexBuffer_ == 0 || gl.glGetError() != GL_NO_ERROR) {
        why = "the driver made no buffer for the quads";
        return nullptr;
    }
    return quads;
}

ShaderQuads::~ShaderQuads() {
    if (indexBuffer_ != 0) gl2.glDeleteBuffers(1, &indexBuffer_);
    if (vertexBuffer_ != 0) gl2.glDeleteBuffers(1, &vertexBuffer_);
}

void ShaderQuads::reserveIndices(size_t quads) {
    if (quads <= indexedQuads_) return;
    // At least doubling keeps rewrites rare as batches grow: with 100 quads indexed, a batch of
    // 101 writes 1200 indices, enough for 200. The upload goes to the bound element buffer, so the
    // caller binds indexBuffer_ first.
    const size_t count = std::max(quads, indexedQuads_ * 2);
    std::vector<GLuint> indices;
    indices.reserve(count * 6);
    // As the fixed-function stages split a quad under the last-vertex convention: (0, 1, 3), (1, 2, 3).
    for (GLuint q = 0; q < GLuint(count); ++q)
        for (const GLuint corner : {0u, 1u, 3u, 1u, 2u, 3u}) indices.push_back(4 * q + corner);
    gl2.glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                     GL_STATIC_DRAW);
    indexedQuads_ = count;
}

void ShaderQuads::draw(const QuadBatch& batch) {
    if (batch.quads.empty()) return;
    vertices_.clear();
    for (const QuadBatch::Quad& quad : batch.quads) {
        // Clamped as the fixed-function stages clamp a vertex colour.
        float colour[4] = {1, 1, 1, 1};
        if (batch.coloured)
            for (size_t c = 0; c < 3; ++c) colour[c] = std::clamp(quad.colour[c], 0.0f, 1.0f);
        for (const QuadCorner& corner : quad.corners)
            vertices_.insert(vertices_.end(), {corner.x, corner.y, corner.z, corner.s, corner.t, colour[0], colour[1],
                                               colour[2], colour[3]});
    }
    // Without a texture to sample the fixed-function stages give the colour alone: so does
    // the flat program.
    const Texture* texture = batch.textured ? renderer_.texture(batch.texture) : nullptr;
    // A texture index the renderer knows is not enough: without a GL texture behind it the batch
    // is drawn flat.
    const bool textured = texture && texture->hasGlTexture();
    const Program& program = textured ? textured_ : flat_;
    if (textured) renderer_.requestTextures(batch.texture);
    renderer_.requestShaderProgram(program.index);
    renderer_.requestBlend(batch.source, batch.destination);
    renderer_.apply();
    const Mat4 viewProjection = batch.projection * batch.modelview;
    gl2.glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjection.data());

    gl2.glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices_.size() * sizeof(float)), vertices_.data(), GL_STREAM_DRAW);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    reserveIndices(batch.quads.size());
    const struct {
        GLuint location;
        GLint size;
        size_t offset;
    } arrays[] = {{PositionAttribute, 3, 0}, {TextureAttribute, 2, 3}, {ColourAttribute, 4, 5}};
    for (const auto& a : arrays) {
        // The pointer records the buffer bound to GL_ARRAY_BUFFER at this call, so vertexBuffer_
        // must be bound by now.
        gl2.glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, Stride, offsetPointer(a.offset * sizeof(float)));
        gl2.glEnableVertexAttribArray(a.location);
    }
    // Six indices a quad, from the start of the index buffer, which may hold more than this batch
    // uses.
    gl.glDrawElements(GL_TRIANGLES, GLsizei(batch.quads.size() * 6), GL_UNSIGNED_INT, nullptr);
    for (const auto& a : arrays) gl2.glDisableVertexAttribArray(a.location);
    gl2.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
}
