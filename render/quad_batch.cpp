/*
 * Builds textured quads as plain data and draws batches of them in immediate mode. The two
 * builders fix the corner order and texture coordinates; draw sets the state once for the batch,
 * then sends its quads one by one.
 */
#include "render/quad_batch.h"

#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"

QuadBatch::Quad facingQuad(const Vec3& centre, float half, const Vec3& right, const Vec3& up,
                           const std::array<float, 3>& colour) {
    const Vec3 r = right * half, u = up * half;
    // Corners run round the square from lower left, and texel below follows the same order. A half
    // of 2 gives sides of 4 when right and up are unit vectors.
    const Vec3 corners[4] = {centre - r - u, centre + r - u, centre + r + u, centre - r + u};
    constexpr float texel[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    QuadBatch::Quad quad;
    for (size_t i = 0; i < 4; ++i) quad.corners[i] = {corners[i].x, corners[i].y, corners[i].z, texel[i][0], texel[i][1]};
    quad.colour = colour;
    return quad;
}

QuadBatch::Quad screenQuad(float x0, float y0, float x1, float y1, float s0, float t0, float s1, float t1) {
    // The colour is left at the struct's default, white.
    QuadBatch::Quad quad;
    quad.corners = {{{x0, y0, 0, s0, t0}, {x1, y0, 0, s1, t0}, {x1, y1, 0, s1, t1}, {x0, y1, 0, s0, t1}}};
    return quad;
}

void FixedFunctionQuads::draw(const QuadBatch& batch) {
    Renderer& renderer = renderer_;
    if (batch.textured) {
        renderer.requestTextures(batch.texture);
        renderer.requestModes(batch.replace ? Replace : Modulate);
    }
    renderer.requestBlend(batch.source, batch.destination);
    // Sends the textures, modes and blend requested above, so it must come after them and before
    // the first glBegin.
    renderer.apply();
    renderer.applyMatrices(batch.projection, batch.modelview);
    for (const QuadBatch::Quad& quad : batch.quads) {
        if (batch.coloured) renderer.applyColour(quad.colour[0], quad.colour[1], quad.colour[2]);
        gl.glBegin(GL_QUADS);
        for (const QuadCorner& c : quad.corners) {
            // Must precede the vertex, which takes the texture coordinate current when it is sent.
            if (batch.textured) gl.glTexCoord2f(c.s, c.t);
            if (batch.space == QuadBatch::Space::Screen)
                gl.glVertex2f(c.x, c.y);
            else
                gl.glVertex3f(c.x, c.y, c.z);
        }
        gl.glEnd();
    }
}
