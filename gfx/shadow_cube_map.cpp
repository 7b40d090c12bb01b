/*
 * Creates the cube textures that hold a light's shadow distances, and the framebuffer object used
 * to draw into them one face at a time. Both create() functions check the size, build the owning
 * object before its GL objects and read GL's error at the end, so a failed return frees what was
 * made. Drawing a face takes beginFace(), the caller's draws, then end(); beginFace() accepts only
 * maps of the target's own storage and face size. The storage decides the texel format, how a face
 * is attached and whether the target needs a depth buffer.
 */
#include "gfx/shadow_cube_map.h"

#include <GL/glext.h>

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_dialect.h"
#include "gfx/gl/gl_framebuffer.h"

namespace {

// The arguments of glTexImage2D that depend on the storage. format and type describe the caller's
// texels, yet they must suit internalFormat even when none are sent: GL refuses a depth texture
// with a colour format.
struct TexelFormat {
    GLint internalFormat;
    GLenum format, type;
};

TexelFormat texelFormatOf(ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return {GL_R16, GL_RED, GL_UNSIGNED_SHORT};
        case ShadowCubeStorage::DistanceRgba8:
            return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
        case ShadowCubeStorage::Depth16:
            break;
    }
    // Depth16 leaves the switch to arrive here, so every path returns a format.
    return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT};
}

// A code not listed keeps its number in decimal: 1286 gives "GL error 1286".
std::string errorName(GLenum error) {
    switch (error) {
        case GL_OUT_OF_MEMORY:
            return "GL_OUT_OF_MEMORY";
        case GL_INVALID_ENUM:
            return "GL_INVALID_ENUM";
        case GL_INVALID_VALUE:
            return "GL_INVALID_VALUE";
        case GL_INVALID_OPERATION:
            return "GL_INVALID_OPERATION";
        default:
            return "GL error " + std::to_string(error);
    }
}

// Whether size fits our bound and the driver's limit named by pname; failure says why not.
bool sizeFits(int size, GLenum pname, const char* limitName, std::string& failure) {
    if (size < 1 || size > MaxShadowFaceSize) {
        failure = "a shadow cube face of " + std::to_string(size) + " texels (1 to " +
                  std::to_string(MaxShadowFaceSize) + ")";
        return false;
    }
    // Should the query fail, limit stays 0 and every size is refused.
    GLint limit = 0;
    gl.glGetIntegerv(pname, &limit);
    if (size > limit) {
        failure = "a shadow cube face of " + std::to_string(size) + " texels, beyond the driver's " + limitName +
                  " of " + std::to_string(limit);
        return false;
    }
    return true;
}

// glCheckFramebufferStatus returns 0 when the call itself fails, which comes out as "status 0".
std::string statusName(GLenum status) {
    switch (status) {
        case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT";
        case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
            return "GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT";
        case GL_FRAMEBUFFER_UNSUPPORTED:
            return "GL_FRAMEBUFFER_UNSUPPORTED";
        default:
            return "status " + std::to_string(status);
    }
}

}  // namespace

const char* shadowStorageName(ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return "distance R16";
        case ShadowCubeStorage::DistanceRgba8:
            return "distance RGBA8";
        case ShadowCubeStorage::Depth16:
            break;
    }
    return "depth 16";
}

// Tells the forms drawn as colour from the one drawn as depth. A value added to the enum would
// count as a distance form here, while texelFormatOf and shadowStorageName would treat it as
// Depth16, so these have to change together.
bool isDistanceStorage(ShadowCubeStorage storage) { return storage != ShadowCubeStorage::Depth16; }

int bytesPerShadowTexel(ShadowCubeStorage storage) { return storage == ShadowCubeStorage::DistanceRgba8 ? 4 : 2; }

ShadowCubeStorage distanceStorageFor(bool hasTextureRg) {
    return hasTextureRg ? ShadowCubeStorage::DistanceR16 : ShadowCubeStorage::DistanceRgba8;
}

