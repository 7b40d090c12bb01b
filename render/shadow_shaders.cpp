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

// writesColour: false for the depth form's caster, which writes the depth alone.
std::string fragmentPrelude(ShadowShaderLanguage language, ShadowCubeStorage storage, bool writesColour) {
    std::string text = versionLine(language);
    if (language == ShadowShaderLanguage::Glsl120) {
        text +=
            "#define FRAGMENT_INPUT varying\n#define FRAGMENT_COLOUR gl_FragColor\n#define TEXTURE_CUBE textureCube\n";
    } else {
        // Sixteen bits of distance need more than the low precision ES gives samplers unasked.
        if (language == ShadowShaderLanguage::Glsl300Es)
            text += "precision highp samplerCube;\nprecision highp samplerCubeShadow;\n";
        text += "#define FRAGMENT_INPUT in\n#define TEXTURE_CUBE texture\n";
        if (writesColour) text += "out vec4 fragmentColour;\n#define FRAGMENT_COLOUR fragmentColour\n";
    }
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            text += "#define SHADOW_SAMPLER samplerCube\n";
            break;
        case ShadowCubeStorage::DistanceRgba8:
            text += "#define SHADOW_SAMPLER samplerCube\n#define SHADOW_PACKED\n";
            break;
        case ShadowCubeStorage::Depth16:
            text += "#define SHADOW_SAMPLER samplerCubeShadow\n#define SHADOW_DEPTH\n";
            break;
    }
    return text;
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
            fragmentPrelude(language, storage, storage != ShadowCubeStorage::Depth16) +
                std::string(embeddedShader("shadow_caster.frag"))};
}

std::string shadowLookupFragmentStart(ShadowShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    return fragmentPrelude(language, storage, true) + (filter == ShadowFilter::Soft ? "#define SHADOW_SOFT\n" : "") +
           std::string(embeddedShader("shadow_lookup.glsl"));
}
