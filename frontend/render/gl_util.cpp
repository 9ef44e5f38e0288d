/*
 * Builds shader programs, allocates colour textures and writes uniforms, all in the OpenGL context
 * that is current. program sends both stages through compile, links them and hands over a program
 * its caller must delete. The set overloads look the name up through loc on every call, then write
 * to the program in use, so p must already be that program.
 */
#include "frontend/render/gl_util.hpp"

#include <glm/gtc/type_ptr.hpp>
#include <stdexcept>

namespace frontend::gl {

namespace {

GLuint compile(GLenum type, const std::string& source) {
    const GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        glDeleteShader(s);
        throw std::runtime_error(std::string("shader compile failed: ") + log);
    }
    return s;
}

}  // namespace

GLuint program(const std::string& vs, const std::string& fs, const std::string& defines) {
    // GLSL wants the version line first, so defines follow it. The source is joined straight on,
    // so defines must end with a newline of their own.
    const std::string head = "#version 330 core\n" + defines;
    const GLuint v = compile(GL_VERTEX_SHADER, head + vs);
    const GLuint f = compile(GL_FRAGMENT_SHADER, head + fs);
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // A shader still attached is only marked for deletion here and goes away with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[4096];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader link failed: ") + log);
    }
    return p;
}

// An unknown or unused name gives -1, which the glUniform calls silently ignore, so a misspelt
// uniform raises no error.
GLint loc(GLuint program, const char* name) {
    return glGetUniformLocation(program, name);
}
void colour_storage(int w, int h, GLint min_filter) {
    // The null pointer reserves level 0 without filling it; a mipmapping min_filter needs the
    // further levels made separately.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

void set(GLuint p, const char* n, float v) {
    glUniform1f(loc(p, n), v);
}
void set(GLuint p, const char* n, int v) {
    glUniform1i(loc(p, n), v);
}
void set(GLuint p, const char* n, engine::Vec2 v) {
    glUniform2fv(loc(p, n), 1, glm::value_ptr(v));
}
void set(GLuint p, const char* n, engine::Vec3 v) {
    glUniform3fv(loc(p, n), 1, glm::value_ptr(v));
}
void set(GLuint p, const char* n, engine::Vec4 v) {
    glUniform4fv(loc(p, n), 1, glm::value_ptr(v));
}
// glm stores matrices column by column, as OpenGL reads them, hence no transpose.
void set(GLuint p, const char* n, const engine::Mat4& m) {
    glUniformMatrix4fv(loc(p, n), 1, GL_FALSE, glm::value_ptr(m));
}
void set(GLuint p, const char* n, const engine::Mat4* m, int count) {
    glUniformMatrix4fv(loc(p, n), count, GL_FALSE, glm::value_ptr(m[0]));
}

}  // namespace frontend::gl
