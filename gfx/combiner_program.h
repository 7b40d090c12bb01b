#pragma once
// A per-pixel combiner set-up recorded once and then only bound and unbound by the
// Renderer: a fragment shader (GL_ATI_fragment_shader) or a display list of register-
// combiner calls (GL_NV_register_combiners). The Renderer creates them (its
// addFragmentShaderProgram / addRegisterCombinerProgram), and the destructor deletes the
// GL object, so the context must still be current.

#include <GL/gl.h>
#include <GL/glext.h>

class Renderer;

class CombinerProgram {
public:
    virtual ~CombinerProgram() = default;
    CombinerProgram(const CombinerProgram&) = delete;
    CombinerProgram& operator=(const CombinerProgram&) = delete;

    // What glEnable / glDisable switch while the program is in use.
    virtual GLenum target() const = 0;
    // Creates the GL object and starts recording; the caller then issues the program's calls.
    virtual void begin() = 0;
    virtual void end() = 0;
    // Makes the program the current one.
    virtual bool bind() = 0;
    // Called when the program is replaced or dropped: nothing to undo for these kinds.
    virtual bool unbind() { return true; }

    GLuint id() const { return id_; }

protected:
    CombinerProgram() = default;
    GLuint id_ = 0;  // 0 until begin, and when GL gave no object
};

class FragmentShaderProgram final : public CombinerProgram {
public:
    ~FragmentShaderProgram() override;
    GLenum target() const override { return GL_FRAGMENT_SHADER_ATI; }
    void begin() override;
    void end() override;
    bool bind() override;

private:
    friend class Renderer;
    FragmentShaderProgram() = default;
};

// Binding replays the list, which re-issues every recorded combiner call.
class RegisterCombinerProgram final : public CombinerProgram {
public:
    ~RegisterCombinerProgram() override;
    GLenum target() const override { return GL_REGISTER_COMBINERS_NV; }
    void begin() override;
    void end() override;
    bool bind() override;

private:
    friend class Renderer;
    RegisterCombinerProgram() = default;
};
