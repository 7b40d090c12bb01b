/*
 * Turns the state a batch asks for into GL calls. The request functions only store wishes; apply()
 * then walks the units, the combiner program, the GLSL program and the blend state in that order,
 * sends what is needed and clears the wishes. Two records decide what is needed: the bound values
 * say what is switched on for drawing, while the held values say what GL still remembers per unit
 * or program kind, even when it is switched off. The sending helpers write to whichever unit is
 * active, so activateUnit must come before them.
 */
#include "gfx/renderer.h"

#include <GL/glext.h>

#include <algorithm>

#include "gfx/combiner_program.h"
#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/shader_program.h"
#include "gfx/texture.h"

namespace {

// GL_TEXTURE0_ARB + 31 is the last unit name there is.
constexpr int MaxTextureUnits = 32;

// The mode values have gaps, so a range test would not do: 4, 5 and 6 lie between Replace and
// Dot3NextUnit and are refused.
bool isTextureMode(int mode) {
    return mode == Modulate || mode == ModulatePrimary || mode == Replace || mode == Dot3NextUnit;
}

// The slot of a texture target, a texture-environment name and a program kind in the
// renderer's record of what GL holds; -1 for one it does not keep.
int targetSlot(GLenum target) {
    // The slots index the four entries heldBinding_ has per unit. A target answering -1 is not
    // remembered, so sendBind sends its bind each time.
    switch (target) {
    case GL_TEXTURE_2D: return 0;
    case GL_TEXTURE_3D: return 1;
    case GL_TEXTURE_CUBE_MAP_ARB: return 2;
    case GL_TEXTURE_2D_ARRAY: return 3;
    default: return -1;
    }
}

// The seven slots must stay below EnvironmentNames, the length of each unit's heldEnvironment_
// row; a new name needs both raised together.
int environmentSlot(GLenum name) {
    switch (name) {
    case GL_TEXTURE_ENV_MODE: return 0;
    case GL_COMBINE_RGB_ARB: return 1;
    case GL_SOURCE0_RGB_ARB: return 2;
    case GL_OPERAND0_RGB_ARB: return 3;
    case GL_SOURCE1_RGB_ARB: return 4;
    case GL_OPERAND1_RGB_ARB: return 5;
    case GL_RGB_SCALE_ARB: return 6;
    default: return -1;
    }
}

// Any target other than the fragment shader's lands in slot 1, so a third program kind would share
// the register combiners' record unless heldProgram_ grows with it.
int programSlot(GLenum target) { return target == GL_FRAGMENT_SHADER_ATI ? 0 : 1; }

}  // namespace

Renderer::Renderer(StateCache cache) : cache_(cache), fixedFunction_(glDialect.fixedFunction()) {
    // Beside the fixed-function stages, the units they have (GLSL programs use no more here),
    // where GL_ARB_multitexture or GL 2.0 (whose core has them) offers more than one;
    // elsewhere the units a fragment program samples.
    GLint driverUnits = 1;
    // When neither branch queries the driver, driverUnits keeps its 1 and only unit 0 is used.
    if (fixedFunction_ && (glExtensions.ARB_multitexture || gl2.glActiveTexture))
        gl.glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &driverUnits);
    else if (!fixedFunction_ && gl2.glActiveTexture)
        gl.glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &driverUnits);
    // The clamp keeps every later GL_TEXTURE0_ARB + unit a valid name and leaves at least one
    // unit: a driver answering 48 gives 32, one answering 0 gives 1.
    unitCount_ = std::clamp(int(driverUnits), 1, MaxTextureUnits);
    if (glDialect.needsVertexArrayObject() && gl2.glGenVertexArrays) {
        gl2.glGenVertexArrays(1, &vertexArray_);
        gl2.glBindVertexArray(vertexArray_);
    }
    const size_t units = size_t(unitCount_);
    boundTexture_.assign(units, -1);
    requestedTexture_.assign(units, -1);
    // Modulate is also GL's own starting mode, so a first apply that asks for Modulate has no mode
    // to send.
    boundMode_.assign(units, Modulate);
    requestedMode_.assign(units, Modulate);
    // Unlike the modes, the held records start as unknown, which makes the first bind per target
    // and the first value per environment name go out.
    heldBinding_.assign(units, {UnknownName, UnknownName, UnknownName, UnknownName});
    std::array<GLint, EnvironmentNames> unknown;
    unknown.fill(UnknownValue);
    heldEnvironment_.assign(units, unknown);
    // Must follow the assigns above, since it fills the request vectors at the size they already
    // have.
    resetRequests();
}

