/*
 * Assembles the shadow shaders' sources as text: a prelude of defines chosen by language and
 * storage form, followed by an embedded file written in those words. The caster sources and
 * shadowLookupFragmentStart begin with the version line, while shadowLookupFunctions leaves it out
 * so that its text can follow another prelude. Callers can ask shadowFormFits first, as the
 * builders themselves do not check the pairing.
 */
#include "render/shadow_shaders.h"

#include "render/glsl/shader_files.h"

namespace {

std::string versionLine(ShaderLanguage language) {
    switch (language) {
        case ShaderLanguage::Glsl120:
            return "#version 120\n";
        case ShaderLanguage::Glsl330Core:
            return "#version 330 core\n";
        case ShaderLanguage::Glsl300Es:
            break;
    }
    // ES fragment shaders have no default precision for float, so one must be set before any float
    // is declared; the vertex stage gets the same line.
    return "#version 300 es\nprecision highp float;\n";
}

// The words of a fragment shader of the language; writesColour: false for the depth form's
// caster, which writes the depth alone.
std::string fragmentWords(ShaderLanguage language, bool writesColour) {
    // GLSL 1.20 has gl_FragColor built in, so nothing is declared and writesColour makes no
    // difference.
    if (language == ShaderLanguage::Glsl120)
        return "#define FRAGMENT_INPUT varying\n#define FRAGMENT_COLOUR gl_FragColor\n";
    std::string text = "#define FRAGMENT_INPUT in\n";
    // The later languages need a declared output. Without it FRAGMENT_COLOUR stays undefined, so a
    // shader that writes only depth must not use the word.
    if (writesColour) text += "out vec4 fragmentColour;\n#define FRAGMENT_COLOUR fragmentColour\n";
    return text;
}

// The 16-bit distance form is the unmarked case: the shader files see it as neither SHADOW_PACKED
// nor SHADOW_DEPTH being defined.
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

bool shadowFormFits(ShaderLanguage language, ShadowCubeStorage storage) {
    switch (storage) {
        case ShadowCubeStorage::DistanceR16:
            return language != ShaderLanguage::Glsl300Es;
        case ShadowCubeStorage::DistanceRgba8:
            return true;
        case ShadowCubeStorage::Depth16:
            break;
    }
    return language != ShaderLanguage::Glsl120;
}

std::string shadowVertexPrelude(ShaderLanguage language) {
    // The version line leads because GLSL allows only comments and white space before #version.
    return versionLine(language) + (language == ShaderLanguage::Glsl120
                                        ? "#define VERTEX_INPUT attribute\n#define VERTEX_OUTPUT varying\n"
                                        : "#define VERTEX_INPUT in\n#define VERTEX_OUTPUT out\n");
}

ShaderSource shadowCasterVertexSource(ShaderLanguage language) {
    // The language goes into the name, and for the fragment shader the form too, so that a build
    // failure tells which variant it was.
    return {std::string("shadow_caster.vert (") + shaderLanguageName(language) + ")",
            shadowVertexPrelude(language) + std::string(embeddedShader("shadow_caster.vert"))};
}

ShaderSource shadowCasterFragmentSource(ShaderLanguage language, ShadowCubeStorage storage) {
    return {std::string("shadow_caster.frag (") + shaderLanguageName(language) + ", " + formName(storage) + ")",
            versionLine(language) + fragmentWords(language, storage != ShadowCubeStorage::Depth16) +
                formDefines(storage) + std::string(embeddedShader("shadow_caster.frag"))};
}

// The defines and the precision statement must come before the embedded functions, which use them.
// On ES the statement is more than a refinement for the depth form: samplerCubeShadow has no
// default precision there, and declaring one without it is an error.
std::string shadowLookupFunctions(ShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    std::string text = formDefines(storage);
    const bool depth = storage == ShadowCubeStorage::Depth16;
    text += std::string("#define SHADOW_SAMPLER ") + (depth ? "samplerCubeShadow\n" : "samplerCube\n");
    // Sixteen bits of distance need more than the low precision ES gives samplers unasked.
    if (language == ShaderLanguage::Glsl300Es)
        text += depth ? "precision highp samplerCubeShadow;\n" : "precision highp samplerCube;\n";
    // GLSL 1.20 names its cube lookup textureCube; the later languages overload texture by sampler
    // type.
    text += std::string("#define SHADOW_CUBE_TEXTURE ") +
            (language == ShaderLanguage::Glsl120 ? "textureCube\n" : "texture\n");
    if (filter == ShadowFilter::Soft) text += "#define SHADOW_SOFT\n";
    return text + std::string(embeddedShader("shadow_lookup.glsl"));
}

std::string shadowLookupFragmentStart(ShaderLanguage language, ShadowCubeStorage storage, ShadowFilter filter) {
    // Colour is asked for even with the depth form, since this shader lights a surface; only that
    // form's caster goes without an output.
    return versionLine(language) + fragmentWords(language, true) + shadowLookupFunctions(language, storage, filter);
}