uint64_t shadowCubeBytes(ShadowCubeStorage storage, int faceSize) {
    if (faceSize < 1 || faceSize > MaxShadowFaceSize) return 0;
    // The factors are widened first, so the product is taken in 64 bits. A face of 512 in distance
    // R16 gives 6 × 512 × 512 × 2 = 3145728 bytes, in distance RGBA8 twice that.
    return 6 * uint64_t(faceSize) * uint64_t(faceSize) * uint64_t(bytesPerShadowTexel(storage));
}

uint64_t shadowTargetBytes(ShadowCubeStorage storage, int faceSize) {
    if (!isDistanceStorage(storage) || faceSize < 1 || faceSize > MaxShadowFaceSize) return 0;
    // One depth buffer serves all six faces, so there is no factor of 6: a face of 512 gives
    // 1048576 bytes.
    return uint64_t(faceSize) * uint64_t(faceSize) * 4;
}

// Fills in the fields only and makes no GL call; name_ stays NoName until create() has a texture.
ShadowCubeMap::ShadowCubeMap(ShadowCubeStorage storage, int faceSize)
    : Texture(GL_TEXTURE_CUBE_MAP), storage_(storage), faceSize_(faceSize) {
    minFilter_ = magFilter_ = GL_NEAREST;
    wrapS_ = wrapT_ = wrapR_ = GL_CLAMP_TO_EDGE;
    width_ = height_ = uint32_t(faceSize);
    internalFormat_ = texelFormatOf(storage).internalFormat;
}

std::unique_ptr<ShadowCubeMap> ShadowCubeMap::create(ShadowCubeStorage storage, int faceSize, std::string& failure) {
    if (!sizeFits(faceSize, GL_MAX_CUBE_MAP_TEXTURE_SIZE, "GL_MAX_CUBE_MAP_TEXTURE_SIZE", failure)) return nullptr;
    std::unique_ptr<ShadowCubeMap> map(new ShadowCubeMap(storage, faceSize));
    // An error left by an earlier call would otherwise be blamed on this map at the glGetError
    // below.
    clearPendingGlErrors();
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    // Stored at once, so that a refusal further down deletes the texture through the destructor. A
    // name of 0 leaves NoName in place, and there is nothing to delete.
    if (name != 0) map->name_ = GLint(name);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, name);
    // Nearest: a filtered distance is no distance of any caster, and the soft lookup takes
    // its own taps.
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Level 0 is the only one allocated.
    gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, 0);
    if (storage == ShadowCubeStorage::Depth16) {
        gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // Lit where the fragment's distance is at most the nearest caster's.
        gl.glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    const TexelFormat f = texelFormatOf(storage);
    // GL treats a cube as complete only when its six faces share one square size and format. The
    // face targets are consecutive values, so adding face walks +X, -X, +Y, -Y, +Z, -Z.
    for (int face = 0; face < 6; ++face)
        gl.glTexImage2D(GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face), 0, f.internalFormat, faceSize, faceSize, 0,
                        f.format, f.type, nullptr);
    gl.glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    const GLenum error = gl.glGetError();
    if (name == 0 || error != GL_NO_ERROR) {
        failure = std::string("the driver refused a ") + shadowStorageName(storage) + " shadow cube of " +
                  std::to_string(faceSize) + " texels a face" +
                  (error != GL_NO_ERROR ? " (" + errorName(error) + ")" : "");
        return nullptr;
    }
    return map;
}

// The base destructor deletes no GL objects, so the texture has to go here.
ShadowCubeMap::~ShadowCubeMap() { destroy(); }

