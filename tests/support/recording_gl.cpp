#include "tests/support/recording_gl.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace {

// A function name as a template argument, so each row gets a recorder of its own.
template <size_t N>
struct FunctionName {
    char text[N];
    constexpr FunctionName(const char (&name)[N]) { std::copy_n(name, N, text); }
};

template <typename T>
double argumentValue(T value) {
    if constexpr (std::is_arithmetic_v<T>)
        return double(value);
    else
        return 0;
}

template <FunctionName Name, typename Function>
struct Recorder;

template <FunctionName Name, typename Result, typename... Args>
struct Recorder<Name, Result (*)(Args...)> {
    static Result call(Args... args) {
        RecordingGl::active().record(Name.text, {argumentValue(args)...});
        if constexpr (!std::is_void_v<Result>) return Result{};
    }
};

// The vector forms the renderer and the world use: their values, not the pointer.
void vertex3fv(const GLfloat* v) { RecordingGl::active().record("glVertex3fv", {v[0], v[1], v[2]}); }
void color4fv(const GLfloat* c) { RecordingGl::active().record("glColor4fv", {c[0], c[1], c[2], c[3]}); }

// The calls that answer.
GLenum getError() {
    RecordingGl::active().record("glGetError", {});
    return RecordingGl::active().takeError();
}

void getIntegerv(GLenum pname, GLint* value) {
    RecordingGl::active().record("glGetIntegerv", {double(pname)});
    *value = RecordingGl::active().integer(pname);
}

