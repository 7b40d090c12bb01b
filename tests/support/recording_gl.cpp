/*
 * Replaces the GL function tables with recorders, so that drawing code runs without a driver and a
 * test can read back what it called. The constructor saves the global tables and points them at
 * addresses found by `lookup`; the destructor puts them back. A recorder has no state of its own:
 * it appends its name and arguments, as doubles, to the list of the one active object. Calls that
 * must answer, such as queries, name generators and shader status, have hand-written functions
 * that take their place in the table and ask the same object for the answer. Tests set up those
 * answers first, run the code, then read the list with `take`, `named` or `count`.
 */
#include "tests/support/recording_gl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace {

// A function name as a template argument, so each row gets a recorder of its own.
template <size_t N>
struct FunctionName {
    // Public, because a class used as a template argument must have only public members. N counts
    // the terminating zero, so "glEnd" gives N = 6 and text can be passed on as a C string.
    char text[N];
    // Not explicit, so that a plain string literal can be written as the template argument.
    constexpr FunctionName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

// Turns one argument into a double. A pointer becomes 0 but still takes its place in the list, so
// the arguments after it keep their positions.
template <typename T>
double argumentValue(T value) {
    if constexpr (std::is_arithmetic_v<T>)
        return double(value);
    else
        return 0;
}

// Declared without a body: only the function pointer form below exists, so a table row of another
// type fails to compile instead of being recorded wrongly.
template <FunctionName Name, typename Function>
struct Recorder;

template <FunctionName Name, typename Result, typename... Args>
struct Recorder<Name, Result (*)(Args...)> {
    // Has exactly the signature of the GL function, so its address can be cast to void* for the
    // table and back to the row's type for the call. Two functions with equal signatures still get
    // separate recorders, because the name is part of the type.
    static Result call(Args... args) {
        RecordingGl::active().record(Name.text, {argumentValue(args)...});
        // The answer is zero, GL_FALSE or null. A function whose caller needs more than that has
        // to be listed among the answering ones in `entryPoints`.
        if constexpr (!std::is_void_v<Result>) return Result{};
    }
};

// The vector forms the renderer and the world use: their values, not the pointer.
void vertex3fv(const GLfloat* v) { RecordingGl::active().record("glVertex3fv", {v[0], v[1], v[2]}); }
void color4fv(const GLfloat* c) { RecordingGl::active().record("glColor4fv", {c[0], c[1], c[2], c[3]}); }

// The calls that answer.
GLenum getError() {
    // Recorded before the error is taken, so an error set to follow glGetError itself is returned
    // by that same call.
    RecordingGl::active().record("glGetError", {});
    return RecordingGl::active().takeError();
}

// Writes one value whatever pname is; for a query that fills several, the rest of the caller's
// array stays as it was.
void getIntegerv(GLenum pname, GLint* value) {
    RecordingGl::active().record("glGetIntegerv", {double(pname)});
    *value = RecordingGl::active().integer(pname);
}

// The vendor, the renderer and other names get the fixed text. The version strings point into the
// active object, so they hold only until `answerVersions` is called again or the object goes.
const GLubyte* getString(GLenum name) {
    RecordingGl::active().record("glGetString", {double(name)});
    static const GLubyte recording[] = "recording";
    if (name == GL_VERSION || name == GL_SHADING_LANGUAGE_VERSION) return RecordingGl::active().versionString(name);
    return name == GL_EXTENSIONS ? RecordingGl::active().extensionString() : recording;
}

// Null for an index past the last token, and for names other than GL_EXTENSIONS.
const GLubyte* getStringi(GLenum name, GLuint index) {
    RecordingGl::active().record("glGetStringi", {double(name), double(index)});
    return name == GL_EXTENSIONS ? RecordingGl::active().extensionToken(index) : nullptr;
}

// Pointers that stand for offsets into a bound buffer, recorded as the offset.
double offsetOf(const void* pointer) { return double(reinterpret_cast<uintptr_t>(pointer)); }

// Replaces the general recorder, which would store 0 for the pointer: an offset of 24 bytes into
// the index buffer is recorded as 24.
void drawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    RecordingGl::active().record("glDrawElements", {double(mode), double(count), double(type), offsetOf(indices)});
}

