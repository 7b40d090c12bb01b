/*
 * Puts together complete shader sources, so that one set of shader files compiles as GLSL 1.20,
 * 3.30 core and ES 3.00. The files use macros for inputs, outputs and texture lookups, and the
 * prelude defines these in the words of the chosen language. preludedShader picks the vertex or
 * fragment prelude by file name and joins it with the caller's defines and the embedded text.
 */
#include "render/glsl/shader_prelude.h"

#include <cstring>

#include "render/glsl/shader_files.h"

namespace {

// GLSL wants the version directive ahead of all other code, so both preludes begin with this line.
const char* versionLine(ShaderLanguage language) {
    switch (language) {
    case ShaderLanguage::Glsl120: return "#version 120\n";
    case ShaderLanguage::Glsl330Core: return "#version 330 core\n";
    case ShaderLanguage::Glsl300Es: break;
    }
    return "#version 300 es\n";
}

// The length test keeps the pointer from falling before the start of a name shorter than the
// suffix.
bool isVertexFile(const char* file) {
    const size_t length = std::strlen(file);
    return length >= 5 && std::strcmp(file + length - 5, ".vert") == 0;
}

}  // namespace

std::string vertexPrelude(ShaderLanguage language) {
    std::string text = versionLine(language);
    if (language == ShaderLanguage::Glsl120) return text + "#define VERTEX_INPUT attribute\n#define VERTEX_OUTPUT varying\n";
    if (language == ShaderLanguage::Glsl300Es) text += "precision highp float;\nprecision highp int;\n";
    return text + "#define VERTEX_INPUT in\n#define VERTEX_OUTPUT out\n";
}

std::string fragmentPrelude(ShaderLanguage language) {
    std::string text = versionLine(language);
    if (language == ShaderLanguage::Glsl120)
        return text +
               "#define FRAGMENT_INPUT varying\n#define FRAGMENT_COLOUR gl_FragColor\n"
               "#define TEXTURE_2D texture2D\n#define TEXTURE_3D texture3D\n#define TEXTURE_CUBE textureCube\n";
    // ES gives fragments no float precision unasked, and samplers a low one; it filters cube
    // maps across their faces (gl_dialect.h), whose layers the sources then read instead.
    if (language == ShaderLanguage::Glsl300Es)
        text +=
            "precision highp float;\nprecision highp int;\nprecision highp sampler2D;\n"
            "precision highp sampler3D;\nprecision highp samplerCube;\nprecision highp sampler2DArray;\n"
            "#define CUBE_FACES_AS_LAYERS\n";
    return text +
           "#define FRAGMENT_INPUT in\nout vec4 fragmentColour;\n#define FRAGMENT_COLOUR fragmentColour\n"
           "#define TEXTURE_2D texture\n#define TEXTURE_3D texture\n#define TEXTURE_CUBE texture\n";
}

// defines goes directly before the file's text, so it must end with a newline. An unknown file
// adds empty text, leaving only prelude and defines.
ShaderSource preludedShader(ShaderLanguage language, const char* file, const std::string& defines,
                            const std::string& description) {
    const std::string prelude = isVertexFile(file) ? vertexPrelude(language) : fragmentPrelude(language);
    const std::string name = std::string(file) + " (" + (description.empty() ? "" : description + ", ") +
                             shaderLanguageName(language) + ")";
    return {name, prelude + defines + std::string(embeddedShader(file))};
}
