#pragma once
// The GLSL paths' quads (quad_batch.h): each batch's corners go up in one stream buffer and
// are drawn as two triangles a quad, split as the fixed-function stages split GL_QUADS, with
// one of two small programs (textured, flat), so that no immediate mode or fixed-function
// state is needed: the same drawing runs on compatibility, core and ES contexts.

#include <GL/gl.h>

#include <memory>
#include <string>
#include <vector>

#include "gfx/gl/gl_dialect.h"
#include "render/quad_batch.h"

class ShaderQuads final : public QuadDrawer {
public:
    static constexpr int ProgramCount = 2;  // textured, flat

    // The programs in language, linked and added to the renderer, and the buffers. Null when
    // GL refuses them, with why. Needs the GL 2.0 table.
    static std::unique_ptr<ShaderQuads> build(Renderer& renderer, ShaderLanguage language, std::string& why);
    ~ShaderQuads() override;  // deletes the buffers: the context must still be current
    ShaderQuads(const ShaderQuads&) = delete;
    ShaderQuads& operator=(const ShaderQuads&) = delete;

    void draw(const QuadBatch& batch) override;

private:
    struct Program {
        int index = -1;  // the renderer's
        GLint viewProjection = -1;
    };
    explicit ShaderQuads(Renderer& renderer) : renderer_(renderer) {}
    // Indices for at least quads quads in the index buffer.
    void reserveIndices(size_t quads);

    Renderer& renderer_;
    Program textured_, flat_;
    GLuint vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t indexedQuads_ = 0;
    std::vector<float> vertices_;  // per frame, kept for its storage
};
