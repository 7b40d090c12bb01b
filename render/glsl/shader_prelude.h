#pragma once
// What goes before every GLSL source of the renderer in each language it writes (#version
// 120, 330 core, 300 es; gl_dialect.h): the #version line, the default precisions on ES
// (high, as desktop GL computes), and the words the sources are written with, so that one
// source serves every language:
//   VERTEX_INPUT, VERTEX_OUTPUT   attribute / varying, or in / out (vertex stage)
//   FRAGMENT_INPUT                varying, or in (fragment stage)
//   FRAGMENT_COLOUR               gl_FragColor, or an out vec4 of the program's own
//   TEXTURE_2D, TEXTURE_3D, TEXTURE_CUBE   texture2D, texture3D, textureCube, or texture
// and on ES CUBE_FACES_AS_LAYERS (gl_dialect.h: a cube map the sources sample as a desktop
// one is filtered is six layers of a 2D array there). The shadow cubes' shaders
// (shadow_shaders.h) use the same words.

#include <string>

#include "gfx/gl/gl_dialect.h"
#include "gfx/shader_program.h"

std::string vertexPrelude(ShaderLanguage language);
std::string fragmentPrelude(ShaderLanguage language);

// The embedded file after its stage's prelude and defines; named "file (description, language)".
ShaderSource preludedShader(ShaderLanguage language, const char* file, const std::string& defines,
                            const std::string& description);