Renderer::~Renderer() {
    // The registry deletes the GL textures left; programs delete their own.
    if (vertexArray_ != 0) {
        gl2.glBindVertexArray(0);
        gl2.glDeleteVertexArrays(1, &vertexArray_);
    }
}

bool Renderer::uploadAll(const std::function<bool(size_t done, size_t slots)>& keepGoing) {
    const bool all = textures_.uploadAll(keepGoing);
    // Runs even when the upload was cut short or partly failed, because the textures sent until
    // then have already changed the active unit's binding.
    afterUploads();
    return all;
}

bool Renderer::upload(int index) {
    const bool sent = textures_.upload(index);
    afterUploads();
    return sent;
}

int Renderer::addUncompressedCopy(int index, GLint format, DxtDecoding decoding) {
    const int copy = textures_.addUncompressedCopy(index, format, decoding);
    afterUploads();
    return copy;
}

int Renderer::addShadowCubeMap(ShadowCubeStorage storage, int faceSize, std::string& failure) {
    std::unique_ptr<ShadowCubeMap> map = ShadowCubeMap::create(storage, faceSize, failure);
    const int index = map ? textures_.adopt(std::move(map)) : -1;
    // Made like an upload: bound on the active unit, then unbound there.
    afterUploads();
    return index;
}

const ShadowCubeMap* Renderer::shadowCubeMap(int index) const {
    return dynamic_cast<const ShadowCubeMap*>(textures_.texture(index));
}

// Puts the records back in step after texture objects were made. The order matters: the held names
// are forgotten first, so that the sendBind at the end finds no match and really rebinds the
// active unit's texture.
void Renderer::afterUploads() {
    // Each upload bound its texture on the active unit, and a failed one deleted its name,
    // which GL may hand out again: what any unit was known to hold is no longer known.
    for (int unit = 0; unit < unitCount_; ++unit) forgetHeldBindings(unit);
    // The texture the active unit draws with goes back in place of the last one uploaded.
    const int bound = activeUnit_ < int(boundTexture_.size()) ? boundTexture_[size_t(activeUnit_)] : -1;
    // Only a texture recorded in boundTexture_ is restored. Where a GLSL batch bound one with
    // nothing enabled, the unit stays unknown and the next applyBinding sends the bind again.
    if (bound >= 0) sendBind(*textures_.texture(bound));
}

void Renderer::forgetHeldBindings(int unit) { heldBinding_[size_t(unit)].fill(UnknownName); }

// Shared start of both program kinds. Only one program can record at a time, and the returned
// index is its position in programs_, which stays valid because slots are appended and not erased.
int Renderer::startProgram(std::unique_ptr<CombinerProgram> program) {
    if (recordingProgram_ != -1) return -1;
    clearPendingGlErrors();  // earlier calls' errors are not the program's
    program->begin();  // binds the new program
    // Recording has displaced whatever program of this kind GL held, so the next sendBindProgram
    // for the kind has to bind again.
    heldProgram_[size_t(programSlot(program->target()))] = -1;
    programs_.push_back(std::move(program));
    recordingProgram_ = int(programs_.size()) - 1;
    return recordingProgram_;
}

int Renderer::addFragmentShaderProgram() {
    if (!glExtensions.ATI_fragment_shader) return -1;
    return startProgram(std::unique_ptr<CombinerProgram>(new FragmentShaderProgram));
}

int Renderer::addRegisterCombinerProgram() {
    if (!glExtensions.NV_register_combiners) return -1;
    return startProgram(std::unique_ptr<CombinerProgram>(new RegisterCombinerProgram));
}

// An index that is not the one now recording is refused without touching the recording or the
// error output. The error read here covers the GL calls since startProgram, which cleared the
// older ones.
bool Renderer::endProgram(int index, GLenum* error) {
    if (index == -1 || index != recordingProgram_) return false;
    recordingProgram_ = -1;
    programs_[size_t(index)]->end();
    const GLenum result = gl.glGetError();
    if (error) *error = result;
    if (result == GL_NO_ERROR) return true;
    // Never requested while recording, so never bound: deleting it is all there is to do.
    programs_[size_t(index)].reset();
    return false;
}