const GLubyte* getString(GLenum name) {
    RecordingGl::active().record("glGetString", {double(name)});
    static const GLubyte recording[] = "recording";
    return name == GL_EXTENSIONS ? RecordingGl::active().extensionString() : recording;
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

void deleteTextures(GLsizei count, const GLuint* names) {
    std::vector<double> args{double(count)};
    for (GLsizei i = 0; i < count; ++i) args.push_back(double(names[i]));
    RecordingGl::active().record("glDeleteTextures", std::move(args));
}

GLuint genLists(GLsizei range) {
    RecordingGl::active().record("glGenLists", {double(range)});
    return RecordingGl::active().nextNames("glGenLists", range);
}

GLuint genFragmentShaders(GLuint range) {
    RecordingGl::active().record("glGenFragmentShadersATI", {double(range)});
    return RecordingGl::active().nextNames("glGenFragmentShadersATI", GLsizei(range));
}

struct NamedEntryPoint {
    const char* name;
    void* address;
};

// Every core row and every registry entry point, with its recorder.
const std::vector<NamedEntryPoint>& entryPoints() {
    static const std::vector<NamedEntryPoint> table = [] {
        std::vector<NamedEntryPoint> rows;
#define PPL_RECORD_CORE(name) \
    rows.push_back({#name, reinterpret_cast<void*>(&Recorder<#name, decltype(GlCore::name)>::call)});
        PPL_GL_CORE_FUNCTIONS(PPL_RECORD_CORE)
#undef PPL_RECORD_CORE
#define PPL_RECORD_ENTRY_POINT(type, name) \
    rows.push_back({#name, reinterpret_cast<void*>(&Recorder<#name, type>::call)});
#define PPL_RECORD_ROW(flag, token, test) PPL_GL_PROCS_##flag(PPL_RECORD_ENTRY_POINT)
        PPL_GL_EXTENSION_ROWS(PPL_RECORD_ROW)
#undef PPL_RECORD_ROW
#undef PPL_RECORD_ENTRY_POINT
        const NamedEntryPoint answering[] = {
            {"glGetError", reinterpret_cast<void*>(&getError)},
            {"glGetIntegerv", reinterpret_cast<void*>(&getIntegerv)},
            {"glGetString", reinterpret_cast<void*>(&getString)},
            {"glGenTextures", reinterpret_cast<void*>(&genTextures)},
            {"glDeleteTextures", reinterpret_cast<void*>(&deleteTextures)},
            {"glGenLists", reinterpret_cast<void*>(&genLists)},
            {"glGenFragmentShadersATI", reinterpret_cast<void*>(&genFragmentShaders)},
            {"glVertex3fv", reinterpret_cast<void*>(&vertex3fv)},
            {"glColor4fv", reinterpret_cast<void*>(&color4fv)},
        };
        for (const NamedEntryPoint& special : answering)
            for (NamedEntryPoint& row : rows)
                if (std::strcmp(row.name, special.name) == 0) row.address = special.address;
        return rows;
    }();
    return table;
}

std::string formatArgument(double value) {
    char text[32];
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

std::ostream& operator<<(std::ostream& out, const GlCall& call) {
    out << call.name << '(';
    for (size_t i = 0; i < call.args.size(); ++i) out << (i ? ", " : "") << formatArgument(call.args[i]);
    return out << ')';
}

RecordingGl::RecordingGl(const std::string& extensions)
    : extensions_(extensions), savedCore_(gl), savedExtensions_(glExtensions) {
    assert(current_ == nullptr && "one recording GL at a time");
    current_ = this;
    integers_[GL_MAX_TEXTURE_UNITS_ARB] = DefaultTextureUnits;
#define PPL_INSTALL_CORE(name) gl.name = reinterpret_cast<decltype(gl.name)>(lookup(#name));
    PPL_GL_CORE_FUNCTIONS(PPL_INSTALL_CORE)
#undef PPL_INSTALL_CORE
    glExtensions = GlExtensions();
    glExtensions.load(&lookup);
    // Every entry point, listed or not: a flag alone decides what the code may call.
#define PPL_INSTALL_ENTRY_POINT(type, name) glExtensions.name = reinterpret_cast<type>(lookup(#name));
#define PPL_INSTALL_ROW(flag, token, test) PPL_GL_PROCS_##flag(PPL_INSTALL_ENTRY_POINT)
    PPL_GL_EXTENSION_ROWS(PPL_INSTALL_ROW)
#undef PPL_INSTALL_ROW
#undef PPL_INSTALL_ENTRY_POINT
    calls_.clear();
}

RecordingGl::~RecordingGl() {
    gl = savedCore_;
    glExtensions = savedExtensions_;
    current_ = nullptr;
}

void* RecordingGl::lookup(const char* name) {
    // The 3D entry point is asked for under its extension name when the token is listed.
    if (std::strcmp(name, "glTexImage3DEXT") == 0) name = "glTexImage3D";
    for (const NamedEntryPoint& row : entryPoints())
        if (std::strcmp(row.name, name) == 0) return row.address;
    return nullptr;
}

void RecordingGl::answerInteger(GLenum pname, GLint value) { integers_[pname] = value; }

void RecordingGl::raiseErrorAfter(const std::string& call, GLenum error) { errorsAfter_[call] = error; }

void RecordingGl::record(const char* name, std::vector<double> args) {
    calls_.push_back({name, std::move(args)});
    const auto error = errorsAfter_.find(std::string_view(name));
    if (error != errorsAfter_.end()) {
        pendingError_ = error->second;
        errorsAfter_.erase(error);
    }
}

GLenum RecordingGl::takeError() {
    const GLenum error = pendingError_;
    pendingError_ = GL_NO_ERROR;
    return error;
}

GLint RecordingGl::integer(GLenum pname) const {
    const auto found = integers_.find(pname);
    return found == integers_.end() ? 0 : found->second;
}

GLuint RecordingGl::nextNames(const char* generator, GLsizei count) {
    const auto next = nextNames_.try_emplace(generator, 1u).first;
    const GLuint first = next->second;
    next->second += GLuint(std::max<GLsizei>(count, 0));
    return first;
}

std::vector<GlCall> RecordingGl::take() {
    std::vector<GlCall> taken = std::move(calls_);
    calls_.clear();
    return taken;
}

size_t RecordingGl::count(std::string_view name) const {
    return size_t(std::count_if(calls_.begin(), calls_.end(), [name](const GlCall& c) { return c.name == name; }));
}

std::vector<GlCall> RecordingGl::named(std::string_view name) const {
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
