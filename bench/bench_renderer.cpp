// Renderer::apply on the live driver for the transitions a frame is made of, with the
// state cache and without it (the whole state sent every time) for comparison; and the
// generation time of the three lookup textures on the CPU.
// Argument 1 = cache on, 0 = cache off. "calls/apply" is what each apply sent to GL.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "bench/hidden_context.h"
#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"
#include "gfx/renderer.h"
#include "gfx/specular_bump_program.h"
#include "gfx/texture_3d.h"
#include "gfx/texture_cube.h"
#include "platform/gl_window.h"

namespace {

// The lookup textures and the specular program, and stand-ins for a level's textures: two
// more volumes, so that one unit can change between textures of the same kind.
int NormalizationCubeMapTexture = -1, AttenuationVolumeTexture = -1, LightVectorVolumeTexture = -1;
int SpecularBumpProgram = -1;
int otherVolume = -1, smallVolume = -1;

std::unique_ptr<Renderer> makeRenderer(const benchmark::State& state) {
    auto renderer =
        std::make_unique<Renderer>(state.range(0) ? Renderer::StateCache::On : Renderer::StateCache::Off);
    GLenum error = GL_NO_ERROR;
    SpecularBumpProgram = recordFragmentShaderBumpProgram(*renderer, error);
    NormalizationCubeMapTexture = renderer->addNormalizationCubeMap(32);
    AttenuationVolumeTexture = renderer->addAttenuationVolume(32);
    LightVectorVolumeTexture = renderer->addLightVectorVolume(64);
    otherVolume = renderer->addAttenuationVolume(8);
    smallVolume = renderer->addLightVectorVolume(8);
    renderer->uploadAll();
    return renderer;
}

void requestProgramPass(Renderer& renderer, int normals) {
    renderer.requestTextures(AttenuationVolumeTexture, normals, NormalizationCubeMapTexture);
    renderer.requestProgram(SpecularBumpProgram);
    renderer.requestBlend(GL_ONE, GL_ONE);
}

void requestDiffusePass(Renderer& renderer, int normals) {
    renderer.requestTextures(LightVectorVolumeTexture, normals);
    renderer.requestModes(Dot3NextUnit, ModulatePrimary);
    renderer.requestBlend(GL_ONE, GL_ONE);
}

void requestColourPass(Renderer& renderer, int colour) {
    renderer.requestTextures(colour);
    renderer.requestBlend(GL_DST_COLOR, GL_ZERO);
}

// Runs two request sets in turn, one apply each, and reports the calls each apply sent.
template <typename First, typename Second>
void alternate(benchmark::State& state, First first, Second second) {
    const auto renderer = makeRenderer(state);
    first(*renderer);
    renderer->apply();
    const RenderStateCounters before = renderer->counters();
    bool odd = false;
    for (auto _ : state) {
        odd ? second(*renderer) : first(*renderer);
        odd = !odd;
        renderer->apply();
    }
    const RenderStateCounters& after = renderer->counters();
    const double applies = double(after.applies - before.applies);
    state.counters["calls/apply"] = double(after.callsSent - before.callsSent) / applies;
    state.counters["skipped/apply"] = double(after.callsSkipped - before.callsSkipped) / applies;
    renderer->shutdown();
}

void BM_ApplySameStateAgain(benchmark::State& state) {
    const auto pass = [](Renderer& r) { requestProgramPass(r, otherVolume); };
    alternate(state, pass, pass);
}
BENCHMARK(BM_ApplySameStateAgain)->Arg(1)->Arg(0);

void BM_ApplyOneUnitChanged(benchmark::State& state) {
    alternate(
        state, [](Renderer& r) { requestProgramPass(r, otherVolume); },
        [](Renderer& r) { requestProgramPass(r, smallVolume); });
}
BENCHMARK(BM_ApplyOneUnitChanged)->Arg(1)->Arg(0);

void BM_ApplyProgramOnOff(benchmark::State& state) {
    alternate(
        state, [](Renderer& r) { requestProgramPass(r, otherVolume); },
        [](Renderer& r) {
            r.requestTextures(AttenuationVolumeTexture, otherVolume, NormalizationCubeMapTexture);
            r.requestBlend(GL_ONE, GL_ONE);
        });
}
BENCHMARK(BM_ApplyProgramOnOff)->Arg(1)->Arg(0);

// A polygon's light pass followed by its colour pass, over and over.
void BM_ApplyLightThenColourPass(benchmark::State& state) {
    alternate(
        state, [](Renderer& r) { requestProgramPass(r, otherVolume); },
        [](Renderer& r) { requestColourPass(r, smallVolume); });
}
BENCHMARK(BM_ApplyLightThenColourPass)->Arg(1)->Arg(0);

// The texture-environment path's light pass and the colour pass.
void BM_ApplyDiffuseThenColourPass(benchmark::State& state) {
    alternate(
        state, [](Renderer& r) { requestDiffusePass(r, otherVolume); },
        [](Renderer& r) { requestColourPass(r, smallVolume); });
}
BENCHMARK(BM_ApplyDiffuseThenColourPass)->Arg(1)->Arg(0);

void BM_GenerateNormalizationCubeMap(benchmark::State& state) {
    for (auto _ : state) {
        TextureCube cube;
        benchmark::DoNotOptimize(cube.generateNormalizationMap(int(state.range(0))));
    }
}
BENCHMARK(BM_GenerateNormalizationCubeMap)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_GenerateAttenuationVolume(benchmark::State& state) {
    for (auto _ : state) {
        Texture3D volume;
        benchmark::DoNotOptimize(volume.generateAttenuationVolume(int(state.range(0))));
    }
}
BENCHMARK(BM_GenerateAttenuationVolume)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_GenerateLightVectorVolume(benchmark::State& state) {
    for (auto _ : state) {
        Texture3D volume;
        benchmark::DoNotOptimize(volume.generateLightVectorVolume(int(state.range(0))));
    }
}
BENCHMARK(BM_GenerateLightVectorVolume)->Arg(64)->Unit(benchmark::kMicrosecond);


}  // namespace

int main(int argc, char** argv) {
    std::string error;
    const auto window = bench_support::openHiddenContext(error);
    if (!window) {
        std::fprintf(stderr, "bench_renderer: no OpenGL context: %s\n", error.c_str());
        return 1;
    }
    glExtensions.load(platform::glProcAddress);
    glExtensions.dropExtensionsWithoutEntryPoints();
    std::printf("driver: %s; fragment shader: %s\n", reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)),
                glExtensions.ATI_fragment_shader ? "yes" : "no");

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