int Renderer::addShaderProgram(std::unique_ptr<ShaderProgram> program) {
    if (!program) return -1;
    shaderPrograms_.push_back(std::move(program));
    return int(shaderPrograms_.size()) - 1;
}

// A unit beyond the count can hold nothing: asking it for nothing is no fault.
bool Renderer::requestTexture(int unit, int index) {
    if (unit < 0 || unit >= unitCount_) return index == -1;
    // Only registration is checked here. A texture that is registered but not uploaded is
    // accepted, and bindableRequest turns it into none at apply time.
    const bool known = index == -1 || texture(index) != nullptr;
    requestedTexture_[size_t(unit)] = known ? index : -1;
    return known;
}

// Reached only through requestModes, which passes units 0 to 3, so just the upper bound is tested.
// Past the count, the default Modulate is accepted as asking for nothing.
bool Renderer::requestMode(int unit, int mode) {
    if (unit >= unitCount_) return mode == Modulate;
    const bool known = isTextureMode(mode);
    requestedMode_[size_t(unit)] = known ? mode : Modulate;
    return known;
}

bool Renderer::requestTextures(int t0) { return requestTexture(0, t0); }

// The longer forms build on the shorter ones and do not stop at a failure: with 99 unregistered
// and 2 registered, requestTextures(99, 2) leaves unit 0 without a texture, still gives unit 1
// texture 2, and returns false.
bool Renderer::requestTextures(int t0, int t1) {
    const bool first = requestTextures(t0);
    return requestTexture(1, t1) && first;
}

bool Renderer::requestTextures(int t0, int t1, int t2) {
    const bool first = requestTextures(t0, t1);
    return requestTexture(2, t2) && first;
}

bool Renderer::requestTextures(int t0, int t1, int t2, int t3) {
    const bool first = requestTextures(t0, t1, t2);
    return requestTexture(3, t3) && first;
}

bool Renderer::requestModes(int m0) { return requestMode(0, m0); }

// As with the textures, each unit's mode is stored before the results are combined, so one refused
// mode does not keep the others from being set.
bool Renderer::requestModes(int m0, int m1) {
    const bool first = requestModes(m0);
    return requestMode(1, m1) && first;
}

bool Renderer::requestModes(int m0, int m1, int m2) {
    const bool first = requestModes(m0, m1);
    return requestMode(2, m2) && first;
}

bool Renderer::requestModes(int m0, int m1, int m2, int m3) {
    const bool first = requestModes(m0, m1, m2);
    return requestMode(3, m3) && first;
}

bool Renderer::requestBlend(GLenum source, GLenum destination) {
    requestedSource_ = source;
    requestedDestination_ = destination;
    return true;
}

bool Renderer::requestProgram(int index) {
    // A program still recording is refused, because apply would bind it in the middle of its own
    // definition. The null test keeps emptied slots out, which the apply functions rely on when
    // they dereference the requested program.
    const bool known = index == -1 || (program(index) != nullptr && index != recordingProgram_);
    requestedProgram_ = known ? index : -1;
    return known;
}

bool Renderer::requestShaderProgram(int index) {
    const bool known = index == -1 || shaderProgram(index) != nullptr;
    requestedShaderProgram_ = known ? index : -1;
    return known;
}

void Renderer::resetRequests() {
    std::fill(requestedTexture_.begin(), requestedTexture_.end(), -1);
    std::fill(requestedMode_.begin(), requestedMode_.end(), int(Modulate));
    requestedProgram_ = -1;
    requestedShaderProgram_ = -1;
    // The pair GL_ONE and GL_ZERO stands for blending off; applyBlend tests for exactly these two.
    requestedSource_ = GL_ONE;
    requestedDestination_ = GL_ZERO;
}

void Renderer::activateUnit(int unit) {
    // The extension's entry point where it is listed, as GL 1.x drivers have it; GL 2.0's otherwise.
    const auto activeTexture = fixedFunction_ && glExtensions.ARB_multitexture ? glExtensions.glActiveTextureARB
                                                                               : gl2.glActiveTexture;
    // Without an entry point there is only unit 0, which GL has active from the start, so leaving
    // activeUnit_ alone stays correct.
    if (!activeTexture || unit < 0 || unit >= unitCount_) return;
    if (cache_ == StateCache::On && unit == activeUnit_) return;
    activeTexture(GLenum(GL_TEXTURE0_ARB + unit));
    ++counters_.callsSent;
    activeUnit_ = unit;
}

