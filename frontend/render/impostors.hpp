#pragma once
// Far scenery as impostors (private to frontend/render): each kind's model is drawn once, at
// the start, from a ring of directions round it into a strip of pictures, its colour and its
// faces' normals; a far instance is then one quad standing on its trunk and turned to the
// eye, showing the picture taken from nearest the eye's side and lit as the model would be.
#include <epoxy/gl.h>

#include "engine/core/math.hpp"

namespace frontend {

/// A kind's pictures: views_ tiles side by side, each of the model's box across
/// -half_width..half_width and bottom..top (metres at scale 1), seen from angle
/// 2 pi k / views round the vertical axis of its own space.
struct ImpostorAtlas {
    GLuint albedo = 0;  // the model's sRGB colour; alpha: covered
    GLuint normal = 0;  // the faces' normals in the model's space, as 0.5 + 0.5 n; alpha: covered
    GLuint quad_vao = 0, quad_vbo = 0;
    int views = 0;
    float half_width = 0.0f, bottom = 0.0f, top = 0.0f;

    void release();
};

/// Draws a model (a vertex array with positions at 0 and colours at 1, index_count indices)
/// into a new atlas and makes its quad, whose instances come from instance_vbo (the
/// vegetation's layout at locations 2 and 3). Leaves the draw framebuffer, viewport, clear
/// colour and program as it found them.
/// bottom and top bound the model in height, half_width its reach from its vertical axis.
ImpostorAtlas bake_impostor(GLuint bake_program, GLuint model_vao, GLsizei index_count,
                            float bottom, float top, float half_width, GLuint instance_vbo);

/// The programs that draw impostors, [shadows]; made once.
struct ImpostorPrograms {
    GLuint draw[2] = {};
    GLuint bake = 0;
    ImpostorPrograms();
    ~ImpostorPrograms();
    ImpostorPrograms(const ImpostorPrograms&) = delete;
    ImpostorPrograms& operator=(const ImpostorPrograms&) = delete;
};

/// Binds an atlas's pictures (texture units 4 and 5) and its shape for program p.
void use_impostor(GLuint p, const ImpostorAtlas& a);

}  // namespace frontend
