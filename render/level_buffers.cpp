/*
 * Copies the corners of all the tree's polygons into one array, uploads it as a static buffer, and
 * keeps the triangle indices in memory with where each polygon's run starts and how long it is.
 * The second buffer only gets a name here: no indices are uploaded to it. Building needs a current
 * context, and so does destruction, which deletes both names.
 */
#include "render/level_buffers.h"

#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "world/bsp_tree.h"
#include "world/polygon.h"

namespace {

void copy3(float* out, const Vec3& v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

}  // namespace

std::unique_ptr<LevelBuffers> LevelBuffers::build(const BspTree& tree, std::string& failure) {
    std::unique_ptr<LevelBuffers> buffers(new LevelBuffers);
    std::vector<LevelVertex> vertices;
    for (const Polygon& p : tree.polygons()) {
        // Corners are not shared between polygons, because each carries its own polygon's texture
        // frame; base is the number of corners stored before this polygon.
        const GLuint base = GLuint(vertices.size());
        buffers->firstIndex_.push_back(uint32_t(buffers->polygonIndices_.size()));
        for (const Vec3& v : p.vertices) {
            LevelVertex out;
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
            buffers->polygonIndices_.insert(buffers->polygonIndices_.end(), {base, base + i, base + i + 1});
        buffers->indexCount_.push_back(uint32_t(buffers->polygonIndices_.size()) - buffers->firstIndex_.back());
    }

    // Errors left by earlier calls would otherwise be read below as a refusal of these buffers.
    clearPendingGlErrors();
    gl2.glGenBuffers(1, &buffers->vertexBuffer_);
    gl2.glGenBuffers(1, &buffers->indexBuffer_);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, buffers->vertexBuffer_);
    gl2.glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(LevelVertex)), vertices.data(),
                     GL_STATIC_DRAW);
    gl2.glBindBuffer(GL_ARRAY_BUFFER, 0);
    const GLenum error = gl.glGetError();
    if (buffers->vertexBuffer_ == 0 || buffers->indexBuffer_ == 0 || error != GL_NO_ERROR) {
        failure = error == GL_OUT_OF_MEMORY ? "the vertex buffer did not fit (GL_OUT_OF_MEMORY)"
                                            : "the driver made no vertex buffer";
        // Returning here destroys buffers, whose destructor deletes whichever names were made.
        return nullptr;
    }
    return buffers;
}

LevelBuffers::~LevelBuffers() {
    if (indexBuffer_ != 0) gl2.glDeleteBuffers(1, &indexBuffer_);
    if (vertexBuffer_ != 0) gl2.glDeleteBuffers(1, &vertexBuffer_);
}
