#pragma once
// The quads drawn over the lit world: the lights' sprites and coronas, the overlay's glyphs,
// the brightness passes. What to draw is data (a QuadBatch: the quads, their texture, blend
// and matrices), made without GL; how is the lighting path's (QuadDrawer): beside the
// fixed-function stages with immediate mode, exactly as those paths always drew them, and on
// a GLSL path from a stream buffer with one small program per kind (textured or flat), as a
// core or ES context needs.

#include <GL/gl.h>

#include <array>
#include <vector>

#include "base/matrix.h"

class Renderer;
class ShaderProgram;

struct QuadCorner {
    float x = 0, y = 0, z = 0;
    float s = 0, t = 0;
};

struct QuadBatch {
    // Where the corners are given: world space (three coordinates) or overlay space (two,
    // z unused). The pictures do not differ; the fixed-function stages are sent what they
    // were always sent.
    enum class Space { World, Screen };

    struct Quad {
        std::array<QuadCorner, 4> corners;  // counter-clockwise as seen
        std::array<float, 3> colour{1, 1, 1};
    };

    Space space = Space::World;
    bool textured = true;   // false: the colour alone (no texture, no coordinates)
    int texture = -1;       // the renderer's index; -1 none
    bool replace = false;   // the texel as it is (the glyphs), else texel x colour
    bool coloured = true;   // each quad's colour is sent; false: white (with replace)
    GLenum source = GL_ONE, destination = GL_ZERO;  // the blend (GL_ONE, GL_ZERO: none)
    Mat4 projection, modelview;
    std::vector<Quad> quads;
};

// A square of half-size `half` around centre, facing a camera whose right and up axes are
// given, with the texture's corners (0, 0) to (1, 1).
QuadBatch::Quad facingQuad(const Vec3& centre, float half, const Vec3& right, const Vec3& up,
                           const std::array<float, 3>& colour);
// An upright rectangle of overlay space from (x0, y0) to (x1, y1) with the texture's
// (s0, t0) to (s1, t1).
QuadBatch::Quad screenQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1);

// How a lighting path draws quads. draw applies the batch's state through the renderer
// (textures, blend, program; depth testing is the caller's).
class QuadDrawer {
public:
    virtual ~QuadDrawer() = default;
    virtual void draw(const QuadBatch& batch) = 0;
};

// Immediate mode and the fixed-function stages: a glBegin(GL_QUADS) per quad, the matrices
// through the renderer, the colour as the current colour.
class FixedFunctionQuads final : public QuadDrawer {
public:
    explicit FixedFunctionQuads(Renderer& renderer) : renderer_(renderer) {}
    void draw(const QuadBatch& batch) override;

private:
    Renderer& renderer_;
};
