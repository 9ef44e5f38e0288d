#pragma once
// Small OpenGL helpers shared by the renderer's passes (private to frontend/render).
#include <epoxy/gl.h>

#include <string>

#include "engine/core/math.hpp"

namespace frontend::gl {

/// Compiles and links a program from vertex and fragment sources, each prefixed with the
/// version line and defines; throws std::runtime_error with the driver's message on failure.
GLuint program(const std::string& vs, const std::string& fs, const std::string& defines = "");

GLint loc(GLuint program, const char* name);
void set(GLuint p, const char* n, float v);
void set(GLuint p, const char* n, int v);
void set(GLuint p, const char* n, engine::Vec2 v);
void set(GLuint p, const char* n, engine::Vec3 v);
void set(GLuint p, const char* n, engine::Vec4 v);
void set(GLuint p, const char* n, const engine::Mat4& m);
void set(GLuint p, const char* n, const engine::Mat4* m, int count);

}  // namespace frontend::gl
