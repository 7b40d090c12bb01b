#include "render/shadow_shaders.h"

#include "render/glsl/shader_files.h"

namespace {

std::string versionLine(ShadowShaderLanguage language) {
    switch (language) {
        case ShadowShaderLanguage::Glsl120:
            return "#version 120\n";
        case ShadowShaderLanguage::Glsl330Core:
            return "#version 330 core\n";
        case ShadowShaderLanguage::Glsl300Es:
            break;
    }
    return "#version 300 es\nprecision highp float;\n";
}

// The words of a fragment shader of the language; writesColour: false for the depth form's
// caster, which writes the depth alone.
std::string fragmentWords(ShadowShaderLanguage language, bool writesColour) {
    if (language == ShadowShaderLanguage::Glsl120)
        return "#define FRAGMENT_INPUT varying\n#define FRAGMENT_COLOUR gl_FragColor\n";
    std::string text = "#define FRAGMENT_INPUT in\n";
    if (writesColour) text += "out vec4 fragmentColour;\n#define FRAGMENT_COLOUR fragmentColour\n";
    return text;
}

std::string formDefines(ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return "";
        case ShadowCubeStorage::DistanceRgba8:
            return "#define SHADOW_PACKED\n";
        case ShadowCubeStorage::Depth16:
            break;
    }
    return "#define SHADOW_DEPTH\n";
}

std::string formName(ShadowCubeStorage storage) { return shadowStorageName(storage); }

}  // namespace

const char* shadowLanguageName(ShadowShaderLanguage language) {
    switch (language) {
        case ShadowShaderLanguage::Glsl120:
            return "#version 120";
        case ShadowShaderLanguage::Glsl330Core:
            return "#version 330 core";
        case ShadowShaderLanguage::Glsl300Es:
            break;
    }
    return "#version 300 es";
}

bool shadowFormFits(ShadowShaderLanguage language, ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return language != ShadowShaderLanguage::Glsl300Es;
        case ShadowCubeStorage::DistanceRgba8:
            return true;
        case ShadowCubeStorage::Depth16:
            break;
    }
    return language != ShadowShaderLanguage::Glsl120;
}

std::string shadowVertexPrelude(ShadowShaderLanguage language) {
    return versionLine(language) + (language == ShadowShaderLanguage::Glsl120
                                        ? "#define VERTEX_INPUT attribute\n#define VERTEX_OUTPUT varying\n"
                                        : "#define VERTEX_INPUT in\n#define VERTEX_OUTPUT out\n");
}

ShaderSource shadowCasterVertexSource(ShadowShaderLanguage language) {
    return {std::string("shadow_caster.vert (") + shadowLanguageName(language) + ")",
            shadowVertexPrelude(language) + std::string(embeddedShader("shadow_caster.vert"))};
}

ShaderSource shadowCasterFragmentSource(ShadowShaderLanguage language, ShadowCubeStorage storage) {
    return {std::string("shadow_caster.frag (") + shadowLanguageName(language) + ", " + formName(storage) + ")",
            versionLine(language) + fragmentWords(language, storage != ShadowCubeStorage::Depth16) +
                formDefines(storage) + std::string(embeddedShader("shadow_caster.frag"))};
}

std::string shadowLookupFunctions(ShadowShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    std::string text = formDefines(storage);
    const bool depth = storage == ShadowCubeStorage::Depth16;
    text += std::string("#define SHADOW_SAMPLER ") + (depth ? "samplerCubeShadow\n" : "samplerCube\n");
    // Sixteen bits of distance need more than the low precision ES gives samplers unasked.
    if (language == ShadowShaderLanguage::Glsl300Es)
        text += depth ? "precision highp samplerCubeShadow;\n" : "precision highp samplerCube;\n";
    text += std::string("#define SHADOW_CUBE_TEXTURE ") +
            (language == ShadowShaderLanguage::Glsl120 ? "textureCube\n" : "texture\n");
    if (filter == ShadowFilter::Soft) text += "#define SHADOW_SOFT\n";
    return text + std::string(embeddedShader("shadow_lookup.glsl"));
}

std::string shadowLookupFragmentStart(ShadowShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    return versionLine(language) + fragmentWords(language, true) + shadowLookupFunctions(language, storage, filter);
}