bool Renderer::applyBlend(GLenum source, GLenum destination) {
    const bool cached = cache_ == StateCache::On;
    // Source times one plus destination times zero is the plain source, so blending is switched
    // off instead. The factors last sent stay recorded: going from one blend to off and back to
    // the same blend costs one disable and one enable, and no glBlendFunc.
    if (source == GL_ONE && destination == GL_ZERO) {
        if (blendingEnabled_ || !cached) disable(GL_BLEND);
        blendingEnabled_ = false;
        return true;
    }
    // The first real blend gets past this test, since the recorded start values are the pair
    // handled above.
    if (!cached || source != currentSource_ || destination != currentDestination_) {
        gl.glBlendFunc(source, destination);
        ++counters_.callsSent;
        currentSource_ = source;
        currentDestination_ = destination;
    } else {
        ++counters_.callsSkipped;
    }
    if (!cached || !blendingEnabled_) {
        enable(GL_BLEND);
        blendingEnabled_ = true;
    } else {
        ++counters_.callsSkipped;
    }
    return true;
}

void Renderer::applyColour(float red, float green, float blue) {
    // The alpha of 1 is what glColor3f sets in GL, so applyColour(1, 0, 0) followed by the
    // four-component {1, 0, 0, 1} sends only the first.
    if (colourChanges({red, green, blue, 1.0f})) gl.glColor3f(red, green, blue);
}

void Renderer::applyColour(const float* rgba) {
    if (colourChanges({rgba[0], rgba[1], rgba[2], rgba[3]})) gl.glColor4fv(rgba);
}

void Renderer::applyDepthMask(bool write) {
    // The flag is kept as a GLenum so it can share valueChanges; its unknown start value equals
    // neither GL_TRUE nor GL_FALSE, so the first request goes out.
    if (valueChanges(currentDepthMask_, write ? GL_TRUE : GL_FALSE)) gl.glDepthMask(write ? GL_TRUE : GL_FALSE);
}

void Renderer::applyDepthFunction(GLenum function) {
    if (valueChanges(currentDepthFunction_, function)) gl.glDepthFunc(function);
}

// glLoadMatrixf writes to the matrix selected by glMatrixMode, so the mode is set before each
// load. Which mode is selected afterwards depends on what was sent, so other matrix code has to
// select its own.
void Renderer::applyMatrices(const Mat4& projection, const Mat4& modelview) {
    if (matrixChanges(currentProjection_, projection)) {
        gl.glMatrixMode(GL_PROJECTION);
        gl.glLoadMatrixf(projection.data());
    }
    if (matrixChanges(currentModelview_, modelview)) {
        gl.glMatrixMode(GL_MODELVIEW);
        gl.glLoadMatrixf(modelview.data());
    }
}

// Updates the record and the counters before the caller sends, so a true answer obliges the caller
// to make the call. One matrix counts as one call sent, although it takes two GL calls.
bool Renderer::matrixChanges(Mat4& current, const Mat4& wanted) {
    if (cache_ == StateCache::On && current == wanted) {
        ++counters_.callsSkipped;
        return false;
    }
    current = wanted;
    ++counters_.callsSent;
    return true;
}

bool Renderer::valueChanges(GLenum& current, GLenum wanted) {
    if (cache_ == StateCache::On && current == wanted) {
        ++counters_.callsSkipped;
        return false;
    }
    current = wanted;
    ++counters_.callsSent;
    return true;
}

bool Renderer::colourChanges(const std::array<float, 4>& colour) {
    if (cache_ == StateCache::On && colour == currentColour_) {
        ++counters_.callsSkipped;
        return false;
    }
    currentColour_ = colour;
    ++counters_.callsSent;
    return true;
}

