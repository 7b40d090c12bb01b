#pragma once
// The level's polygons in static vertex buffers, built once for the paths that draw from
// buffers: every corner with its colour-map coordinates and its polygon's texture frame, each
// polygon a fan of triangles whose indices stay on this side, and one stream buffer for the
// indices a frame draws. Shared by those paths: a refusal is theirs alike.

#include <GL/gl.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class BspTree;

// One corner as the programs read it.
struct LevelVertex {
    float position[3];
    float colourCoordinates[2];
    float frameU[3], frameV[3], frameNormal[3];
};
static_assert(sizeof(LevelVertex) == 14 * sizeof(float));

class LevelBuffers {
public:
    // Buffers of every polygon of tree (none for an empty tree). Null when GL refused them,
    // with failure saying why. Needs the GL 2.0 table and a current context.
    static std::unique_ptr<LevelBuffers> build(const BspTree& tree, std::string& failure);
    ~LevelBuffers();  // deletes the buffers: the context must still be current
    LevelBuffers(const LevelBuffers&) = delete;
    LevelBuffers& operator=(const LevelBuffers&) = delete;

    GLuint vertexBuffer() const { return vertexBuffer_; }
    GLuint indexBuffer() const { return indexBuffer_; }
    // The triangles of polygon (an index into the tree's polygons), as vertex indices.
    std::span<const GLuint> trianglesOf(uint32_t polygon) const {
        return {polygonIndices_.data() + firstIndex_[polygon], indexCount_[polygon]};
    }

private:
    LevelBuffers() = default;
    GLuint vertexBuffer_ = 0;
    GLuint indexBuffer_ = 0;
    std::vector<uint32_t> firstIndex_, indexCount_;
    std::vector<GLuint> polygonIndices_;
};
