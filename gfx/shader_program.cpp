/*
 * Compiles a vertex and a fragment shader, links them into a GL program and, when a step fails,
 * turns the driver's log into a readable report. ShaderProgram::build drives it: compile() makes
 * each shader, and a failed compile or link hands its info log to describeShaderFailure, which
 * finds line numbers in the log and quotes the source around them. Failures travel as text in the
 * caller's failure string, beside a 0 or a null pointer. The GL calls go through the gl2 table, so
 * it must be loaded and a context current first.
 */
#include "gfx/shader_program.h"

#include <GL/glext.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "gfx/gl/gl2_core.h"

namespace {

// Source lines shown before and after each line a log names.
constexpr int ContextLines = 2;
// A log longer than this is cut: a driver that answers nonsense must not take all memory.
constexpr GLint MaxLogBytes = 64 * 1024;

// A shader's or a program's info log, through that kind's two queries.
template <class GetValue, class GetLog>
std::string infoLog(GLuint object, GetValue getValue, GetLog getLog) {
    GLint length = 0;
    getValue(object, GL_INFO_LOG_LENGTH, &length);
    // Stays 0 when the query fails; the clamp also turns a negative answer into an empty log.
    length = std::clamp<GLint>(length, 0, MaxLogBytes);
    std::string log(size_t(length) + 1, '\0');
    GLsizei written = 0;
    getLog(object, GLsizei(log.size()), &written, log.data());
    // written leaves out the closing null, which length counts: the log "abc" gives length 4, a
    // buffer of 5 and written 3, the size kept. The clamp holds a wrong count inside the buffer.
    log.resize(size_t(std::clamp<GLsizei>(written, 0, length)));
    return log;
}

std::string shaderLog(GLuint shader) { return infoLog(shader, gl2.glGetShaderiv, gl2.glGetShaderInfoLog); }
std::string programLog(GLuint program) { return infoLog(program, gl2.glGetProgramiv, gl2.glGetProgramInfoLog); }

// The compiled shader, or 0 with failure set.
GLuint compile(GLenum stage, const ShaderSource& source, std::string& failure) {
    const GLuint shader = gl2.glCreateShader(stage);
    if (shader == 0) {
        failure = source.name + ": the driver made no shader object\n";
        return 0;
    }
    const GLchar* text = source.text.c_str();
    const GLint length = GLint(source.text.size());
    gl2.glShaderSource(shader, 1, &text, &length);
    gl2.glCompileShader(shader);
    GLint compiled = GL_FALSE;
    gl2.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE) return shader;
    // The log must be read before the shader is deleted below.
    failure = describeShaderFailure(source.name + " failed to compile", shaderLog(shader), {&source, 1});
    gl2.glDeleteShader(shader);
    return 0;
}

// Skips spaces; reads digits into value. False when there are none.
bool number(std::string_view line, size_t& at, int& value) {
    while (at < line.size() && line[at] == ' ') ++at;
    // At most nine digits are taken, so the value fits an int. A tenth digit stays unread;
    // lineNamedBy then finds it where a separator should be and returns 0.
    const size_t start = at;
    long read = 0;
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at])) && at - start < 9)
        read = read * 10 + (line[at++] - '0');
    value = int(read);
    return at > start;
}

// The line a log line names: "S:L(" or "S:L:" or "S(L)", optionally after "ERROR: " or
// "WARNING: "; 0 for none.
int lineNamedBy(std::string_view line) {
    for (std::string_view prefix : {"ERROR:", "WARNING:", "error:", "warning:"})
        if (line.substr(0, prefix.size()) == prefix) {
            line.remove_prefix(prefix.size());
            break;
        }
    // In "0:12(5): error" the first number is 0, the colon leads to 12 and the bracket after it
    // confirms the form, so 12 is returned. "0(12) : error" reaches 12 through the second branch.
    // The first number has to be there, but its value is not used.
    size_t at = 0;
    int sourceIndex = 0, lineNumber = 0;
    if (!number(line, at, sourceIndex) || at >= line.size()) return 0;
    if (line[at] == ':') {
        ++at;
        if (!number(line, at, lineNumber) || at >= line.size()) return 0;
        return line[at] == '(' || line[at] == ':' ? lineNumber : 0;
    }
    if (line[at] == '(') {
        ++at;
        if (!number(line, at, lineNumber) || at >= line.size()) return 0;
        return line[at] == ')' ? lineNumber : 0;
    }
    return 0;
}