bool Renderer::apply() {
    ++counters_.applies;
    const bool cached = cache_ == StateCache::On;
    // A GLSL program reads the units' bindings alone: nothing is enabled for it, and a context
    // without the fixed-function stages has nothing to enable.
    const bool shaded = requestedShaderProgram_ != -1 || !fixedFunction_;
    for (int unit = 0; unit < unitCount_; ++unit) {
        // Targets enabled by an earlier batch stay enabled and stay recorded in boundTexture_, so
        // the next apply without a GLSL program still finds them and can disable or reuse them.
        // Requested modes are not sent on this path.
        if (shaded)
            applyBinding(unit);
        else
            cached ? applyUnit(unit) : applyWholeUnit(unit);
    }
    // Also runs under a GLSL program: with no combiner program requested, it releases the one the
    // batch before left on.
    if (fixedFunction_) cached ? applyProgram() : applyWholeProgram();
    applyShaderProgram();
    applyBlend(requestedSource_, requestedDestination_);
    // Comes last because every step above reads the requests.
    resetRequests();
    return true;
}

int Renderer::bindableRequest(int unit) const {
    const int index = requestedTexture_[size_t(unit)];
    return index != -1 && textures_.texture(index)->hasGlTexture() ? index : -1;
}

void Renderer::applyBinding(int unit) {
    const int requested = bindableRequest(unit);
    // A unit with no request keeps the binding it has; unlike applyUnit, nothing is released here.
    if (requested == -1) return;
    Texture& texture = *textures_.texture(requested);
    const int slot = targetSlot(texture.target());
    // A unit holds one texture per target at the same time. If it holds name 5 as 2D and name 9 as
    // cube map, asking for the cube map finds 9 in its own slot and sends nothing, whichever was
    // used last.
    const bool held = slot >= 0 && heldBinding_[size_t(unit)][size_t(slot)] == GLuint(texture.name());
    if (cache_ == StateCache::On && held) {
        ++counters_.callsSkipped;
    } else {
        activateUnit(unit);
        sendBind(texture);
    }
    // A texture of the same target now stands where the fixed-function stages had one enabled.
    int& bound = boundTexture_[size_t(unit)];
    // If texture 3 was the enabled 2D texture and a GLSL batch binds texture 7, also 2D, recording
    // 7 makes a later fixed-function request for 3 bind again instead of being skipped. A cube map
    // would leave the 2D binding, and the record, as they were.
    if (bound != -1 && textures_.texture(bound)->target() == texture.target()) bound = requested;
}

// The unit is selected only when something is sent for it.
void Renderer::applyUnit(int unit) {
    const int requested = bindableRequest(unit);
    int& bound = boundTexture_[size_t(unit)];
    if (requested == -1) {
        // The unit's mode stays as it is, in GL and in the cache.
        if (bound != -1) {
            activateUnit(unit);
            Texture& old = *textures_.texture(bound);
            old.unbind();
            disable(old.target());
            bound = -1;
        }
        return;
    }
    Texture& texture = *textures_.texture(requested);
    // Three cases: from nothing, the target is enabled and the texture bound; from another
    // texture, the target is switched only if it differs; from the same texture, nothing is sent.
    if (bound == -1) {
        activateUnit(unit);
        enable(texture.target());
        sendBind(texture);
    } else if (bound != requested) {
        activateUnit(unit);
        Texture& old = *textures_.texture(bound);
        old.unbind();
        // With several targets enabled on a unit, GL samples the cube map before 3D and 3D before
        // 2D, so an old cube map left enabled would hide a new 2D texture.
        if (old.target() != texture.target()) {
            disable(old.target());
            enable(texture.target());
        }
        sendBind(texture);
    } else {
        ++counters_.callsSkipped;
    }
    bound = requested;
    const int mode = requestedMode_[size_t(unit)];
    // The mode is compared separately from the texture, so the unit may not have been selected
    // above; glTexEnvi writes to the active one.
    if (mode != boundMode_[size_t(unit)]) {
        activateUnit(unit);
        sendMode(unit, mode);
        boundMode_[size_t(unit)] = mode;
    } else {
        ++counters_.callsSkipped;
    }
}

