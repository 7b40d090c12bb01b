#pragma once
// The one owner of every texture object (its TextureRegistry), combiner program and GLSL
// program, and the only code that changes texture units, texture environments, the bound
// programs, blending, the depth writes and function and the current colour. Drawing
// code writes requests, then apply() compares them with a cache of what GL holds, sends
// only what differs and resets every request to its default (no textures, Modulate, no
// program, no GLSL program, blending off), so no batch inherits another's state: code that
// draws with the fixed-function stages after a GLSL batch gets them back with its apply.
//
// With a GLSL program requested (and on a context without the fixed-function stages, always)
// apply binds the units' requested textures and enables nothing: the texture targets, the
// texture environments, the current colour and the matrices are the fixed-function stages'
// state, which only the drawing without a program sets.
//
// Registry indices are handles everywhere; -1 means none. An index or unit outside the
// registry or the unit count is treated as -1 where it is requested (and the request
// answers false). A texture without a GL texture (never uploaded, or its upload failed)
// is applied as none: the unit is disabled and the cache records -1, so the cache never
// claims a binding GL does not have. A unit is selected (glActiveTextureARB) only when
// something is sent for it.

#include <GL/gl.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/matrix.h"
#include "gfx/shadow_cube_map.h"
#include "gfx/texture_registry.h"
#include "image/image.h"

class CombinerProgram;
class ShaderProgram;
class Texture;

enum TextureMode : int {
    Modulate = 1,         // texture times the incoming colour (the GL default)
    ModulatePrimary = 2,  // combine: previous unit's result times the primary colour
    Replace = 3,          // texture colour and alpha replace the fragment's
    Dot3NextUnit = 7,     // combine: dot3 of this unit's texture with the next unit's
};

// Running totals of the state the renderer sent and saved; a frame reads the difference.
struct RenderStateCounters {
    uint64_t applies = 0;
    uint64_t callsSent = 0;     // GL state calls sent: binds, enables, disables, texture env, program,
                                // GLSL program, blend, colour, matrices (unit switches included)
    uint64_t callsSkipped = 0;  // requested state found already set in the cache: no call. One per
                                // piece: a unit's texture, a unit's mode, the program, the blend
                                // factors, blending on, the colour, a matrix. Requests for nothing that is on
                                // count nothing.
};

class Renderer {
public:
    // Off is the debugging aid: every apply sends the whole requested state, whatever GL
    // holds: every unit selected, the texture targets it does not use disabled, its texture
    // bound and its mode sent; the program and the blend state likewise.
    enum class StateCache { On, Off };

    // Needs a current context, the gl table and the extension registry loaded.
    explicit Renderer(StateCache cache = StateCache::On);
    ~Renderer();  // deletes textures and programs: the context must still be current
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Texture registration (TextureRegistry): the index of the new texture, or -1.
    int addTexture(const char* path) { return textures_.addTexture(path); }
    int addImageTexture(Image image) { return textures_.addImageTexture(std::move(image)); }
    int addNormalizationCubeMap(int size) { return textures_.addNormalizationCubeMap(size); }
    int addNormalizationLayers(int size) { return textures_.addNormalizationLayers(size); }
    int addAttenuationVolume(int size) { return textures_.addAttenuationVolume(size); }
    int addLightVectorVolume(int size) { return textures_.addLightVectorVolume(size); }
    bool makeNormalMap(int index) { return textures_.makeNormalMap(index); }
    bool setTextureInternalFormat(int index, GLint format) { return textures_.setTextureInternalFormat(index, format); }
    bool keepTexelsAfterUpload(int index) { return textures_.keepTexelsAfterUpload(index); }
    // Uploaded at once (TextureRegistry::addUncompressedCopy).
    int addUncompressedCopy(int index, GLint format, DxtDecoding decoding);
    // A light's shadow cube (gfx/shadow_cube_map.h), made now with its GL texture, which the
    // cache then knows nothing of: -1, with failure saying why, when GL refused it.
    int addShadowCubeMap(ShadowCubeStorage storage, int faceSize, std::string& failure);
    // The shadow cube of a registry index; null for any other texture.
    const ShadowCubeMap* shadowCubeMap(int index) const;
    // Uploads every texture in registry order that was not uploaded yet; false when any of
    // them sent nothing. Large textures take long: keepGoing, when given, is asked before each
    // upload (with the count done and the count of slots), and false ends the uploads there,
    // the rest left without a GL texture (false is returned).
    bool uploadAll(const std::function<bool(size_t done, size_t slots)>& keepGoing = nullptr);
    // One texture registered after the others went up; false when it sent nothing.
    bool upload(int index);

