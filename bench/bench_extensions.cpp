// The extension token test over the live driver's extension string (about 300 tokens on
// llvmpipe), against two references: a bare substring search, which cannot tell a token
// from the prefix of a longer one, and a hash set of the string's tokens built beforehand.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "bench/hidden_context.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "platform/gl_window.h"

namespace {

// Times extension lookups one name per iteration, stepping through a shared list and wrapping at
// its end. main() fills the two globals below from the live context before it runs the benchmarks,
// which read them and leave them unchanged. The BENCHMARK lines only register at start-up, so the
// globals may still be empty then. Loading a registry and looking up an absent name are timed on
// their own, without the list.
std::string driverExtensions;
// Holds bare pointers, so the strings behind them must outlive the runs. It must not be empty
// either, since the loops read rowNames[i] before they test i.
std::vector<const char*> rowNames;  // what load() asks about: the forty rows and the EXT combine name

// Answers any name with the same non-null address. It is the address of a char, so nothing may
// call through it.
void* anyAddress(const char*) {
    static char entryPoint;
    return &entryPoint;
}

void BM_TokenTest(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(extensionListHasToken(driverExtensions, rowNames[i]));
        if (++i == rowNames.size()) i = 0;
    }
}
BENCHMARK(BM_TokenTest);

void BM_TokenTestAbsentName(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(extensionListHasToken(driverExtensions, "GL_NV_register_combiners"));
}
BENCHMARK(BM_TokenTestAbsentName);

void BM_RegistryIsSupported(benchmark::State& state) {
    GlExtensions registry;
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(registry.isSupported(rowNames[i]));
        if (++i == rowNames.size()) i = 0;
    }
}
BENCHMARK(BM_RegistryIsSupported);

void BM_RegistryLoad(benchmark::State& state) {
    for (auto _ : state) {
        // A new registry per iteration keeps one load from seeing what the last one left; building
        // and destroying it is part of the time.
        GlExtensions registry;
        registry.load(anyAddress);
        benchmark::DoNotOptimize(registry.ARB_multitexture);
    }
}
BENCHMARK(BM_RegistryLoad);

void BM_ReferenceSubstringOnly(benchmark::State& state) {
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strstr(driverExtensions.c_str(), rowNames[i]));
        if (++i == rowNames.size()) i = 0;
    }
}
BENCHMARK(BM_ReferenceSubstringOnly);

void BM_ReferenceHashSet(benchmark::State& state) {
    // The views point into driverExtensions, which must stay unchanged while the set lives.
    std::unordered_set<std::string_view> tokens;
    for (std::string_view rest = driverExtensions; !rest.empty();) {
        const size_t space = rest.find(' ');
        // A space at 0 means a leading or doubled space, so no empty token goes in. "A  B" inserts
        // A, skips once, then inserts B, where npos makes substr take the rest.
        if (space != 0) tokens.insert(rest.substr(0, space));
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
    }
    size_t i = 0;
    for (auto _ : state) {
        // Turning the name into a string_view measures its length, so that and the hashing are
        // timed too.
        benchmark::DoNotOptimize(tokens.count(rowNames[i]));
        if (++i == rowNames.size()) i = 0;
    }
}
BENCHMARK(BM_ReferenceHashSet);


}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto window = bench_support::openHiddenContext(error);
    if (!window) {
        std::fprintf(stderr, "bench_extensions: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    // glGetString gives null on failure, and a std::string must not be built from null.
    const GLubyte* list = gl.glGetString(GL_EXTENSIONS);
    driverExtensions = list ? reinterpret_cast<const char*>(list) : "";
    size_t tokens = 0;
    // Runs of spaces count once: in "A  B" the starts found are 0 and 3, then npos ends the loop.
    for (size_t at = 0; (at = driverExtensions.find_first_not_of(' ', at)) != std::string::npos;
         at = driverExtensions.find(' ', at))
        ++tokens;
    rowNames.push_back("GL_EXT_texture_env_combine");
    for (const GlExtensionRow& row : glExtensionRows) rowNames.push_back(row.token);
    std::printf("driver: %s; extension string: %zu tokens, %zu bytes; %zu names cycled\n",
                reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)), tokens, driverExtensions.size(),
                rowNames.size());

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
