/*
 * Records combiner calls into a GL object between begin() and end(), so that bind() can bring them
 * back with one GL call.
 */
#include "gfx/combiner_program.h"

#include "gfx/gl/gl_core.h"
#include "gfx/gl/gl_extensions.h"

FragmentShaderProgram::~FragmentShaderProgram() {
    if (id_ != 0) glExtensions.glDeleteFragmentShaderATI(id_);
}

void FragmentShaderProgram::begin() {
    id_ = glExtensions.glGenFragmentShadersATI(1);
    // The definition goes into whichever shader is bound, so this must come before
    // glBeginFragmentShaderATI.
    glExtensions.glBindFragmentShaderATI(id_);
    glExtensions.glBeginFragmentShaderATI();
}

void FragmentShaderProgram::end() { glExtensions.glEndFragmentShaderATI(); }

bool FragmentShaderProgram::bind() {
    glExtensions.glBindFragmentShaderATI(id_);
    return true;
}

RegisterCombinerProgram::~RegisterCombinerProgram() {
    if (id_ != 0) gl.glDeleteLists(id_, 1);
}

void RegisterCombinerProgram::begin() {
    id_ = gl.glGenLists(1);
    // GL_COMPILE only records; the calls take effect when bind() replays the list.
    gl.glNewList(id_, GL_COMPILE);
}

void RegisterCombinerProgram::end() { gl.glEndList(); }

bool RegisterCombinerProgram::bind() {
    gl.glCallList(id_);
    return true;
}
