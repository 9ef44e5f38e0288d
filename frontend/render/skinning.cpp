/*
 * Poses a mesh on the GPU by blending bone matrices per vertex. attach_bone_attributes stores each
 * vertex's joints and weights in the bound vertex array once; set_palette then uploads the
 * matrices for a pose before a draw. Both vertex stages read these through the same skin() text,
 * so colour and depth passes bend the mesh alike.
 */
#include "frontend/render/skinning.hpp"

#include <algorithm>
#include <glm/gtc/type_ptr.hpp>

namespace frontend::skinning {

#define RIDGELINE_SKIN_BLEND                                                               \
    "uniform mat4 u_bones[32];\n"                                                          \
    "mat4 skin() {\n"                                                                      \
    "    return a_weights.x * u_bones[a_joints.x] + a_weights.y * u_bones[a_joints.y] +\n" \
    "           a_weights.z * u_bones[a_joints.z] + a_weights.w * u_bones[a_joints.w];\n"  \
    "}\n"

const char* const kVertexStage = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 1) in vec4 a_col;
layout(location = 2) in uvec4 a_joints;
layout(location = 3) in vec4 a_weights;
uniform mat4 u_vp;
uniform mat4 u_model;
out vec3 v_world;
out vec4 v_col;
)" RIDGELINE_SKIN_BLEND R"(
void main() {
    v_world = (u_model * skin() * vec4(a_pos, 1.0)).xyz;
    v_col = a_col;
    gl_Position = u_vp * vec4(v_world, 1.0);
})";

// Keeps the locations of the colour stage and skips 1, so one vertex array serves both.
const char* const kDepthVertexStage = R"(
layout(location = 0) in vec3 a_pos;
layout(location = 2) in uvec4 a_joints;
layout(location = 3) in vec4 a_weights;
uniform mat4 u_vp;
uniform mat4 u_model;
)" RIDGELINE_SKIN_BLEND R"(
void main() {
    gl_Position = u_vp * (u_model * skin() * vec4(a_pos, 1.0));
})";

#undef RIDGELINE_SKIN_BLEND

// The shader text spells out 32 as a literal, so change it together with kMaxBones.
static_assert(kMaxBones == 32, "the vertex stages' palette size");

GLuint attach_bone_attributes(const engine::Mesh& m) {
    struct Bones {
        unsigned char joints[4];
        float weights[4];
    };
    std::vector<Bones> v(m.positions.size());
    for (std::size_t i = 0; i < v.size() && i < m.joints.size(); ++i) {
        // Keeps shader indexing inside u_bones: joint 40 becomes 31.
        const glm::u8vec4 j = glm::min(m.joints[i], glm::u8vec4(kMaxBones - 1));
        // A vertex without weights follows its first joint alone.
        const engine::Vec4 w = i < m.weights.size() ? m.weights[i] : engine::Vec4(1, 0, 0, 0);
        v[i] = {{j.x, j.y, j.z, j.w}, {w.x, w.y, w.z, w.w}};
    }
    GLuint vbo = 0;
    glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(Bones)), v.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(2);
    glVertexAttribIPointer(2, 4, GL_UNSIGNED_BYTE, sizeof(Bones), nullptr);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(Bones),
                          reinterpret_cast<void*>(offsetof(Bones, weights)));
    return vbo;
}

void set_palette(GLuint program, const std::vector<engine::Mat4>& palette) {
    const GLsizei n = static_cast<GLsizei>(std::min<std::size_t>(palette.size(), kMaxBones));
    // front() on an empty palette is undefined, so the program keeps its earlier matrices.
    if (n == 0) return;
    glUniformMatrix4fv(glGetUniformLocation(program, "u_bones"), n, GL_FALSE,
                       glm::value_ptr(palette.front()));
}

}  // namespace frontend::skinning
