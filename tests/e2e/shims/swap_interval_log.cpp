// Preloaded into the demo by its tests: each swap interval the program asks SDL for is
// appended, one a line, to the file PPL_SWAP_INTERVAL_LOG names, and the call goes on to SDL.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

extern "C" int SDL_GL_SetSwapInterval(int interval) {
    if (const char* log = std::getenv("PPL_SWAP_INTERVAL_LOG")) {
        if (FILE* file = std::fopen(log, "a")) {
            std::fprintf(file, "%d\n", interval);
            std::fclose(file);
        }
    }
    using SetSwapInterval = int (*)(int);
    static const auto next = reinterpret_cast<SetSwapInterval>(dlsym(RTLD_NEXT, "SDL_GL_SetSwapInterval"));
    return next ? next(interval) : -1;
}