// The pieces are views into text and last only as long as its characters do. A closing newline
// starts no further line, so "a\nb\n" gives two lines, and an empty text gives none.
std::vector<std::string_view> splitLines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines.push_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

std::vector<int> linesNamedInLog(std::string_view log) {
    std::vector<int> lines;
    for (std::string_view line : splitLines(log)) {
        const int named = lineNamedBy(line);
        if (named > 0 && std::find(lines.begin(), lines.end(), named) == lines.end()) lines.push_back(named);
    }
    return lines;
}

std::string describeShaderFailure(const std::string& headline, const std::string& log,
                                  std::span<const ShaderSource> sources) {
    std::string text = headline + ":\n";
    const bool empty = log.find_first_not_of(" \t\r\n") == std::string::npos;
    if (empty)
        text += "(the driver gave no log)\n";
    else
        text += log + (log.back() == '\n' ? "" : "\n");
    std::vector<int> named = linesNamedInLog(log);
    // Ascending order is needed twice: the loop below only moves forward through a source, and
    // binary_search requires it.
    std::sort(named.begin(), named.end());
    for (const ShaderSource& source : sources) {
        const std::vector<std::string_view> lines = splitLines(source.text);
        std::string shown;
        int last = 0;  // the last line shown
        for (const int line : named) {
            // Each source is tried with all the named lines, so it skips those past its own end.
            if (line > int(lines.size())) continue;
            const int first = std::max({1, line - ContextLines, last + 1});
            if (last > 0 && first > last + 1) shown += "  ...\n";
            for (int n = first; n <= std::min(int(lines.size()), line + ContextLines); ++n) {
                char number[24];
                // A named line is marked even when it is printed as another's context: with 5 and
                // 6 named, the pass for 5 already prints and marks 6.
                const bool marked = std::binary_search(named.begin(), named.end(), n);
                std::snprintf(number, sizeof number, "%c%4d | ", marked ? '>' : ' ', n);
                shown += number;
                shown += lines[size_t(n - 1)];
                shown += '\n';
                last = n;
            }
        }
        if (!shown.empty()) text += source.name + ":\n" + shown;
    }
    return text;
}

std::unique_ptr<ShaderProgram> ShaderProgram::build(const std::string& name, const ShaderSource& vertex,
                                                    const ShaderSource& fragment,
                                                    std::span<const ShaderAttribute> attributes,
                                                    std::string& failure) {
    failure.clear();
    const GLuint vertexShader = compile(GL_VERTEX_SHADER, vertex, failure);
    if (vertexShader == 0) return nullptr;
    const GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, fragment, failure);
    if (fragmentShader == 0) {
        // No object owns the GL names until build succeeds, so each failing path deletes what was
        // made before it.
        gl2.glDeleteShader(vertexShader);
        return nullptr;
    }
    const GLuint program = gl2.glCreateProgram();
    if (program == 0) {
        failure = "program " + name + ": the driver made no program object\n";
        gl2.glDeleteShader(vertexShader);
        gl2.glDeleteShader(fragmentShader);
        return nullptr;
    }
    gl2.glAttachShader(program, vertexShader);
    gl2.glAttachShader(program, fragmentShader);
    // A bound location takes effect at the next link, so this has to come before glLinkProgram.
    for (const ShaderAttribute& attribute : attributes)
        gl2.glBindAttribLocation(program, attribute.location, attribute.name);
    gl2.glLinkProgram(program);
    // Flagged for deletion; they go with the program.
    gl2.glDeleteShader(vertexShader);
    gl2.glDeleteShader(fragmentShader);
    GLint linked = GL_FALSE;
    gl2.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) {
        // The report quotes the source texts, so the shader objects are no longer needed; the
        // program is, until its log has been read.
        const ShaderSource both[] = {vertex, fragment};
        failure = describeShaderFailure("program " + name + " (" + vertex.name + ", " + fragment.name +
                                            ") failed to link",
                                        programLog(program), both);
        gl2.glDeleteProgram(program);
        return nullptr;
    }
    // The constructor is private, out of reach of std::make_unique. From here the object owns the
    // GL program.
    return std::unique_ptr<ShaderProgram>(new ShaderProgram(program, name));
}

ShaderProgram::~ShaderProgram() { gl2.glDeleteProgram(id_); }

GLint ShaderProgram::uniformLocation(const char* uniform) const { return gl2.glGetUniformLocation(id_, uniform); }
