#include "gfx/gl/gl_extensions.h"

#include <algorithm>
#include <cstring>

#include "gfx/gl/gl_dialect.h"

#include "gfx/gl/gl2_core.h"

GlExtensions glExtensions;

bool extensionListHasToken(std::string_view list, std::string_view name) {
    if (name.empty() || name.find(' ') != std::string_view::npos) return false;
    for (size_t start = 0;;) {
        // glibc's memmem is several times faster than string_view::find on these strings, where
        // nearly every token starts with the same "GL_".
        const void* found = memmem(list.data() + start, list.size() - start, name.data(), name.size());
        if (!found) return false;
        const size_t at = size_t(static_cast<const char*>(found) - list.data());
        const size_t end = at + name.size();
        if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
        // A name holds no space, so no accepted occurrence can begin inside a rejected one.
        start = end;
    }
}

bool GlExtensions::isSupported(const char* name) {
    // A name that can never match is answered before the driver is asked for anything.
    if (!name || !*name || std::strchr(name, ' ')) return false;
    if (!glStringFetched_) {
        glString_ = driverExtensionList();
        glStringFetched_ = true;
    }
    return extensionListHasToken(glString_, name);
}

std::string driverExtensionList() {
    // A core context has no string: glGetString(GL_EXTENSIONS) is an error there.
    if (glDialect.listsExtensionsByIndex()) {
        std::string list;
        GLint count = 0;
        if (gl.glGetStringi && gl.glGetIntegerv) gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
        constexpr GLint MaxTokens = 100000;  // a driver answering nonsense must not take all memory
        for (GLint i = 0; i < std::min(count, MaxTokens); ++i) {
            const GLubyte* token = gl.glGetStringi(GL_EXTENSIONS, GLuint(i));
            if (!token) continue;
            if (!list.empty()) list += ' ';
            list += reinterpret_cast<const char*>(token);
        }
        return list;
    }
    // No string (no context, or a driver that answers null) is an empty list, kept like any other.
    const GLubyte* driverString = gl.glGetString ? gl.glGetString(GL_EXTENSIONS) : nullptr;
    return driverString ? reinterpret_cast<const char*>(driverString) : "";
}

bool GlExtensions::isWglSupported(const char* name) {
    // Linux has no WGL string. The WGL_EXT_extensions_string row's wglGetExtensionsStringARB is
    // never asked for: GLX hands out a stub for any name, and calling that one would crash. So
    // every query takes the path of a driver without a WGL string and answers from the GL one.
    return isSupported(name);
}

bool GlExtensions::decideGlString(bool& flag, const char* token, GlProcLookup) {
    flag = isSupported(token);
    return flag;
}

bool GlExtensions::decideWglString(bool& flag, const char* token, GlProcLookup) {
    flag = isWglSupported(token);
    return flag;
}

bool GlExtensions::decideEitherCombineName(bool& flag, const char* token, GlProcLookup) {
    flag = isSupported("GL_EXT_texture_env_combine") || isSupported(token);
    return false;
}

bool GlExtensions::decideS3tcEitherName(bool& flag, const char* token, GlProcLookup) {
    flag = isSupported(token) || isSupported("GL_WEBGL_compressed_texture_s3tc");
    return flag;
}

bool GlExtensions::decideTexture3DOrCore(bool& flag, const char* token, GlProcLookup lookup) {
    // GLX hands out a pointer for any name, so the core entry point counts only where the
    // context's version has it.
    const bool listed = isSupported(token);
    flag = listed || contextHasCoreTexture3D();
    glTexImage3D =
        flag ? reinterpret_cast<PFNGLTEXIMAGE3DPROC>(lookup(listed ? "glTexImage3DEXT" : "glTexImage3D")) : nullptr;
    return false;
}

bool GlExtensions::contextHasCoreTexture3D() const {
    // Read from the version string (as the dialect reads it) rather than glDialect alone, so
    // that a recording GL's answer counts too.
    const GLubyte* text = gl.glGetString ? gl.glGetString(GL_VERSION) : nullptr;
    GlDialect dialect = describeGlDialect(reinterpret_cast<const char*>(text), 0, 0);
    return dialect.version != VersionNumber{} && dialect.texture3DCore();
}

bool GlExtensions::decideSharedBlendEquation(bool& flag, const char* token, GlProcLookup) {
    flag = isSupported(token);
    return flag || EXT_blend_minmax;
}

void GlExtensions::load(GlProcLookup lookup) {
#define PPL_GL_LOAD_ENTRY_POINT(type, name) name = reinterpret_cast<type>(lookup(#name));
#define PPL_GL_LOAD_ROW(flag, token, test)         \
    if (decide##test(flag, token, lookup)) {       \
        PPL_GL_PROCS_##flag(PPL_GL_LOAD_ENTRY_POINT) \
    }
    PPL_GL_EXTENSION_ROWS(PPL_GL_LOAD_ROW)
#undef PPL_GL_LOAD_ROW
#undef PPL_GL_LOAD_ENTRY_POINT
}

std::vector<const char*> GlExtensions::dropExtensionsWithoutEntryPoints() {
    std::vector<const char*> dropped;
#define PPL_GL_PRESENT(type, name) &&name != nullptr
#define PPL_GL_CLEAR(type, name) name = nullptr;
#define PPL_GL_DROP_ROW(flag, token, test)                   \
    if (flag && !(true PPL_GL_PROCS_##flag(PPL_GL_PRESENT))) { \
        flag = false;                                          \
        PPL_GL_PROCS_##flag(PPL_GL_CLEAR)                      \
        dropped.push_back(token);                              \
    }
    PPL_GL_EXTENSION_ROWS(PPL_GL_DROP_ROW)
#undef PPL_GL_DROP_ROW
#undef PPL_GL_CLEAR
#undef PPL_GL_PRESENT
    // Min/max blending has no entry point of its own but is only reachable through this one.
    if (EXT_blend_minmax && !glBlendEquationEXT) {
        EXT_blend_minmax = false;
        dropped.push_back("GL_EXT_blend_minmax");
    }
    return dropped;
}
