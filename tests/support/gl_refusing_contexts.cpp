// A GL library for SDL_OPENGL_LIBRARY that refuses every context, as a driver would that can
// give none of the versions asked for, and is the system's libGL in everything else (the
// names it does not define are found in libGL, which it needs): the demo's start-up failure
// on a display that can show its box.

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstring>

namespace {

GLXContext refuseWithAttributes(Display*, GLXFBConfig, GLXContext, Bool, const int*) { return nullptr; }

using ProcLookup = __GLXextFuncPtr (*)(const GLubyte*);

ProcLookup systemLookup() {
    static const ProcLookup lookup = [] {
        void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
        return library ? reinterpret_cast<ProcLookup>(dlsym(library, "glXGetProcAddressARB")) : nullptr;
    }();
    return lookup;
}

}  // namespace

extern "C" {

GLXContext glXCreateContext(Display*, XVisualInfo*, GLXContext, Bool) { return nullptr; }
GLXContext glXCreateNewContext(Display*, GLXFBConfig, int, GLXContext, Bool) { return nullptr; }

__GLXextFuncPtr glXGetProcAddressARB(const GLubyte* name) {
    const char* text = reinterpret_cast<const char*>(name);
    if (!std::strcmp(text, "glXCreateContextAttribsARB"))
        return reinterpret_cast<__GLXextFuncPtr>(&refuseWithAttributes);
    if (!std::strcmp(text, "glXCreateContext")) return reinterpret_cast<__GLXextFuncPtr>(&glXCreateContext);
    if (!std::strcmp(text, "glXCreateNewContext")) return reinterpret_cast<__GLXextFuncPtr>(&glXCreateNewContext);
    const ProcLookup lookup = systemLookup();
    return lookup ? lookup(name) : nullptr;
}

__GLXextFuncPtr glXGetProcAddress(const GLubyte* name) { return glXGetProcAddressARB(name); }

}  // extern "C"
