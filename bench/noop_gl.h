#pragma once
// A GL that does nothing, for timing our own code apart from the driver's: while one is alive
// every row of `gl`, of `gl2` and every entry point of `glExtensions` returns at once (zero
// results); the flags stay as the driver set them. The real tables and registry come back
// when it goes.

#include <type_traits>

#include "gfx/gl/gl2_core.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"

namespace noop_gl {

template <typename Function>
struct Noop;

template <typename Result, typename... Args>
struct Noop<Result (*)(Args...)> {
    static Result call(Args...) {
        if constexpr (!std::is_void_v<Result>) return Result{};
    }
};

template <typename Function>
void silence(Function& entry) {
    if (entry) entry = &Noop<Function>::call;
}

}  // namespace noop_gl

class NoopGl {
public:
    NoopGl() : savedCore_(gl), savedGl2_(gl2), savedExtensions_(glExtensions) {
#define PPL_NOOP_CORE(name) noop_gl::silence(gl.name);
#define PPL_NOOP_TYPED(type, name) noop_gl::silence(gl.name);
        PPL_GL_FUNCTIONS(PPL_NOOP_CORE)
        PPL_GL_ES_FUNCTIONS(PPL_NOOP_TYPED)
        PPL_GL3_FUNCTIONS(PPL_NOOP_TYPED)
#undef PPL_NOOP_TYPED
#undef PPL_NOOP_CORE
#define PPL_NOOP_ENTRY_POINT(type, name) noop_gl::silence(glExtensions.name);
#define PPL_NOOP_ROW(flag, token, test) PPL_GL_PROCS_##flag(PPL_NOOP_ENTRY_POINT)
        PPL_GL_EXTENSION_ROWS(PPL_NOOP_ROW)
#undef PPL_NOOP_ROW
#undef PPL_NOOP_ENTRY_POINT
#define PPL_NOOP_GL2(type, name) noop_gl::silence(gl2.name);
        PPL_GL2_FUNCTIONS(PPL_NOOP_GL2)
        PPL_GL2_VERTEX_ARRAY_FUNCTIONS(PPL_NOOP_GL2)
#undef PPL_NOOP_GL2
    }
    ~NoopGl() {
        gl = savedCore_;
        gl2 = savedGl2_;
        glExtensions = savedExtensions_;
    }
    NoopGl(const NoopGl&) = delete;
    NoopGl& operator=(const NoopGl&) = delete;

private:
    GlCore savedCore_;
    Gl2Core savedGl2_;
    GlExtensions savedExtensions_;
};