void vertexPointer(GLint size, GLenum type, GLsizei stride, const void* pointer) {
    RecordingGl::active().record("glVertexPointer", {double(size), double(type), double(stride), offsetOf(pointer)});
}

void vertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                         const void* pointer) {
    RecordingGl::active().record("glVertexAttribPointer", {double(index), double(size), double(type),
                                                           double(normalized), double(stride), offsetOf(pointer)});
}

// Reads count * components floats, so glUniform3fv with a count of 2 records eight arguments:
// location, count and six values. The caller's array must hold that many.
void uniformValues(const char* name, GLint location, GLsizei count, const GLfloat* values, int components) {
    std::vector<double> args{double(location), double(count)};
    for (GLsizei i = 0; i < count * components; ++i) args.push_back(values[i]);
    RecordingGl::active().record(name, std::move(args));
}
void uniform1fv(GLint location, GLsizei count, const GLfloat* v) { uniformValues("glUniform1fv", location, count, v, 1); }
// Written out apart from `uniformValues` because transpose comes between the count and the values;
// the first matrix element is therefore argument 3.
void uniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* v) {
    std::vector<double> args{double(location), double(count), double(transpose)};
    for (GLsizei i = 0; i < count * 16; ++i) args.push_back(v[i]);
    RecordingGl::active().record("glUniformMatrix4fv", std::move(args));
}
// Copies the 16 values at the time of the call, so the caller may reuse the matrix at once.
void loadMatrixf(const GLfloat* m) {
    std::vector<double> args(m, m + 16);
    RecordingGl::active().record("glLoadMatrixf", std::move(args));
}
void uniform3fv(GLint location, GLsizei count, const GLfloat* v) { uniformValues("glUniform3fv", location, count, v, 3); }

// The stage is kept under the new name because glShaderSource is given only the name, and
// `keepShaderSource` has to look the stage up.
GLuint createShader(GLenum stage) {
    RecordingGl::active().record("glCreateShader", {double(stage)});
    const GLuint shader = RecordingGl::active().nextNames("glCreateShader", 1);
    RecordingGl::active().keepShaderStage(shader, stage);
    return shader;
}

// Programs are numbered apart from shaders, so the first shader and the first program are both 1.
GLuint createProgram() {
    RecordingGl::active().record("glCreateProgram", {});
    return RecordingGl::active().nextNames("glCreateProgram", 1);
}

// Names are drawn before the call is recorded so that the record can hold them: a first call for
// two buffers gives the arguments 2, 1, 2.
void genBuffers(GLsizei count, GLuint* names) {
    const GLuint first = RecordingGl::active().nextNames("glGenBuffers", count);
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = first + GLuint(i);
        args.push_back(double(names[i]));
    }
    RecordingGl::active().record("glGenBuffers", std::move(args));
}

void bufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // The data pointer is recorded as 0 to keep usage at argument 3; the bytes themselves are
    // copied by `keepBufferData`.
    RecordingGl::active().record("glBufferData", {double(target), double(size), 0, double(usage)});
    RecordingGl::active().keepBufferData(data, size_t(size));
}

void genVertexArrays(GLsizei count, GLuint* names) {
    const GLuint first = RecordingGl::active().nextNames("glGenVertexArrays", count);
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = first + GLuint(i);
        args.push_back(double(names[i]));
    }
    RecordingGl::active().record("glGenVertexArrays", std::move(args));
}

void shaderSource(GLuint shader, GLsizei count, const GLchar* const* strings, const GLint* lengths) {
    RecordingGl::active().record("glShaderSource", {double(shader), double(count)});
    // Joins the pieces as GL does, so a marker for `failCompileOf` may span two of them. With no
    // lengths, or a negative one, a piece runs to its terminating zero.
    std::string text;
    for (GLsizei i = 0; i < count; ++i)
        text += lengths && lengths[i] >= 0 ? std::string(strings[i], size_t(lengths[i])) : std::string(strings[i]);
    RecordingGl::active().keepShaderSource(shader, std::move(text));
}

