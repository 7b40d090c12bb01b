/*
 * Draws shadow casters into the six faces of a light's cube map, with one program and one index
 * list. appendShadowElements turns the culled triangles of each face into a range of that list;
 * build makes the program and registers it with the renderer; draw then goes through the faces,
 * setting each one's axes and drawing its range. The ranges hold only while the elements keep
 * their places in the buffer drawn from.
 */
#include "render/shadow_caster_pass.h"

#include <GL/glext.h>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/renderer.h"
#include "world/light_cube_cull.h"

namespace {

void setVector(GLint location, const Vec3& v) { gl2.glUniform3f(location, v.x, v.y, v.z); }

}  // namespace

// Appends without clearing, so several cubes can share one list. If elements already holds 12
// indices and face 0 has two triangles, that face gets first 12 and count 6.
ShadowCubeElements appendShadowElements(const LightCubeTriangles& culled, std::span<const GLuint> triangleVertices,
                                        std::vector<GLuint>& elements) {
    ShadowCubeElements faces;
    for (size_t f = 0; f < culled.faces.size(); ++f) {
        faces[f].first = elements.size();
        for (const uint32_t triangle : culled.faces[f]) {
            // Triangle 4 owns entries 12 to 14. One that would run past the end is left out whole,
            // and count, measured afterwards, stays right.
            const size_t at = size_t(triangle) * 3;
            if (at + 3 > triangleVertices.size()) continue;
            elements.insert(elements.end(), triangleVertices.begin() + ptrdiff_t(at),
                            triangleVertices.begin() + ptrdiff_t(at + 3));
        }
        faces[f].count = elements.size() - faces[f].first;
    }
    return faces;
}

ShadowCasterPass::ShadowCasterPass(const ShaderProgram& program, int index, ShadowCubeStorage storage)
    : program_(index),
      storage_(storage),
      light_(program.uniformLocation("shadowLight")),
      faceS_(program.uniformLocation("faceS")),
      faceT_(program.uniformLocation("faceT")),
      faceMajor_(program.uniformLocation("faceMajor")),
      radius_(program.uniformLocation("shadowRadius")) {}

std::unique_ptr<ShadowCasterPass> ShadowCasterPass::build(Renderer& renderer, ShaderLanguage language,
                                                          ShadowCubeStorage storage, std::string& failure) {
    // Tested before anything is compiled, so an impossible pairing fails with a plain message
    // instead of a compiler log.
    if (!shadowFormFits(language, storage)) {
        failure = std::string("shaders of ") + shaderLanguageName(language) + " cannot use " +
                  shadowStorageName(storage) + " shadow cubes";
        return nullptr;
    }
    const ShaderAttribute attributes[] = {{ShadowPositionAttribute, "position"}};
    std::unique_ptr<ShaderProgram> program =
        ShaderProgram::build("shadow caster", shadowCasterVertexSource(language),
                             shadowCasterFragmentSource(language, storage), attributes, failure);
    if (!program) return nullptr;
    // Taken before the move, which leaves program null; the object itself lives on in the
    // renderer.
    const ShaderProgram& made = *program;
    const int index = renderer.addShaderProgram(std::move(program));
    return std::unique_ptr<ShadowCasterPass>(new ShadowCasterPass(made, index, storage));
}

bool ShadowCasterPass::draw(Renderer& renderer, ShadowCubeTarget& target, const ShadowCubeMap& map,
                            const Vec3& centre, float radius, const ShadowCubeElements& faces,
                            std::string* failure) const {
    // The program has to be current before the uniforms below are set, since glUniform calls write
    // to the program in use.
    renderer.requestShaderProgram(program_);
    renderer.apply();
    renderer.applyDepthMask(true);
    setVector(light_, centre);
    gl2.glUniform1fv(radius_, 1, &radius);
    bool drawn = true;
    for (int f = 0; f < CubeFaceCount && drawn; ++f) {
        // Called for a face without triangles too, so each face is begun even when nothing is
        // drawn into it.
        drawn = target.beginFace(map, f, failure);
        if (!drawn) break;
        const CubeFace& face = CubeFaces[size_t(f)];
        setVector(faceS_, face.s);
        setVector(faceT_, face.t);
        setVector(faceMajor_, face.major);
        const ShadowFaceElements& part = faces[size_t(f)];
        // first counts indices but GL wants a byte offset into the bound element buffer: index 12
        // becomes 48.
        if (part.count > 0)
            gl.glDrawElements(GL_TRIANGLES, GLsizei(part.count), GL_UNSIGNED_INT,
                              reinterpret_cast<const void*>(part.first * sizeof(GLuint)));
    }
    // Reached after a failed face as well, so the target is ended either way.
    target.end();
    return drawn;
}
