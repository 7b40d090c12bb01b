#pragma once
// Drawing a light's shadow cube: the caster program of one shader language and storage form,
// and the element lists of the culled triangles (world/light_cube_cull.h) it draws, face after
// face, from the caller's vertex and element buffers. Needs the GL 2.0 and framebuffer tables.
// The program is the renderer's and is bound through it, so that its cache stays true.

#include <GL/gl.h>

#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/cube_faces.h"
#include "base/vector_math.h"
#include "gfx/shader_program.h"
#include "gfx/shadow_cube_map.h"
#include "render/shadow_shaders.h"

struct LightCubeTriangles;

// One face's part of an element buffer of GL_UNSIGNED_INT indices, counted in indices.
struct ShadowFaceElements {
    size_t first = 0;
    size_t count = 0;
};
using ShadowCubeElements = std::array<ShadowFaceElements, CubeFaceCount>;

// Appends the culled triangles' vertex indices face after face (triangleVertices holds three a
// triangle, in the order the triangles were culled in) and returns each face's part.
ShadowCubeElements appendShadowElements(const LightCubeTriangles& culled, std::span<const GLuint> triangleVertices,
                                        std::vector<GLuint>& elements);

class Renderer;

class ShadowCasterPass {
public:
    // The program, added to renderer. Null, with failure the shader's name and the driver's
    // log, when it does not build, or when the language cannot use the form.
    static std::unique_ptr<ShadowCasterPass> build(Renderer& renderer, ShaderLanguage language,
                                                   ShadowCubeStorage storage, std::string& failure);

    ShadowCubeStorage storage() const { return storage_; }

    // Draws the cube of the light at centre with radius (the one the map is for; a pulsing
    // light's largest) into map through target: per face, the face cleared, then its elements
    // of the element array buffer bound now, as triangles, the positions from
    // ShadowPositionAttribute as the caller set it up (enabled, and on a core context inside
    // a vertex array object). The depth test must be on (GL_LESS or GL_LEQUAL); the depth
    // writes and the blending off are sent through renderer, which binds the program (and
    // no texture) and keeps it bound. Leaves the window's framebuffer bound with the viewport
    // the last face's. False, with failure, when the target refuses a face.
    bool draw(Renderer& renderer, ShadowCubeTarget& target, const ShadowCubeMap& map, const Vec3& centre,
              float radius, const ShadowCubeElements& faces, std::string* failure = nullptr) const;

private:
    ShadowCasterPass(const ShaderProgram& program, int index, ShadowCubeStorage storage);
    int program_;  // the renderer's
    ShadowCubeStorage storage_;
    GLint light_, faceS_, faceT_, faceMajor_, radius_;
};