// The uncached counterpart of applyUnit. It does not trust boundTexture_ to tell which targets are
// enabled, but disables each one other than the wanted target.
void Renderer::applyWholeUnit(int unit) {
    activateUnit(unit);
    const int requested = bindableRequest(unit);
    const GLenum wanted = requested == -1 ? GLenum(GL_NONE) : textures_.texture(requested)->target();
    int& bound = boundTexture_[size_t(unit)];
    if (bound != -1) textures_.texture(bound)->unbind();
    const GLenum targets[] = {GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP_ARB};
    // Disabling a target the driver does not know would raise a GL error, so only the offered ones
    // are touched. With no texture wanted, GL_NONE matches none of them and all offered targets go
    // off.
    const bool offered[] = {true, glExtensions.EXT_texture3D, glExtensions.ARB_texture_cube_map};
    for (size_t i = 0; i < 3; ++i)
        if (offered[i] && targets[i] != wanted) disable(targets[i]);
    bound = requested;
    if (requested == -1) return;
    Texture& texture = *textures_.texture(requested);
    enable(texture.target());
    sendBind(texture);
    sendMode(unit, requestedMode_[size_t(unit)]);
    boundMode_[size_t(unit)] = requestedMode_[size_t(unit)];
}

void Renderer::applyProgram() {
    const int requested = requestedProgram_;
    if (requested == boundProgram_) {
        if (requested != -1) ++counters_.callsSkipped;
        return;
    }
    // The equality test above has returned already, so requested cannot be -1 here.
    if (boundProgram_ == -1) {
        CombinerProgram& program = *programs_[size_t(requested)];
        sendBindProgram(requested);
        enable(program.target());
    } else if (requested != -1) {
        CombinerProgram& old = *programs_[size_t(boundProgram_)];
        CombinerProgram& program = *programs_[size_t(requested)];
        old.unbind();
        // Programs of one kind share the enable; only a change of kind switches it.
        if (old.target() != program.target()) disable(old.target());
        sendBindProgram(requested);
        if (old.target() != program.target()) enable(program.target());
    } else {
        CombinerProgram& old = *programs_[size_t(boundProgram_)];
        old.unbind();
        disable(old.target());
    }
    boundProgram_ = requested;
}

// Disables each offered kind except the wanted one whatever the record says. The extension flags
// keep unknown capabilities away from glDisable, which would raise an error.
void Renderer::applyWholeProgram() {
    if (boundProgram_ != -1) programs_[size_t(boundProgram_)]->unbind();
    const GLenum wanted = requestedProgram_ == -1 ? GLenum(GL_NONE) : programs_[size_t(requestedProgram_)]->target();
    if (glExtensions.ATI_fragment_shader && wanted != GL_FRAGMENT_SHADER_ATI) disable(GL_FRAGMENT_SHADER_ATI);
    if (glExtensions.NV_register_combiners && wanted != GL_REGISTER_COMBINERS_NV) disable(GL_REGISTER_COMBINERS_NV);
    boundProgram_ = requestedProgram_;
    if (requestedProgram_ == -1) return;
    sendBindProgram(requestedProgram_);
    enable(wanted);
}

void Renderer::applyShaderProgram() {
    const int requested = requestedShaderProgram_;
    // Without the GL 2.0 table no program was ever made, and there is nothing to unbind.
    if (!gl2.glUseProgram) return;
    // Called with no program requested too: after a GLSL batch, this is what sends glUseProgram(0)
    // and gives drawing back to the fixed-function stages.
    if (cache_ == StateCache::On && requested == boundShaderProgram_) {
        if (requested != -1) ++counters_.callsSkipped;
        return;
    }
    gl2.glUseProgram(requested == -1 ? 0 : shaderPrograms_[size_t(requested)]->id());
    ++counters_.callsSent;
    boundShaderProgram_ = requested;
}