    // Program registration: creates the program and starts recording; the caller issues its
    // GL calls, then endProgram. Appended, never reusing slots. -1 when the extension's flag
    // is not set or another program is still recording.
    int addFragmentShaderProgram();
    int addRegisterCombinerProgram();
    // Stops recording; false when GL rejected the program (glGetError after the end): the
    // program is then deleted and its slot stays empty, and error (when given) takes GL's code.
    bool endProgram(int index, GLenum* error = nullptr);
    // A linked GLSL program, taken over; appended, never reusing slots. -1 for null.
    int addShaderProgram(std::unique_ptr<ShaderProgram> program);

    // Requests, per unit from unit 0 up; units not named keep their request. No GL calls.
    // False when an index, unit or mode was out of range and taken as none (Modulate).
    bool requestTextures(int t0);
    bool requestTextures(int t0, int t1);
    bool requestTextures(int t0, int t1, int t2);
    bool requestTextures(int t0, int t1, int t2, int t3);
    // One unit's texture: for the units past the fourth.
    bool requestTexture(int unit, int index);
    bool requestModes(int m0);
    bool requestModes(int m0, int m1);
    bool requestModes(int m0, int m1, int m2);
    bool requestModes(int m0, int m1, int m2, int m3);
    bool requestBlend(GLenum source, GLenum destination);
    bool requestProgram(int index);
    // A GLSL program (addShaderProgram's index, -1 none): while one is bound it replaces the
    // fixed-function stages and the combiner program, but units keep their textures, which
    // its samplers read. Its uniforms are set by the caller after the apply that binds it.
    bool requestShaderProgram(int index);
    void resetRequests();

    // Immediate: GL calls at once, cache kept in step.
    void activateUnit(int unit);
    bool applyBlend(GLenum source, GLenum destination);
    bool apply();
    // The current colour, sent only when it differs from the one last sent through here (always
    // with the cache off); unknown at the start, so the first is always sent. The three-component
    // form sets alpha 1. Drawing code sets the colour only through these, or the cache is wrong.
    void applyColour(float red, float green, float blue);
    void applyColour(const float* rgba);
    // Depth writes and the depth test's function, likewise sent only when they differ from
    // what was last sent through here; unknown at the start.
    void applyDepthMask(bool write);
    void applyDepthFunction(GLenum function);
    // The fixed-function stages' projection and modelview matrices, loaded only when either
    // differs from what was last loaded through here; unknown at the start. GLSL programs
    // take theirs as uniforms and ignore these.
    void applyMatrices(const Mat4& projection, const Mat4& modelview);

    // Releases the units, each selected first, and deletes every GL texture. The program and
    // blending stay as they are; an apply without requests before it releases them too.
    bool shutdown();

    int unitCount() const;
    const RenderStateCounters& counters() const;