std::unique_ptr<ShadowCubeTarget> ShadowCubeTarget::create(ShadowCubeStorage storage, int faceSize,
                                                           std::string& failure) {
    // Everything below calls through this table, so the entry is tested before anything else.
    if (!glFramebuffer.glGenFramebuffers) {
        failure = "no framebuffer objects";
        return nullptr;
    }
    if (!sizeFits(faceSize, GL_MAX_RENDERBUFFER_SIZE, "GL_MAX_RENDERBUFFER_SIZE", failure)) return nullptr;
    std::unique_ptr<ShadowCubeTarget> target(new ShadowCubeTarget(storage, faceSize));
    clearPendingGlErrors();
    // The names go straight into the target's fields, so its destructor deletes them if create()
    // fails.
    glFramebuffer.glGenFramebuffers(1, &target->framebuffer_);
    glFramebuffer.glBindFramebuffer(GL_FRAMEBUFFER, target->framebuffer_);
    // A colour face has no depth of its own, and without a depth buffer the last caster drawn
    // would win instead of the nearest.
    if (isDistanceStorage(storage)) {
        glFramebuffer.glGenRenderbuffers(1, &target->depthBuffer_);
        glFramebuffer.glBindRenderbuffer(GL_RENDERBUFFER, target->depthBuffer_);
        glFramebuffer.glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, faceSize, faceSize);
        glFramebuffer.glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glFramebuffer.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                                target->depthBuffer_);
    } else {
        // Depth alone: no colour buffer to draw to or read from.
        const GLenum none = GL_NONE;
        glFramebuffer.glDrawBuffers(1, &none);
        gl.glReadBuffer(GL_NONE);
    }
    // Unbound before the check, so a failure also leaves the window's framebuffer bound.
    // Completeness cannot be asked yet, as no face is attached; beginFace() does it.
    glFramebuffer.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLenum error = gl.glGetError();
    if (target->framebuffer_ == 0 || (isDistanceStorage(storage) && target->depthBuffer_ == 0) ||
        error != GL_NO_ERROR) {
        failure = std::string("the driver refused the framebuffer for ") + shadowStorageName(storage) +
                  " shadow cubes of " + std::to_string(faceSize) + " texels a face" +
                  (error != GL_NO_ERROR ? " (" + errorName(error) + ")" : "");
        return nullptr;
    }
    return target;
}

ShadowCubeTarget::~ShadowCubeTarget() {
    if (depthBuffer_ != 0) glFramebuffer.glDeleteRenderbuffers(1, &depthBuffer_);
    if (framebuffer_ != 0) glFramebuffer.glDeleteFramebuffers(1, &framebuffer_);
}

bool ShadowCubeTarget::beginFace(const ShadowCubeMap& map, int face, std::string* failure) {
    // Tested before any GL call, so a refused map or face leaves the bindings and the viewport as
    // they were.
    if (map.storage() != storage_ || map.faceSize() != faceSize_ || face < 0 || face >= 6) {
        if (failure)
            *failure = std::string("a ") + shadowStorageName(map.storage()) + " map of " +
                       std::to_string(map.faceSize()) + " texels, face " + std::to_string(face) + ", for a " +
                       shadowStorageName(storage_) + " target of " + std::to_string(faceSize_);
        return false;
    }
    glFramebuffer.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    const GLenum attachment = isDistanceStorage(storage_) ? GL_COLOR_ATTACHMENT0 : GL_DEPTH_ATTACHMENT;
    // Attaching a face replaces the one before it, which lets one framebuffer serve every face of
    // every matching map.
    glFramebuffer.glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face),
                                         map.texture(), 0);
    // The answer is remembered only when it is good: after a failure the next call asks the driver
    // again.
    if (!checked_) {
        const GLenum status = glFramebuffer.glCheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            if (failure)
                *failure = std::string("the driver cannot draw into ") + shadowStorageName(storage_) +
                           " shadow cubes (" + statusName(status) + ")";
            // Undoes the bind above, so the caller needs no end() after a false return.
            end();
            return false;
        }
        checked_ = true;
    }
    gl.glViewport(0, 0, faceSize_, faceSize_);
    setClearDepth(1.0f);
    if (isDistanceStorage(storage_)) {
        GLfloat previous[4] = {0, 0, 0, 0};
        gl.glGetFloatv(GL_COLOR_CLEAR_VALUE, previous);
        gl.glClearColor(1, 1, 1, 1);  // 1 in every channel: the radius, packed or not
        // glClear obeys the write masks and the scissor test, so these must already let the whole
        // face through when beginFace() is called.
        gl.glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl.glClearColor(previous[0], previous[1], previous[2], previous[3]);
    } else {
        gl.glClear(GL_DEPTH_BUFFER_BIT);
    }
    return true;
}

// The last face stays attached, but with this framebuffer unbound the map can be sampled without
// reading from the texture being drawn.
void ShadowCubeTarget::end() { glFramebuffer.glBindFramebuffer(GL_FRAMEBUFFER, 0); }