// The unit must already be active, because texEnv takes no unit; the parameter serves only to name
// texture sources.
void Renderer::sendMode(int unit, int mode) {
    switch (mode) {
    case Modulate: texEnv(GL_TEXTURE_ENV_MODE, GL_MODULATE); break;
    case Replace: texEnv(GL_TEXTURE_ENV_MODE, GL_REPLACE); break;
    // The unit's own texture is not among the sources, yet one has to be requested, since the mode
    // is sent only for a unit with a texture. On unit 0, GL takes the previous result to be the
    // primary colour itself.
    case ModulatePrimary:
        texEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        texEnv(GL_COMBINE_RGB_ARB, GL_MODULATE);
        texEnv(GL_SOURCE0_RGB_ARB, GL_PREVIOUS_ARB);
        texEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        texEnv(GL_SOURCE1_RGB_ARB, GL_PRIMARY_COLOR_ARB);
        texEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        texEnv(GL_RGB_SCALE_ARB, 1);
        break;
    case Dot3NextUnit:
        texEnv(GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
        // The dot product is 4 times the sum of (a - 0.5)(b - 0.5) over red, green and blue,
        // written to all four channels. Two texels of (0.5, 0.5, 1) give 4 × 0.25 = 1, full
        // brightness.
        texEnv(GL_COMBINE_RGB_ARB, GL_DOT3_RGBA_ARB);
        texEnv(GL_SOURCE0_RGB_ARB, GL_TEXTURE0_ARB + unit);
        texEnv(GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
        // On unit 0 this names unit 1's texture, so the batch has to request a texture there as
        // well.
        texEnv(GL_SOURCE1_RGB_ARB, GL_TEXTURE0_ARB + unit + 1);
        texEnv(GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
        texEnv(GL_RGB_SCALE_ARB, 1);
        break;
    default: break;
    }
}

void Renderer::sendBind(Texture& texture) {
    const int slot = targetSlot(texture.target());
    GLuint* held = slot < 0 ? nullptr : &heldBinding_[size_t(activeUnit_)][size_t(slot)];
    // Still bound there: the target was only disabled since.
    if (held && cache_ == StateCache::On && *held == GLuint(texture.name())) return;
    // The name is recorded only after a successful bind; a failed one is neither counted nor
    // recorded.
    if (!texture.bind()) return;
    ++counters_.callsSent;
    if (held) *held = GLuint(texture.name());
}

void Renderer::sendBindProgram(int index) {
    CombinerProgram& program = *programs_[size_t(index)];
    int& held = heldProgram_[size_t(programSlot(program.target()))];
    // GL still holds it: its kind was only disabled since.
    if (cache_ == StateCache::On && held == index) return;
    program.bind();
    ++counters_.callsSent;
    held = index;
}

// Sends without consulting any record; the callers decide whether it is needed. For texture
// targets it acts on the active unit.
void Renderer::enable(GLenum capability) {
    gl.glEnable(capability);
    ++counters_.callsSent;
}

void Renderer::disable(GLenum capability) {
    gl.glDisable(capability);
    ++counters_.callsSent;
}

void Renderer::texEnv(GLenum name, GLint value) {
    const int slot = environmentSlot(name);
    GLint* held = slot < 0 ? nullptr : &heldEnvironment_[size_t(activeUnit_)][size_t(slot)];
    // A unit keeps its combine settings while in another mode.
    if (held && cache_ == StateCache::On && *held == value) return;
    gl.glTexEnvi(GL_TEXTURE_ENV, name, value);
    ++counters_.callsSent;
    if (held) *held = value;
}

bool Renderer::shutdown() {
    for (int unit = 0; unit < unitCount_; ++unit) {
        int& bound = boundTexture_[size_t(unit)];
        if (bound == -1) continue;
        // Selected first: a target disabled on another unit would leave this one enabled.
        activateUnit(unit);
        Texture& texture = *textures_.texture(bound);
        texture.unbind();
        disable(texture.target());
        // Cleared before the textures are destroyed, so that no later apply looks up the old one
        // through this index.
        bound = -1;
    }
    textures_.destroyAll();
    // GL falls back to no texture wherever a deleted one was bound.
    for (int unit = 0; unit < unitCount_; ++unit) forgetHeldBindings(unit);
    return true;
}

int Renderer::unitCount() const { return unitCount_; }

const RenderStateCounters& Renderer::counters() const { return counters_; }


// Null also stands for a slot whose program GL rejected, so callers must test the result even for
// an index endProgram was given.
CombinerProgram* Renderer::program(int index) const {
    if (index < 0 || index >= int(programs_.size())) return nullptr;
    return programs_[size_t(index)].get();
}

// Counts slots, including those emptied by a rejected program.
int Renderer::programCount() const { return int(programs_.size()); }

ShaderProgram* Renderer::shaderProgram(int index) const {
    if (index < 0 || index >= int(shaderPrograms_.size())) return nullptr;
    return shaderPrograms_[size_t(index)].get();
}

int Renderer::boundTexture(int unit) const {
    return unit >= 0 && unit < unitCount_ ? boundTexture_[size_t(unit)] : -1;
}

// A unit whose texture was released still reports the mode it last had, because applyUnit leaves
// the mode in place.
int Renderer::boundMode(int unit) const { return unit >= 0 && unit < unitCount_ ? boundMode_[size_t(unit)] : -1; }

int Renderer::boundProgram() const { return boundProgram_; }