    // The registries: null for an index outside them (or a program GL rejected).
    Texture* texture(int index) const { return textures_.texture(index); }
    int textureCount() const { return textures_.count(); }
    CombinerProgram* program(int index) const;
    int programCount() const;
    ShaderProgram* shaderProgram(int index) const;
    int shaderProgramCount() const { return int(shaderPrograms_.size()); }
    // What the cache says GL holds: -1 for none, and for a unit outside the count.
    int boundTexture(int unit) const;
    int boundMode(int unit) const;
    int boundProgram() const;
    int boundShaderProgram() const { return boundShaderProgram_; }
    int activeUnit() const { return activeUnit_; }
    bool blendingEnabled() const { return blendingEnabled_; }

private:
    int startProgram(std::unique_ptr<CombinerProgram> program);
    bool requestMode(int unit, int mode);
    // The requested texture of a unit, or -1 when it has no GL texture to bind.
    int bindableRequest(int unit) const;
    void applyUnit(int unit);
    void applyWholeUnit(int unit);
    // For a GLSL program: the unit's requested texture bound, no target enabled.
    void applyBinding(int unit);
    void applyProgram();
    void applyWholeProgram();
    void applyShaderProgram();
    void sendMode(int unit, int mode);
    void sendBind(Texture& texture);
    void sendBindProgram(int index);
    void forgetHeldBindings(int unit);
    void afterUploads();
    void enable(GLenum capability);
    void disable(GLenum capability);
    void texEnv(GLenum name, GLint value);
    // True (and the cache updated) when the colour must be sent.
    bool colourChanges(const std::array<float, 4>& colour);
    // The same for one remembered value, such as the depth function.
    bool valueChanges(GLenum& current, GLenum wanted);
    bool matrixChanges(Mat4& current, const Mat4& wanted);

    StateCache cache_;
    // The context has the fixed-function stages (gl_dialect.h): texture targets are enabled,
    // environments, colours and matrices sent, only there.
    bool fixedFunction_;
    // Kept bound for the renderer's life where the context draws only with one (core).
    GLuint vertexArray_ = 0;
    // Programs before textures: members go in reverse, so the textures are deleted first.
    std::vector<std::unique_ptr<CombinerProgram>> programs_;
    std::vector<std::unique_ptr<ShaderProgram>> shaderPrograms_;
    TextureRegistry textures_;
    int unitCount_ = 1;
    int recordingProgram_ = -1;  // begun and not yet ended
    int activeUnit_ = 0;
    std::vector<int> boundTexture_;
    std::vector<int> requestedTexture_;
    std::vector<int> boundMode_;
    std::vector<int> requestedMode_;
    int requestedProgram_ = -1;
    int boundProgram_ = -1;
    int requestedShaderProgram_ = -1;
    int boundShaderProgram_ = -1;
    GLenum requestedSource_ = GL_ONE;
    GLenum requestedDestination_ = GL_ZERO;
    GLenum currentSource_ = GL_ONE;
    GLenum currentDestination_ = GL_ZERO;
    bool blendingEnabled_ = false;
    // NaN never compares equal: unknown until the first colour is sent.
    std::array<float, 4> currentColour_{NAN, NAN, NAN, NAN};
    static constexpr GLenum UnknownDepthState = ~0u;
    GLenum currentDepthMask_ = UnknownDepthState;
    GLenum currentDepthFunction_ = UnknownDepthState;
    static Mat4 unknownMatrix() {
        Mat4 unknown;
        unknown.m.fill(NAN);
        return unknown;
    }
    Mat4 currentProjection_ = unknownMatrix();
    Mat4 currentModelview_ = unknownMatrix();
    RenderStateCounters counters_;
    // What GL holds whatever is enabled: a disabled target keeps its binding, a unit left in
    // Modulate keeps its combine settings and a disabled program kind keeps its program. So
    // enabling them again sends only what differs. Per unit, the name bound to each texture
    // target (2D, 3D, cube map, 2D array) and each texture-environment value sent; per program kind
    // (fragment shader, register combiners), the program last bound. Unknown after uploads
    // and deletions, and at the start.
    static constexpr GLuint UnknownName = ~0u;
    static constexpr GLint UnknownValue = -0x7fffffff;
    static constexpr int EnvironmentNames = 7;
    std::vector<std::array<GLuint, 4>> heldBinding_;
    std::vector<std::array<GLint, EnvironmentNames>> heldEnvironment_;
    std::array<int, 2> heldProgram_{-1, -1};
};
