/*
 * Decides from the GL_VERSION text and the extension list which framebuffer names a context
 * offers, looks the entry points up and publishes them in one shared table. The short overload
 * reads both strings through gl, so it needs a current context, and leaves the decision to the
 * long one. Each exit sets a reason, on success as on failure.
 */
#include "gfx/gl/gl_framebuffer.h"

#include <cstring>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_extensions.h"

GlFramebufferTable glFramebuffer;

namespace {

constexpr const char* EsPrefix = "OpenGL ES ";

std::string versionText(const VersionNumber& v) { return std::to_string(v.major) + "." + std::to_string(v.minor); }

}  // namespace

FramebufferLoad loadFramebufferObjects(GlProcLookup lookup, const char* glVersion,
                                       const std::function<bool(std::string_view)>& hasExtension) {
    // Cleared before the first check, so an early return leaves null pointers, not those of an
    // earlier load.
    glFramebuffer = GlFramebufferTable();
    FramebufferLoad result;
    const bool es = glVersion && std::strncmp(glVersion, EsPrefix, std::strlen(EsPrefix)) == 0;
    VersionNumber version;
    if (!parseVersionNumber(es ? glVersion + std::strlen(EsPrefix) : glVersion, false, version)) {
        result.reason = std::string("no OpenGL version in GL_VERSION \"") + (glVersion ? glVersion : "") + "\"";
        return result;
    }
    const std::string context = (es ? "OpenGL ES " : "OpenGL ") + versionText(version);
    const char* suffix = "";
    if (es) {
        if (version < VersionNumber{3, 0}) {
            result.reason = context + ": framebuffer objects with depth cube maps need ES 3.0";
            return result;
        }
        result.reason = context + " core";
        result.names = FramebufferNames::Core;
    } else if (version < VersionNumber{2, 0}) {
        result.reason = context + ": shadow maps need 2.0";
        return result;
    } else if (version >= VersionNumber{3, 0}) {
        result.reason = context + " core";
        // Asked before the EXT variant, so a driver that lists both gets the unsuffixed names.
        result.names = FramebufferNames::Core;
    } else if (hasExtension("GL_ARB_framebuffer_object")) {
        result.reason = context + " with GL_ARB_framebuffer_object";
        result.names = FramebufferNames::Core;
    } else if (hasExtension("GL_EXT_framebuffer_object")) {
        result.reason = context + " with GL_EXT_framebuffer_object";
        result.names = FramebufferNames::Ext;
        suffix = "EXT";
    } else {
        result.reason = context + " lists neither GL_ARB_framebuffer_object nor GL_EXT_framebuffer_object";
        return result;
    }
    // Filled locally and copied to glFramebuffer only when complete, so a half-filled table is
    // never published.
    GlFramebufferTable table;
    std::string missing;
    auto load = [&](auto& slot, const std::string& name) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(lookup(name.c_str()));
        if (!slot) missing += (missing.empty() ? "" : ", ") + name;
    };
// With the EXT suffix, glBindFramebuffer is looked up as glBindFramebufferEXT but lands in the
// slot with the core name, so callers need one spelling. glDrawBuffers is loaded apart because it
// takes no suffix.
#define PPL_GL_FRAMEBUFFER_LOAD(type, name) load(table.name, std::string(#name) + suffix);
    PPL_GL_FRAMEBUFFER_FUNCTIONS(PPL_GL_FRAMEBUFFER_LOAD)
#undef PPL_GL_FRAMEBUFFER_LOAD
    load(table.glDrawBuffers, "glDrawBuffers");
    if (!missing.empty()) {
        // Takes back the choice made before the lookups, since the table stays empty.
        result.names = FramebufferNames::None;
        result.reason = context + " without " + missing;
        return result;
    }
    glFramebuffer = table;
    result.loaded = true;
    return result;
}

FramebufferLoad loadFramebufferObjects(GlProcLookup lookup) {
    const char* version = gl.glGetString ? reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)) : nullptr;
    return loadFramebufferObjects(lookup, version, [](std::string_view name) {
        const char* list = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        // A null list counts as lacking the extension.
        return list && extensionListHasToken(list, name);
    });
}
