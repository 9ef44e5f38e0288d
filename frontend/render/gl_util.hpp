#pragma once
// Small OpenGL helpers shared by the renderer's passes (private to frontend/render).
#include <epoxy/gl.h>

#include <string>

#include "engine/core/math.hpp"

namespace frontend::gl {

/// Compiles and links a program from vertex and fragment sources, each prefixed with the
/// version line and defines; throws std::runtime_error with the driver's message on failure.
GLuint program(const std::string& vs, const std::string& fs, const std::string& defines = "");

/// Gives the texture bound to GL_TEXTURE_2D room for w x h RGBA8 texels (undefined until drawn
/// into), magnified linearly, minified by min_filter, clamped at its edges.
void colour_storage(int w, int h, GLint min_filter = GL_LINEAR);

GLint loc(GLuint program, const char* name);
void set(GLuint p, const char* n, float v);
void set(GLuint p, const char* n, int v);
void set(GLuint p, const char* n, engine::Vec2 v);
void set(GLuint p, const char* n, engine::Vec3 v);
void set(GLuint p, const char* n, engine::Vec4 v);
void set(GLuint p, const char* n, const engine::Mat4& m);
void set(GLuint p, const char* n, const engine::Mat4* m, int count);

}  // namespace frontend::gl