// The status and log-length queries; the log itself comes with the log call.
void getShaderiv(GLuint shader, GLenum pname, GLint* value) {
    RecordingGl::active().record("glGetShaderiv", {double(shader), double(pname)});
    RecordingGl& r = RecordingGl::active();
    // The log length includes the terminating zero, as GL defines it, and is 0 when there is no
    // log: a log of "bad" answers 4. Callers size their buffer from this before asking for the
    // log.
    if (pname == GL_COMPILE_STATUS) *value = r.compiles(shader) ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH) *value = GLint(r.shaderLog(shader).size() + (r.shaderLog(shader).empty() ? 0 : 1));
    else *value = 0;
}

void getProgramiv(GLuint program, GLenum pname, GLint* value) {
    RecordingGl::active().record("glGetProgramiv", {double(program), double(pname)});
    RecordingGl& r = RecordingGl::active();
    // Same rule for the length as with shaders. The link status depends only on `failLink`;
    // whether the program's shaders compiled plays no part.
    if (pname == GL_LINK_STATUS) *value = r.links(program) ? GL_TRUE : GL_FALSE;
    else if (pname == GL_INFO_LOG_LENGTH) *value = GLint(r.programLog(program).size() + (r.programLog(program).empty() ? 0 : 1));
    else *value = 0;
}

// Size is the room in out with the terminating zero, while the length handed back leaves it out:
// "error" into 4 bytes writes "err" and a zero, and reports 3. With a size of 0 nothing is written
// to out, so it may be null.
void copyLog(const std::string& log, GLsizei size, GLsizei* length, GLchar* out) {
    const GLsizei n = size > 0 ? std::min<GLsizei>(GLsizei(log.size()), size - 1) : 0;
    if (size > 0) {
        std::copy_n(log.data(), n, out);
        out[n] = '\0';
    }
    if (length) *length = n;
}

void getShaderInfoLog(GLuint shader, GLsizei size, GLsizei* length, GLchar* out) {
    RecordingGl::active().record("glGetShaderInfoLog", {double(shader), double(size)});
    copyLog(RecordingGl::active().shaderLog(shader), size, length, out);
}

void getProgramInfoLog(GLuint program, GLsizei size, GLsizei* length, GLchar* out) {
    RecordingGl::active().record("glGetProgramInfoLog", {double(program), double(size)});
    copyLog(RecordingGl::active().programLog(program), size, length, out);
}

// The uniform's name is not in the record, since arguments are numbers. The location depends on
// the name alone, so two programs get the same one for it.
GLint getUniformLocation(GLuint program, const GLchar* name) {
    RecordingGl::active().record("glGetUniformLocation", {double(program)});
    return RecordingGl::active().uniformLocation(name);
}

void genTextures(GLsizei count, GLuint* names) {
    const GLuint first = RecordingGl::active().nextNames("glGenTextures", count);
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = first + GLuint(i);
        args.push_back(double(names[i]));
    }
    RecordingGl::active().record("glGenTextures", std::move(args));
}

// Only recorded: deleted names are not handed out again, so a name in the record stands for one
// texture throughout.
void deleteTextures(GLsizei count, const GLuint* names) {
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) args.push_back(double(names[i]));
    RecordingGl::active().record("glDeleteTextures", std::move(args));
}

// Returns the first name and reserves the whole range: after a first call for 3 lists returns 1,
// the next call returns 4.
GLuint genLists(GLsizei range) {
    RecordingGl::active().record("glGenLists", {double(range)});
    return RecordingGl::active().nextNames("glGenLists", range);
}

GLuint genFragmentShaders(GLuint range) {
    RecordingGl::active().record("glGenFragmentShadersATI", {double(range)});
    return RecordingGl::active().nextNames("glGenFragmentShadersATI", GLsizei(range));
}

// The address has lost its type; whoever takes it from the table must cast it back to the
// function's own pointer type before calling.
struct NamedEntryPoint {
    const char* name;
    void* address;
};

// Every core row and every registry entry point, with its recorder.
const std::vector<NamedEntryPoint>& entryPoints() {
    // Built on first use and shared by later RecordingGl objects. That works because the functions
    // find the active object at each call instead of holding on to one.
    static const std::vector<NamedEntryPoint> table = [] {
        std::vector<NamedEntryPoint> rows;
// The name serves three times: as the key for `lookup`, as the recorder's template argument and,
// through the GlCore member, as the source of the signature.
#define PPL_RECORD_CORE(name) \
    rows.push_back({#name, reinterpret_cast<void*>(&Recorder<#name, decltype(GlCore::name)>::call)});
        PPL_GL_FUNCTIONS(PPL_RECORD_CORE)
#undef PPL_RECORD_CORE
#define PPL_RECORD_ENTRY_POINT(type, name) \
    rows.push_back({#name, reinterpret_cast<void*>(&Recorder<#name, type>::call)});
#define PPL_RECORD_ROW(flag, token, test) PPL_GL_PROCS_##flag(PPL_RECORD_ENTRY_POINT)
        PPL_GL_EXTENSION_ROWS(PPL_RECORD_ROW)
#undef PPL_RECORD_ROW
        PPL_GL_ES_FUNCTIONS(PPL_RECORD_ENTRY_POINT)
        PPL_GL3_FUNCTIONS(PPL_RECORD_ENTRY_POINT)
        PPL_GL2_FUNCTIONS(PPL_RECORD_ENTRY_POINT)
        PPL_GL2_VERTEX_ARRAY_FUNCTIONS(PPL_RECORD_ENTRY_POINT)
#undef PPL_RECORD_ENTRY_POINT
        const NamedEntryPoint answering[] = {
            {"glGetError", reinterpret_cast<void*>(&getError)},
            {"glGetIntegerv", reinterpret_cast<void*>(&getIntegerv)},
            {"glGetString", reinterpret_cast<void*>(&getString)},
            {"glGetStringi", reinterpret_cast<void*>(&getStringi)},
            {"glGenTextures", reinterpret_cast<void*>(&genTextures)},
            {"glDeleteTextures", reinterpret_cast<void*>(&deleteTextures)},
            {"glGenLists", reinterpret_cast<void*>(&genLists)},
            {"glGenFragmentShadersATI", reinterpret_cast<void*>(&genFragmentShaders)},
            {"glVertex3fv", reinterpret_cast<void*>(&vertex3fv)},
            {"glColor4fv", reinterpret_cast<void*>(&color4fv)},
            {"glDrawElements", reinterpret_cast<void*>(&drawElements)},
            {"glVertexPointer", reinterpret_cast<void*>(&vertexPointer)},
            {"glVertexAttribPointer", reinterpret_cast<void*>(&vertexAttribPointer)},
            {"glUniform1fv", reinterpret_cast<void*>(&uniform1fv)},
            {"glUniform3fv", reinterpret_cast<void*>(&uniform3fv)},
            {"glUniformMatrix4fv", reinterpret_cast<void*>(&uniformMatrix4fv)},
            {"glLoadMatrixf", reinterpret_cast<void*>(&loadMatrixf)},
            {"glCreateShader", reinterpret_cast<void*>(&createShader)},
            {"glCreateProgram", reinterpret_cast<void*>(&createProgram)},
            {"glGenBuffers", reinterpret_cast<void*>(&genBuffers)},
            {"glGenVertexArrays", reinterpret_cast<void*>(&genVertexArrays)},
            {"glBufferData", reinterpret_cast<void*>(&bufferData)},
            {"glShaderSource", reinterpret_cast<void*>(&shaderSource)},
            {"glGetShaderiv", reinterpret_cast<void*>(&getShaderiv)},
            {"glGetProgramiv", reinterpret_cast<void*>(&getProgramiv)},
            {"glGetShaderInfoLog", reinterpret_cast<void*>(&getShaderInfoLog)},
            {"glGetProgramInfoLog", reinterpret_cast<void*>(&getProgramInfoLog)},
            {"glGetUniformLocation", reinterpret_cast<void*>(&getUniformLocation)},
        };
        // Goes on after a match, because a name may stand in more than one of the lists above and
        // `lookup` returns the first. A special function whose name is in none of the lists is not
        // added, so it cannot be looked up.
        for (const NamedEntryPoint& special : answering)
            for (NamedEntryPoint& row : rows)
                if (std::strcmp(row.name, special.name) == 0) row.address = special.address;
        return rows;
    }();
    return table;
}

std::string formatArgument(double value) {
    char text[32];
    // The bound keeps the cast to long long in range and the whole number exact; infinities and
    // NaN fail the test and go to %g. So 255 prints as 255, 3553 as 0xDE1 and -1 as -1.
    if (value == std::floor(value) && std::fabs(value) < 1e15) {
        const long long whole = (long long)value;
        // Enums read best in hex, counts and names in decimal.
        std::snprintf(text, sizeof text, whole >= 0x100 ? "0x%llX" : "%lld", whole);
    } else {
        std::snprintf(text, sizeof text, "%g", value);
    }
    return text;
}

}  // namespace

// Gives failed assertions a readable call, for example glBindTexture(0xDE1, 5).
std::ostream& operator<<(std::ostream& out, const GlCall& call) {
    out << call.name << '(';
    for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << formatArgument(call.args[i]);
    return out << ')';
}

RecordingGl::RecordingGl(const std::string& extensions)
    : extensions_(extensions), savedCore_(gl), savedExtensions_(glExtensions), savedGl2_(gl2), savedDialect_(glDialect) {
    // A second object would save the first one's recorders as if they were the real tables, and
    // take over its calls.
    assert(current_ == nullptr && "one recording GL at a time");
    current_ = this;
    // Splits at spaces. The length check drops the empty pieces that double, leading or trailing
    // spaces give, so the count answered for GL_NUM_EXTENSIONS matches the tokens that can be
    // fetched by index.
    for (size_t at = 0; at < extensions_.size();) {
        const size_t end = std::min(extensions_.find(' ', at), extensions_.size());
        if (end > at) tokens_.push_back(extensions_.substr(at, end - at));
        at = end + 1;
    }
    // Starting answers only; `answerInteger` can replace both.
    integers_[GL_MAX_TEXTURE_UNITS_ARB] = DefaultTextureUnits;
    integers_[GL_NUM_EXTENSIONS] = GLint(tokens_.size());
    // Back to the defaults, so that what an earlier context left here does not steer the code
    // under test.
    glDialect = GlDialect();
// The cast takes its type from the table's own member, so the one macro serves rows listed with
// and without a type.
#define PPL_INSTALL_CORE(name) gl.name = reinterpret_cast<decltype(gl.name)>(lookup(#name));
#define PPL_INSTALL_TYPED(type, name) PPL_INSTALL_CORE(name)
    PPL_GL_FUNCTIONS(PPL_INSTALL_CORE)
    PPL_GL_ES_FUNCTIONS(PPL_INSTALL_TYPED)
    PPL_GL3_FUNCTIONS(PPL_INSTALL_TYPED)
#undef PPL_INSTALL_TYPED
#undef PPL_INSTALL_CORE
    glExtensions = GlExtensions();
    // Comes after the core table is filled, so core calls made from here on already reach
    // recorders.
    glExtensions.load(&lookup);
    // Every entry point, listed or not: a flag alone decides what the code may call.
#define PPL_INSTALL_ENTRY_POINT(type, name) glExtensions.name = reinterpret_cast<type>(lookup(#name));
// Pastes the flag onto the prefix to reach that extension's own list of entry points. Only
// pointers are assigned here; the flags stay as `load` left them.
#define PPL_INSTALL_ROW(flag, token, test) PPL_GL_PROCS_##flag(PPL_INSTALL_ENTRY_POINT)
    PPL_GL_EXTENSION_ROWS(PPL_INSTALL_ROW)
#undef PPL_INSTALL_ROW
#undef PPL_INSTALL_ENTRY_POINT
    gl2 = Gl2Core();
    // Drops whatever the set-up itself recorded, so the list starts with the first call of the
    // code under test.
    calls_.clear();
}

// Puts back the copies taken at construction. Clearing current_ last lets the next test make an
// object of its own.
RecordingGl::~RecordingGl() {
    gl = savedCore_;
    glExtensions = savedExtensions_;
    gl2 = savedGl2_;
    glDialect = savedDialect_;
    current_ = nullptr;
}

const GLubyte* RecordingGl::extensionToken(GLuint index) const {
    return index < tokens_.size() ? reinterpret_cast<const GLubyte*>(tokens_[index].c_str()) : nullptr;
}

// Takes effect at the next glGetString, so call it before the code under test reads its versions.
void RecordingGl::answerVersions(const std::string& glVersion, const std::string& glslVersion) {
    glVersion_ = glVersion;
    glslVersion_ = glslVersion;
}

const GLubyte* RecordingGl::versionString(GLenum name) const {
    return reinterpret_cast<const GLubyte*>(name == GL_VERSION ? glVersion_.c_str() : glslVersion_.c_str());
}

// The marker is searched for in the joined source when the status or log is asked for, so it may
// be set after the source was given. With several matching markers the first one added supplies
// the log.
void RecordingGl::failCompileOf(const std::string& marker, const std::string& log) {
    compileFailures_.emplace_back(marker, log);
}

// Program 0 stands for all programs, which is free to use because generated names start at 1.
void RecordingGl::failLink(GLuint program, const std::string& log) { linkFailures_[program] = log; }

// GL answers -1 for a uniform a program does not have. Set this before the code asks for the
// location.
void RecordingGl::lackUniform(const std::string& name) { uniformLocations_[name] = -1; }

// In the order they were given; a shader given its source twice appears twice.
std::vector<std::string> RecordingGl::shaderSources() const {
    std::vector<std::string> sources;
    for (const ShaderText& shader : compiledShaders_) sources.push_back(shader.source);
    return sources;
}

void RecordingGl::keepShaderStage(GLuint shader, GLenum stage) { shaderStages_[shader] = stage; }

// Null data, which in GL reserves storage without filling it, is kept as an empty entry, so the
// entries stay in step with the glBufferData calls.
void RecordingGl::keepBufferData(const void* data, size_t size) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    bufferData_.emplace_back(bytes, bytes ? bytes + size : bytes);
}

void RecordingGl::keepShaderSource(GLuint shader, std::string source) {
    const auto stage = shaderStages_.find(shader);
    // The list keeps every source ever given, while the map below keeps the latest for each
    // shader. The list gets its copy first, because the next line moves the text away. A shader of
    // unknown stage is listed with stage 0.
    compiledShaders_.push_back({stage == shaderStages_.end() ? GLenum(0) : stage->second, source});
    shaderText_[shader] = std::move(source);
}

// True unless a marker is found, so a shader without source compiles too. `shaderLog` makes the
// same test; change both together, or a failed compile may come without its log.
bool RecordingGl::compiles(GLuint shader) const {
    const auto text = shaderText_.find(shader);
    for (const auto& [marker, log] : compileFailures_)
        if (text != shaderText_.end() && text->second.find(marker) != std::string::npos) return false;
    return true;
}

const std::string& RecordingGl::shaderLog(GLuint shader) const {
    // The result is a reference, so the empty answer needs a string that outlives the call.
    static const std::string none;
    const auto text = shaderText_.find(shader);
    for (const auto& [marker, log] : compileFailures_)
        if (text != shaderText_.end() && text->second.find(marker) != std::string::npos) return log;
    return none;
}

bool RecordingGl::links(GLuint program) const {
    // Fails when the program was named or when 0 was, which covers all of them.
    return !linkFailures_.count(program) && !linkFailures_.count(0);
}

const std::string& RecordingGl::programLog(GLuint program) const {
    static const std::string none;
    // A log set for this very program goes before the one set for all.
    if (const auto found = linkFailures_.find(program); found != linkFailures_.end()) return found->second;
    if (const auto all = linkFailures_.find(0); all != linkFailures_.end()) return all->second;
    return none;
}

GLint RecordingGl::uniformLocation(const std::string& name) {
    const auto found = uniformLocations_.find(name);
    if (found != uniformLocations_.end()) return found->second;
    GLint next = 0;
    // One above the highest location so far, starting at 0. Uniforms marked as lacking hold -1 and
    // so use up no number: with one lacking, the first found is still 0.
    for (const auto& [known, location] : uniformLocations_) next = std::max(next, location + 1);
    // Remembered, so that asking for the same name again gives the same location.
    uniformLocations_[name] = next;
    return next;
}

void* RecordingGl::lookup(const char* name) {
    // The 3D entry point is asked for under its extension name when the token is listed.
    if (std::strcmp(name, "glTexImage3DEXT") == 0) name = "glTexImage3D";
    // Compares the text, not the pointer, as names come from different literals.
    for (const NamedEntryPoint& row : entryPoints())
        if (std::strcmp(row.name, name) == 0) return row.address;
    // An unknown name gives null, the usual answer for a function the driver lacks.
    return nullptr;
}

void RecordingGl::answerInteger(GLenum pname, GLint value) { integers_[pname] = value; }

// Holds for one call: `record` removes the entry when it fires. A second error for the same name,
// set before then, replaces the first.
void RecordingGl::raiseErrorAfter(const std::string& call, GLenum error) { errorsAfter_[call] = error; }

void RecordingGl::record(const char* name, std::vector<double> args) {
    calls_.push_back({name, std::move(args)});
    // The error becomes pending once the named call is in the list and stays until glGetError
    // takes it. One error is held at a time; a later one replaces it.
    const auto error = errorsAfter_.find(std::string_view(name));
    if (error != errorsAfter_.end()) {
        pendingError_ = error->second;
        errorsAfter_.erase(error);
    }
}

GLenum RecordingGl::takeError() {
    const GLenum error = pendingError_;
    // Cleared on reading, so a loop that calls glGetError until there is none comes to an end.
    pendingError_ = GL_NO_ERROR;
    return error;
}

GLint RecordingGl::integer(GLenum pname) const {
    const auto found = integers_.find(pname);
    // Limits the test did not set answer 0, which code may read as the feature being absent.
    return found == integers_.end() ? 0 : found->second;
}

GLuint RecordingGl::nextNames(const char* generator, GLsizei count) {
    // Each generator counts for itself from 1, since 0 means no object in GL. A first
    // glGenTextures for 3 gets 1 to 3 and the next starts at 4; a negative count does not move the
    // counter.
    const auto next = nextNames_.try_emplace(generator, 1u).first;
    const GLuint first = next->second;
    next->second += GLuint(std::max<GLsizei>(count, 0));
    return first;
}

std::vector<GlCall> RecordingGl::take() {
    std::vector<GlCall> taken = std::move(calls_);
    // A vector that was moved from has no promised contents, so it is emptied explicitly. Only the
    // calls go: name counters, set answers and a pending error carry on.
    calls_.clear();
    return taken;
}

// Covers the calls since the last `take`, or since construction when there was none.
size_t RecordingGl::count(std::string_view name) const {
    return size_t(std::count_if(calls_.begin(), calls_.end(), [name](const GlCall& c) { return c.name == name; }));
}

std::vector<GlCall> RecordingGl::named(std::string_view name) const {
    // Copies, so the result stays valid after `take` or further recording.
    std::vector<GlCall> found;
    for (const GlCall& call : calls_)
        if (call.name == name) found.push_back(call);
    return found;
}

std::vector<std::string> RecordingGl::names() const {
    std::vector<std::string> found;
    for (const GlCall& call : calls_) found.push_back(call.name);
    return found;
}
